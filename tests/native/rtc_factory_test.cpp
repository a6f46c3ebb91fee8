// The costly part of the real-time library's start (GStreamer, its plugins, the DTLS certificate)
// runs once per process on a thread init starts; every factory waits for it when made early and
// shares what it made.

#include "tests/native/engine_peer_pair.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <array>
#include <thread>

using namespace quol_test;

// The first test of its program: the warm-up is still running when the factories are asked for,
// from several threads at once, as the program's and the viewer's threads may.
TEST(RtcFactory, FactoriesAskedForWhileTheWarmUpRunsWaitForItAndConnect) {
    EnginePeerPair::useTestSettings();
    quol::RtcEngine::init();
    std::array<Handle, 3> factories{};
    {
        std::vector<std::jthread> askers;
        for (Handle& factory : factories)
            askers.emplace_back([&factory] { factory = quol::RtcEngine::createFactory(); });
    }
    for (const Handle factory : factories)
        ASSERT_NE(factory, 0u);
    EXPECT_TRUE(EnginePeerPair::runSession(factories[0]));
    // A connection after the first one closed and its factory went, as the program makes a new
    // factory each time its real-time client is made active again.
    EXPECT_EQ(quol::RtcEngine::destroyFactory(factories[0]), 0);
    EXPECT_TRUE(EnginePeerPair::runSession(factories[1]));
    EXPECT_EQ(quol::RtcEngine::destroyFactory(factories[1]), 0);
    // A second init changes nothing: the warm-up ran once.
    quol::RtcEngine::init();
    EXPECT_TRUE(EnginePeerPair::runSession(factories[2]));
    EXPECT_EQ(quol::RtcEngine::destroyFactory(factories[2]), 0);
}

// A factory made without init (the library's own tests, a program that skips it) starts the
// warm-up itself and waits for it.
TEST(RtcFactory, AFactoryWithoutInitStillConnects) {
    EnginePeerPair::useTestSettings();
    const Handle factory = quol::RtcEngine::createFactory();
    ASSERT_NE(factory, 0u);
    // The warm-up goes on to load the video coders' plugins, with no stream asking for them:
    // the first received stream's decoder is made on the streaming thread that holds its first
    // packets, and the first key frame is due from the sender the moment DTLS is up.
    const auto loaded = [](const char* name) {
        GstPluginFeature* feature = gst_registry_find_feature(gst_registry_get(), name, GST_TYPE_ELEMENT_FACTORY);
        GstPlugin* plugin = feature ? gst_plugin_feature_get_plugin(feature) : nullptr;
        const bool isLoaded = plugin && gst_plugin_is_loaded(plugin);
        if (plugin)
            gst_object_unref(plugin);
        if (feature)
            gst_object_unref(feature);
        return isLoaded;
    };
    for (const char* name : {"vp8dec", "vp9dec", "rtpvp8depay", "rtph264depay", "h264parse", "vp8enc", "rtpvp8pay"}) {
        bool isLoaded = loaded(name);
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
             !isLoaded && std::chrono::steady_clock::now() < end; isLoaded = loaded(name))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(isLoaded) << name;
    }
    EXPECT_TRUE(EnginePeerPair::runSession(factory));
    EXPECT_EQ(quol::RtcEngine::destroyFactory(factory), 0);
}
