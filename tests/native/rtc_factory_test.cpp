// The costly part of the real-time library's start (GStreamer, its plugins, the DTLS certificate)
// runs once per process on a thread init starts; every factory waits for it when made early and
// shares what it made.

#include "native/quol/certificate_fingerprint.h"
#include "native/quol/library_worker.h"
#include "tests/native/engine_peer_pair.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <array>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

namespace {

// The process's certificate as the DTLS elements hold it: a new element takes the one made first.
std::string ProcessCertificatePem() {
    GstElement* dtls = gst_element_factory_make("dtlsdec", nullptr);
    if (!dtls)
        return "";
    gchar* pem = nullptr;
    g_object_get(dtls, "pem", &pem, nullptr);
    std::string text = pem ? pem : "";
    g_free(pem);
    gst_object_unref(dtls);
    return text;
}

std::vector<std::string> Sha256Fingerprints(const std::string& description) {
    static const std::string Prefix = "a=fingerprint:sha-256 ";
    std::vector<std::string> found;
    for (auto at = description.find(Prefix); at != std::string::npos; at = description.find(Prefix, at + 1)) {
        const auto start = at + Prefix.size();
        found.push_back(description.substr(start, description.find_first_of("\r\n", start) - start));
    }
    return found;
}

}  // namespace

// The warm-up makes the process's certificate beside its other work: both peers of the process,
// offerer and answerer, present that one certificate, name it in their descriptions and connect.
TEST(RtcFactory, BothSidesNameTheOneCertificateTheWarmUpMadeAndConnect) {
    EnginePeerPair::useTestSettings();
    quol::RtcEngine::init();
    const Handle factory = quol::RtcEngine::createFactory();
    ASSERT_NE(factory, 0u);
    const std::string expected = quol::CertificateFingerprint::ofPem(ProcessCertificatePem(), "sha-256");
    ASSERT_FALSE(expected.empty());
    std::mutex namedLock;  // guards named: the descriptions pass on the library's threads
    std::vector<std::string> named;
    {
        EnginePeerPair pair({}, factory);
        const auto keep = [&](const std::string& text) {
            std::lock_guard guard(namedLock);
            for (const std::string& fingerprint : Sha256Fingerprints(text))
                named.push_back(fingerprint);
            return text;
        };
        pair.offerInTransit = keep;
        pair.answerInTransit = keep;
        pair.start();
        EXPECT_TRUE(pair.waitConnected());
        pair.closeAll();
    }
    quol::LibraryWorker::instance().drain();  // the peers' teardown, before their factory goes
    ASSERT_GE(named.size(), 2u);
    for (const std::string& fingerprint : named)
        EXPECT_TRUE(quol::CertificateFingerprint::same(fingerprint, expected))
            << fingerprint << " against " << expected;
    EXPECT_EQ(quol::RtcEngine::destroyFactory(factory), 0);
}
