#pragma once
// The threads that run the streaming tasks of the library's pipelines. GStreamer's own pool
// keeps a finished task's thread waiting, idle, for its next task, up to 15 seconds and past the
// end of every pipeline. Such a thread still holds what the libraries it ran keep per thread
// (OpenSSL's error queue and random generators, for the DTLS element that decrypts on the ICE
// source's thread); alive at process exit, it raced OpenSSL's exit-time clean-up of that very
// state and freed it twice. Here every task has a thread of its own, ended and joined when the
// task is stopped, so a stopped pipeline leaves no thread behind.

#include <gst/gst.h>

namespace quol {

// The process-wide pool, made on first use and kept for the life of the process.
GstTaskPool* JoinedTaskPool();

// For a pipeline's bus sync handler: a task about to start its thread (a stream-status message
// of type CREATE) gets the pool above. Any other message is left alone.
void UseJoinedTaskPool(GstMessage* message);

}  // namespace quol
