#pragma once
// The heartbeat we give a standard peer to answer. An idle standard engine sends nothing for
// seconds (its connectivity checks come every few seconds, and libnice keeps their answers to
// itself), so to hear it we send what its SCTP stack must acknowledge: a data channel
// acknowledgement (DCEP ACK) on a channel that is already open, which every engine takes
// without a word to its program. The acknowledgement of it arrives within a fraction of a
// second and the inbound watch hears it.
//
// The SCTP encoder blocks a sender while the association has no room, as it has while the
// peer is stopped: the beat goes out on a thread of its own, and a beat that cannot leave at
// once waits there, never in the caller. A flush of the encoder's inputs (the teardown's) ends
// such a wait.

#include <gst/gst.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace quol {

class SctpBeat {
public:
    // Takes a reference of `pipeline`, which holds the SCTP encoder.
    explicit SctpBeat(GstElement* pipeline);
    ~SctpBeat();

    // Any thread, never blocks: a beat on the stream of the channel `streamId` unless one is
    // still on its way.
    void request(int streamId);
    // Joins the thread; call after the encoder's inputs were flushed.
    void stop();

private:
    void run(std::stop_token stop);
    void beat(int streamId);

    GstElement* const FPipeline;
    std::mutex FLock;  // guards FPending
    std::condition_variable_any FWake;
    int FPending = -1;
    // An operating-system thread of its own: a beat may wait inside the encoder until the
    // teardown's flush, so it waits neither on the keep-alive thread, which paces every peer, nor
    // on the library's worker, where the flush that ends the wait runs.
    std::jthread FThread;
};

}  // namespace quol
