#pragma once
// The enumerations every per-file object of the file transfer carries. The ordinals of the two
// older ones travel in events and logs, so their order is fixed.

#include <cstdint>

enum TTRansferType : uint8_t { TTSend, TTReceive, TTUnknow };

enum TZRTCFileTrasnferStatus : uint8_t {
    FTS_Transferring,
    FTS_Completed,
    FTS_Verifying,
    FTS_FileError,
    FTS_Cancelled,
    FTS_FileInUse
};

// Who started a transfer, fixed at its start and repeated in every command and chunk about it:
// the receiving side asking for a file it chose, or the sending side announcing a push. A value
// read from the peer that is neither is Unknown: it selects no list, so nothing is found for it.
// Only the two codecs (peer commands, chunk packets) turn it into the letter that travels.
enum class TransferCaller : uint8_t { Unknown, Receiver, Sender };

// The engine's two lists of running transfers. Which holds a transfer depends on its caller and
// on the side: receiving side Receiver -> Queue, Sender -> Request; sending side Receiver ->
// Request, Sender -> Queue.
enum class TransferList : uint8_t { None, Queue, Request };

// The list that holds a transfer on the receiving / the sending side; None for Unknown.
constexpr TransferList ReceivingListOf(TransferCaller caller) {
    return caller == TransferCaller::Receiver ? TransferList::Queue
           : caller == TransferCaller::Sender ? TransferList::Request
                                              : TransferList::None;
}
constexpr TransferList SendingListOf(TransferCaller caller) {
    return caller == TransferCaller::Receiver ? TransferList::Request
           : caller == TransferCaller::Sender ? TransferList::Queue
                                              : TransferList::None;
}
