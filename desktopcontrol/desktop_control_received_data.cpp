// What a peer sends on its command channel and its print chunks: every text is read once by the
// peer protocol's codec, and a kind it reads (a text command or one of the session's JSON
// commands) goes to its router (peer_text_dispatch.h); any other text goes to the file transfer's
// dispatcher, what remains to the text dispatcher unless it was a JSON object. Print chunks go to
// their job; chunk packets and file lists are the files service's (files/files_service.h). None of this work
// runs on the main thread: a handler that finds itself there hands its call to a one-shot thread,
// which makes it again.
#include "desktopcontrol/zrtc_desktop_control.h"

#include "desktopcontrol/main_thread_check.h"
#include "desktopcontrol/one_shot_threads.h"
#include "desktopcontrol/peer_text_dispatch.h"
#include "transport/file_to_print.h"
#include "transport/file_transfer_dispatcher.h"
#include "transport/protocol/peer_codec.h"
#include "transport/peer_interface.h"
#include "transport/zrtc_file_transfer.h"

namespace {

using TPeerRef = std::shared_ptr<IPeer>;

QString DocumentText(const nlohmann::ordered_json& JSON) {
    return QString::fromStdString(JSON.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

}  // namespace

bool TZRTCDesktopControl::WithFileTransferDispatcher(const std::function<void(FileTransferDispatcher&)>& Use) {
    // The engine is held for the message: it may be unbound meanwhile, not destroyed under it.
    const std::shared_ptr<TZRTCFileTransfer> engine = FileTransfer();
    if (!engine)
        return false;
    FileTransferDispatcher dispatcher(*engine, *this);
    Use(dispatcher);
    return true;
}

void TZRTCDesktopControl::ClientWebRTCReceiveData(const TPeerRef& Sender, const QString& Data) {
    if (!Sender)
        return;
    // Handed on to the process's task group, which the component never waits for: a command may
    // wait for the main thread (a call closed).
    if (IsMainThread()) {
        StartOneShot(TTHReceiveDataThreadOLD(weak_from_this(), Sender, Data));
        return;
    }
    FLog.Received("ClientWebRTCReceiveData", Sender, Data.size());
    Guarded("ClientWebRTCReceiveData", [&] {
        // A kind of the peer protocol is read once, by its codec, and never tried as a transfer
        // command or as JSON.
        const PeerDecoded decoded = DecodePeerText(Data);
        if (DispatchPeerMessage(*this, Sender, Data, decoded))
            return;
        bool transfer = false;
        WithFileTransferDispatcher(
            [&](FileTransferDispatcher& dispatcher) { transfer = dispatcher.HandleText(Sender->GetIdPeer(), Data); });
        if (transfer)
            return;
        // A JSON object of no command this side takes: nothing, not even the contact event.
        if (decoded.Json) {
            FLog.Received("ClientWebRTCReceiveDataJSON", Sender, Data.size());
            return;
        }
        DispatchPeerText(Sender, Data);
    });
}

void TZRTCDesktopControl::ClientWebRTCReceiveDataJSON(const TPeerRef& Sender, const nlohmann::ordered_json& JSON) {
    if (!Sender)
        return;
    if (IsMainThread()) {
        StartOneShot(TTHReceiveDataThread(weak_from_this(), Sender, DocumentText(JSON)));
        return;
    }
    Guarded("ClientWebRTCReceiveDataJSON", [&] {
        const QString text = DocumentText(JSON);
        FLog.Received("ClientWebRTCReceiveDataJSON", Sender, text.size());
        if (DispatchPeerMessage(*this, Sender, text))
            return;
        // A file-transfer command handed here directly.
        WithFileTransferDispatcher(
            [&](FileTransferDispatcher& dispatcher) { dispatcher.HandleText(Sender->GetIdPeer(), text); });
    });
}

bool TZRTCDesktopControl::SessionLocked() const {
    QString reason;
    return FSessionLockState && FSessionLockState(reason);
}

// The text dispatcher of the host's and the controller's commands (peer_text_dispatch.h).
void TZRTCDesktopControl::DispatchPeerText(const TPeerRef& Sender, const QString& Data) {
    DispatchPeerTextCommand(*this, Sender, Data);
}

void TZRTCDesktopControl::ClientWebRTCReceiveFileToPrint(const TPeerRef& Sender, const QString& idfile, int32_t chunk,
                                                         int32_t numchunk, int32_t ChunkSize, const QString& Checksum,
                                                         const QByteArray& data) {
    if (IsMainThread()) {
        // The job's end may wait for the main thread: the process's task group runs it, which
        // the component (destroyed on the main thread) never waits for.
        ProcessTasks().Launch([weak = weak_from_this(), Sender, idfile, chunk, numchunk, ChunkSize, Checksum,
                               data](std::stop_token) {
            if (const auto control = weak.lock())
                control->ClientWebRTCReceiveFileToPrint(Sender, idfile, chunk, numchunk, ChunkSize, Checksum, data);
        });
        return;
    }
    FPrinting.ChunkReceived(Sender, TPrintChunk{.IdFile = idfile,
                                                .Chunk = chunk,
                                                .NumChunk = numchunk,
                                                .ChunkSize = ChunkSize,
                                                .Checksum = Checksum,
                                                .Data = data});
}
