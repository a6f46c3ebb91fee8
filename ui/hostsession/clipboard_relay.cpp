#include "ui/hostsession/clipboard_relay.h"

#include "companions/clipboard_to_viewer.h"
#include "foundation/clipboard_file_description.h"
#include "foundation/clipboard_received.h"
#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/main_thread_call.h"
#include "foundation/pipe_json.h"
#include "foundation/program_log.h"
#include "foundation/session_lock_state.h"
#include "platform/clipboard.h"
#include "transport/peer_interface.h"
#include "ui/clipboard_functions.h"
#include "ui/clipboard_qt.h"
#include "ui/kit/clipboard_owner.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

QByteArray Utf16LeBytes(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar unit : text) {
        bytes.append(char(unit.unicode() & 0xFF));
        bytes.append(char(unit.unicode() >> 8));
    }
    return bytes;
}

QByteArray ClipboardTextBytes(int32_t fullVersion, const QString& text) {
    return fullVersion == kClipboardTextVersion ? text.toUtf8() : Utf16LeBytes(text);
}

ClipboardRelay::ClipboardRelay(ClipboardRelayParts parts) : FParts(std::move(parts)) {}

bool ClipboardRelay::ShareClipboard() const {
    return FParts.shareClipboard ? FParts.shareClipboard() : GV_ShareClipboard.load();
}

void ClipboardRelay::SendToViewers(const QString& line, const std::function<bool(const ViewerPipeRef&)>& allowed) {
    if (!FParts.links.viewerPipes)
        return;
    for (const ViewerPipeRef& pipe : FParts.links.viewerPipes())
        if (pipe.sendLine && allowed(pipe))
            pipe.sendLine(line);
}

void ClipboardRelay::SendTextToPeer(IPeer& peer, const QString& Text) {
    const TPeerInfo info = peer.Info();
    const QByteArray bytes = ClipboardTextBytes(info.FullversionRemote, Text);
    if (info.FullversionRemote > kWholeClipboardTextLastVersion) {
        if (!FParts.links.sendClipboardPieces ||
            !FParts.links.sendClipboardPieces(peer.GetIdPeer(), bytes, kClipboardSendTimeoutMs))
            GF_WriteLog(QStringLiteral("[TPrimaryForm.SendClipBoardTXTToPeers] SecureSendClipboardToPeer fails ") +
                            peer.GetIdPeer(),
                        true);
        return;
    }
    if (!FParts.links.sendPack ||
        !FParts.links.sendPack(peer.GetIdPeer(), PkT_CLipTXT, QString(), bytes, kClipboardSendTimeoutMs))
        GF_WriteLog(QStringLiteral("[TPrimaryForm.SendClipBoardTXTToPeers] SendClipboardToPeer fails ") + peer.GetIdPeer(),
                    true);
}

void ClipboardRelay::SendClipBoardTXTToPeers(const QString& Text) {
    const auto peers = FParts.links.peers ? FParts.links.peers() : std::vector<std::shared_ptr<IPeer>>{};
    for (const std::shared_ptr<IPeer>& peer : peers) {
        try {
            if (!peer || peer->GetIdPeer().isEmpty())
                continue;
            const TPeerInfo info = peer->Info();
            if (info.FullversionRemote < kClipboardTextVersion || !info.ShareClipboard)
                continue;
            SendTextToPeer(*peer, Text);
        } catch (...) {
            GF_WriteLog(QStringLiteral("[TPrimaryForm.SendClipBoardTXTToPeers] EX ") + CurrentExceptionText(), true);
        }
    }
    PipeJson::Object line = PipeJson::command(QStringLiteral("SECLTXT"));
    PipeJson::setText(line, "txt", Text);
    // The viewers' own rights do not count for text: the program-wide switch alone decides.
    if (ShareClipboard())
        SendToViewers(PipeJson::write(line), [](const ViewerPipeRef&) { return true; });
}

void ClipboardRelay::SendFilesToPeer(IPeer& peer, const Copy& copy) {
    const TPeerInfo info = peer.Info();
    if (!info.ShareFiles) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.SendClipBoardFileToPeers] Peer ") + peer.GetIdPeer() +
                        QStringLiteral(" not share files "),
                    true);
        return;
    }
    // A peer without JSON file transfer fetches only plain files: the older list, when there is one.
    const QByteArray& bytes = peer.GetAllowJSONFileTransfer() ? copy.current : copy.older;
    if (bytes.isEmpty() || !FParts.links.sendPack)
        return;
    // The peer fetches the files it is told of from this side: the gate lets it have these.
    if (FParts.links.offerFiles && !copy.localFiles.isEmpty())
        FParts.links.offerFiles(peer.GetIdPeer(), copy.localFiles);
    FParts.links.sendPack(peer.GetIdPeer(), PkT_ClipFile, QString(), bytes, kClipboardSendTimeoutMs);
}

void ClipboardRelay::SendClipBoardFileToPeers(const QString& MSGJson, const QString& MSGJsonOLD) {
    if (MSGJson.isEmpty())
        return;
    const Copy copy{.current = Utf16LeBytes(MSGJson),
                    .older = MSGJsonOLD.isEmpty() ? QByteArray() : Utf16LeBytes(MSGJsonOLD),
                    .localFiles = ClipboardDescriptionLocalFiles(ReadClipboardDescription(MSGJson))};
    const bool shareClipboard = ShareClipboard();
    const auto peers = FParts.links.peers ? FParts.links.peers() : std::vector<std::shared_ptr<IPeer>>{};
    for (const std::shared_ptr<IPeer>& peer : peers) {
        try {
            if (!peer)
                continue;
            const TPeerInfo info = peer->Info();
            if (info.FullversionRemote <= kClipboardTextVersion || !(info.ShareClipboard || shareClipboard))
                continue;
            SendFilesToPeer(*peer, copy);
        } catch (...) {
            GF_WriteLog(QStringLiteral("[TPrimaryForm.SendClipBoardFileToPeers] EX ") + CurrentExceptionText(), true);
        }
    }
    PipeJson::Object line = PipeJson::command(QStringLiteral("SECLFIL"));
    PipeJson::setText(line, "values", MSGJson);
    SendToViewers(PipeJson::write(line), [shareClipboard](const ViewerPipeRef& pipe) {
        return (shareClipboard || pipe.shareClipboard) && pipe.allowFileSharing;
    });
}

void ClipboardRelay::RTCDesktopControlReceiveClipboard(const std::shared_ptr<IPeer>& Sender,
                                                       const QString& ClipbrdFormat, const QString& Values) {
    try {
        if (!Sender)
            return;
        const bool locked = FParts.sessionLocked ? FParts.sessionLocked() : [] {
            QString reason;
            return WF_GetLockState(reason);
        }();
        if (locked)
            return;
        // A controller this side did not grant the clipboard writes nothing to it, whatever it sends.
        const TPeerInfo info = Sender->Info();
        if (!info.ShareClipboard) {
            GF_WriteLog(QStringLiteral("[TPrimaryForm.RTCDesktopControlReceiveClipboard] clipboard not shared with ") +
                            Sender->GetIdPeer(),
                        false);
            return;
        }
        if (info.FullversionRemote > kClipboardTextVersion) {
            if (ClipbrdFormat == QLatin1String("READ")) {
                if (FParts.setClipboardFromCache)
                    FParts.setClipboardFromCache(Sender->GetDevice());
                else
                    GF_SetClipboardFromCache(Sender->GetDevice());
            } else {
                GV_ClipBoardReceived.setClip(Sender->GetIdPeer(), ClipbrdFormat, Values);
            }
            return;
        }
        // Older controller programs send text only, to be placed at once.
        if (ClipbrdFormat != QLatin1String("CLIPTXT"))
            return;
        if (FParts.putTextOnClipboard)
            FParts.putTextOnClipboard(Values);
        else
            PutMarkedTextOnClipboard(Values);
    } catch (...) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.RTCDesktopControlReceiveClipboard] EX ") + CurrentExceptionText(), true);
    }
}

bool PutMarkedTextOnClipboard(const QString& text) {
    if (!GF_TryOpenClipboard(kClipboardOpenAttempts, kClipboardOpenPauseMs)) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.RTCDesktopControlReceiveClipboard] Clipboard BUSY "), true);
        return false;
    }
    const std::shared_ptr<IClipboard> clipboard = GF_ProgramClipboard();
    try {
        RunOnMainThreadAndWait([&text] {
            QClipboard* system = QGuiApplication::clipboard();
            if (!system)
                return;
            const bool placed = PlaceOnClipboard(*system, [&text] {
                auto* data = new QMimeData();
                // The mark tells the program's own clipboard watchers that this text came from a peer.
                data->setData(QLatin1String(GV_CF_DataObject), QByteArray());
                data->setText(text);
                return data;
            });
            if (!placed)
                GF_WriteLog(QStringLiteral("[TPrimaryForm.RTCDesktopControlReceiveClipboard] the clipboard could not be "
                                           "taken: the peer's text was not written"),
                            true);
        });
    } catch (...) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.RTCDesktopControlReceiveClipboard] setClip  ex ") + CurrentExceptionText(),
                    true);
    }
    if (clipboard)
        clipboard->Close();
    return true;
}
