#include "native/quol/rtc_factory.h"

#include "native/quol/quol_log.h"
#include "native/quol/video_codecs.h"
#include "platform/task_group.h"

#include <gst/gst.h>
#include <gst/webrtc/webrtc.h>

#include <openssl/crypto.h>

#include <chrono>
#include <future>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <system_error>

namespace quol {
namespace {

// The warm-up's run, on a task group's threads: programs end through _exit(), which joins nothing,
// and the group keeps no finished thread for joining. Unloading the library or a normal exit waits
// for the run here, so neither leaves it running.
struct WarmUpRun {
    std::shared_future<void> ended;
    std::shared_future<void> codersLoaded;  // after `ended`: no factory waits for it
    TaskGroup thread;  // its destruction waits for the run
};

// The warm-up makes the DTLS certificate, so its threads may still be inside libcrypto when the
// process exits. OpenSSL tears itself down at exit from a handler it registers when first
// initialised, and exit undoes in reverse order: initialised here, before the run exists, its
// tear-down comes only after the run was waited for. (A call asking for nothing returns before
// registering; loading the configuration is what the DTLS elements ask for first anyway.)
WarmUpRun& warmUpRun() {
    [[maybe_unused]] static const bool cryptoFirst = OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CONFIG, nullptr) == 1;
    static WarmUpRun run;
    return run;
}

std::once_flag& warmUpStarted() {
    static std::once_flag started;
    return started;
}

// Loads the elements' plugins: what the elements make stays loaded for the process.
void makeAndDrop(std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (GstElement* element = gst_element_factory_make(name, nullptr))
            gst_object_unref(element);
}

bool webrtcbinInstalled() {
    GstElementFactory* webrtcbin = gst_element_factory_find("webrtcbin");
    if (!webrtcbin)
        return false;
    gst_object_unref(webrtcbin);
    return true;
}

}  // namespace

bool RtcFactory::initGStreamer() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        GError* error = nullptr;
        ready = gst_init_check(nullptr, nullptr, &error);
        // A thread of GLib's shared pool that finished its task ends at once rather than idling
        // for the next one: a streaming task whose creation never reached a peer's bus (and so
        // runs outside JoinedTaskPool) leaves no thread holding per-thread OpenSSL state behind.
        if (ready)
            g_thread_pool_set_max_unused_threads(0);
        if (!ready) {
            logError(std::string("[RtcFactory.initGStreamer] GStreamer failed to start: ") +
                     (error ? error->message : "no reason given"));
            g_clear_error(&error);
        }
    });
    return ready;
}

std::shared_ptr<RtcFactory> RtcFactory::create() {
    if (!initGStreamer())
        return nullptr;
    if (!webrtcbinInstalled()) {
        logError("[RtcFactory.create] the webrtcbin element is not installed");
        return nullptr;
    }
    // What the warm-up loads and makes stays for the process: a later factory (the program makes
    // one each time it starts its real-time client) has nothing left to pay for.
    waitForWarmUp();
    return std::shared_ptr<RtcFactory>(new RtcFactory(QuolSettings::fromEnvironment()));
}

void RtcFactory::startWarmUp() {
    std::call_once(warmUpStarted(), [] {
        // How many codecs' coders loaded while the certificate was made; none without GStreamer.
        const auto run = []() -> std::optional<std::size_t> {
            if (!initGStreamer() || !webrtcbinInstalled())
                return std::nullopt;
            const std::shared_future<void> certificate = startCertificate();
            const std::size_t codersLoaded = warmUp(certificate);
            certificate.wait();
            return codersLoaded;
        };
        try {
            std::promise<void> ended;
            std::promise<void> codersLoaded;
            warmUpRun().ended = ended.get_future().share();
            warmUpRun().codersLoaded = codersLoaded.get_future().share();
            warmUpRun().thread.Launch([run, ended = std::make_shared<std::promise<void>>(std::move(ended)),
                                       codersLoaded = std::make_shared<std::promise<void>>(std::move(codersLoaded))](
                                          std::stop_token) {
                const std::optional<std::size_t> loaded = run();
                ended->set_value();
                if (loaded)
                    loadVideoCoders(*loaded, [] { return true; });
                codersLoaded->set_value();
            });
        } catch (const std::system_error& e) {
            // No thread to spare: the first factory pays for it as before; the coders load
            // with the first stream that needs them.
            logWarning(std::string("[RtcFactory.startWarmUp] EX ") + e.what());
            std::promise<void> done;
            run();
            done.set_value();
            warmUpRun().ended = done.get_future().share();
        }
    });
}

void RtcFactory::waitForWarmUp() {
    startWarmUp();  // the once-flag orders the run's assignment before this read
    warmUpRun().ended.wait();
}

std::size_t RtcFactory::warmUp(const std::shared_future<void>& certificate) {
    GstElement* pipeline = gst_pipeline_new("zrquol-warmup");
    GstElement* webrtc = gst_element_factory_make("webrtcbin", nullptr);
    if (!pipeline || !webrtc) {
        if (pipeline)
            gst_object_unref(pipeline);
        return 0;
    }
    gst_bin_add(GST_BIN(pipeline), webrtc);
    // Gathering would reach out to the network: this webrtcbin never gets that far, because
    // nothing starts gathering before a local description is set, and ICE is closed with the
    // pipeline right after the offer exists.
    gst_element_set_state(pipeline, GST_STATE_READY);
    // The transports' plugins but DTLS's, whose elements would wait for the certificate here.
    makeAndDrop({"sctpenc", "sctpdec", "nicesrc", "nicesink", "srtpenc", "srtpdec"});
    // The offer's transports wait for the certificate: while its key is still being generated,
    // this thread loads video coders instead. Loaded after the warm-up, they held the first peer
    // of a viewer started just before its host's offer: making its webrtcbin waited for them.
    const std::size_t codersLoaded = loadVideoCoders(0, [&certificate] {
        return certificate.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
    });
    GstWebRTCDataChannel* channel = nullptr;
    g_signal_emit_by_name(webrtc, "create-data-channel", "warmup", nullptr, &channel);
    GstPromise* promise = gst_promise_new();
    g_signal_emit_by_name(webrtc, "create-offer", nullptr, promise);
    if (gst_promise_wait(promise) != GST_PROMISE_RESULT_REPLIED)
        logWarning("[RtcFactory.warmUp] webrtcbin made no offer");
    gst_promise_unref(promise);
    makeAndDrop({"dtlssrtpenc", "dtlssrtpdec"});
    if (channel)
        g_object_unref(channel);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    // Nobody reads this bus: drop what it holds (messages keep their senders alive).
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(pipeline));
    gst_bus_set_flushing(bus, TRUE);
    gst_object_unref(bus);
    gst_object_unref(pipeline);
    return codersLoaded;
}

// The process's DTLS certificate is an RSA key that the DTLS elements generate when the first of
// them is made (0.1 s, and up to a second on a loaded machine), whatever certificate is handed to
// them afterwards; webrtcbin makes its first one with the offer's transports. Made on a thread of
// its own, the key is generated while the rest of the warm-up loads the plugins and makes the
// offer, which then finds it made (or waits for what is left of it).
std::shared_future<void> RtcFactory::startCertificate() {
    const auto makeCertificate = [] {
        if (GstElement* dtls = gst_element_factory_make("dtlsdec", nullptr))
            gst_object_unref(dtls);
    };
    auto made = std::make_shared<std::promise<void>>();
    std::shared_future<void> done = made->get_future().share();
    try {
        warmUpRun().thread.Launch([makeCertificate, made](std::stop_token) {
            makeCertificate();
            made->set_value();
        });
    } catch (const std::system_error& e) {
        logWarning(std::string("[RtcFactory.startCertificate] EX ") + e.what());
        makeCertificate();
        made->set_value();
    }
    return done;
}

// Their plugins (libav, libvpx, x264) loaded on the streaming thread of the first received
// packets held the jitter buffer past its latency: the first frames counted as lost there and the
// receiver asked for a key frame once more. Those the warm-up had no spare time for come after
// it, which the first factory waits for: a viewer started for a host that answers at once needs
// its factory first.
std::size_t RtcFactory::loadVideoCoders(std::size_t first, const std::function<bool()>& meanwhile) {
    const std::vector<VideoCodec>& codecs = VideoCodecs::all();
    std::size_t next = first;
    for (; next < codecs.size() && meanwhile(); ++next) {
        if (GstElement* decoder = VideoCodecs::makeDecoder(codecs[next]))
            gst_object_unref(decoder);
        if (GstElement* encoder = VideoCodecs::makeEncoder(codecs[next], 96, 1000000))
            gst_object_unref(encoder);
    }
    return next;
}

}  // namespace quol
