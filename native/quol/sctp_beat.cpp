#include "native/quol/sctp_beat.h"

#include "native/quol/quol_log.h"

#include <gst/sctp/sctpsendmeta.h>

#include <string>

namespace quol {
namespace {

constexpr guint32 DcepPayloadProtocol = 50;
constexpr guint8 DcepAck = 0x02;

// The encoder's input for `streamId`, or null.
GstPad* encoderInput(GstElement* pipeline, int streamId) {
    GstPad* found = nullptr;
    GstIterator* elements = gst_bin_iterate_recurse(GST_BIN(pipeline));
    GValue item = G_VALUE_INIT;
    const std::string name = "sink_" + std::to_string(streamId);
    while (!found && gst_iterator_next(elements, &item) == GST_ITERATOR_OK) {
        auto* element = GST_ELEMENT(g_value_get_object(&item));
        GstElementFactory* factory = gst_element_get_factory(element);
        if (factory && std::string(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory))) == "sctpenc")
            found = gst_element_get_static_pad(element, name.c_str());
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(elements);
    return found;
}

}  // namespace

SctpBeat::SctpBeat(GstElement* pipeline)
    : FPipeline(static_cast<GstElement*>(gst_object_ref(pipeline))),
      FThread([this](std::stop_token stop) { run(stop); }) {}

SctpBeat::~SctpBeat() {
    stop();
    gst_object_unref(FPipeline);
}

void SctpBeat::request(int streamId) {
    {
        std::lock_guard guard(FLock);
        if (FPending >= 0 || streamId < 0)
            return;
        FPending = streamId;
    }
    FWake.notify_all();
}

void SctpBeat::stop() {
    FThread.request_stop();
    FWake.notify_all();
    if (FThread.joinable())
        FThread.join();
}

void SctpBeat::run(std::stop_token stop) {
    while (true) {
        int streamId;
        {
            std::unique_lock guard(FLock);
            if (!FWake.wait(guard, stop, [this] { return FPending >= 0; }))
                return;
            streamId = FPending;
        }
        beat(streamId);
        std::lock_guard guard(FLock);
        FPending = -1;
    }
}

void SctpBeat::beat(int streamId) {
    GstPad* input = encoderInput(FPipeline, streamId);
    if (!input)
        return;
    // The channel's own sender holds the stream lock while it sends: it keeps the peer busy
    // answering already, and waiting behind it would only delay the next beat.
    if (GST_PAD_STREAM_TRYLOCK(input)) {
        GstBuffer* buffer = gst_buffer_new_memdup(&DcepAck, 1);
        gst_sctp_buffer_add_send_meta(buffer, DcepPayloadProtocol, TRUE, GST_SCTP_SEND_META_PARTIAL_RELIABILITY_NONE, 0);
        const GstFlowReturn result = gst_pad_chain(input, buffer);
        GST_PAD_STREAM_UNLOCK(input);
        if (result != GST_FLOW_OK && result != GST_FLOW_FLUSHING)
            logDebug("[SctpBeat.beat] the beat was not sent: " + std::string(gst_flow_get_name(result)));
    }
    gst_object_unref(input);
}

}  // namespace quol
