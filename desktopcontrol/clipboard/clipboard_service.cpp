#include "desktopcontrol/clipboard/clipboard_service.h"

#include "desktopcontrol/main_thread_check.h"
#include "desktopcontrol/received_peer_bytes.h"
#include "desktopcontrol/secure_pack_send.h"
#include "desktopcontrol/session/session_binding.h"
#include "desktopcontrol/session/session_event_table.h"
#include "desktopcontrol/session/session_log.h"
#include "foundation/exception_text.h"
#include "foundation/main_thread_call.h"
#include "foundation/string_utils.h"
#include "platform/clipboard.h"
#include "transport/data_channel_messages.h"
#include "transport/peer_interface.h"
#include "transport/protocol/peer_codec.h"

namespace {

// Peers up to this full version read a clipboard text as UTF-8, newer ones as UTF-16LE.
constexpr int32_t kLastUtf8ClipboardVersion = 40301001;

}  // namespace

ClipboardService::ClipboardService(SessionParts Parts, std::shared_ptr<IDropPathSource> DropPaths)
    : FParts(Parts), FDropPaths(std::move(DropPaths)) {
    FDropPaths->SetOnData([last = FLastDropPaths](const QStringList& Paths) {
        QString text;
        for (const QString& path : Paths)
            text += path + QStringLiteral("\r\n");
        *last = text;
    });
}

ClipboardService::~ClipboardService() { FDropPaths->SetOnData({}); }

void ClipboardService::ReceivedText(const TPeerRef& Sender, const QByteArray& Data) {
    if (!Sender)
        return;
    FParts.Log.Received("ClientWebRTCReceiveCliBoard", Sender, Data.size());
    try {
        const auto events = FParts.Events.Current();
        if (!events->Handles<control_event::OnReceiveClipboard>())
            return;
        const QString text = DecodeClipboardText(Data, Sender->Info().FullversionRemote);
        if (!text.isEmpty())
            events->Raise(control_event::OnReceiveClipboard{Sender, QStringLiteral("CLIPTXT"), text});
    } catch (...) {
        FParts.Log.Write(QStringLiteral("[ClientWebRTCReceiveClipBoard] EX") + CurrentExceptionText(), false);
    }
}

void ClipboardService::ReceivedFiles(const TPeerRef& Sender, const QByteArray& Data) {
    if (!Sender)
        return;
    FParts.Log.Received("ClientWebRTCReceiveCliBoardHDROP", Sender, Data.size());
    try {
        FParts.Events.Current()->Raise(
            control_event::OnReceiveClipboard{Sender, QStringLiteral("CLIPFILE"), DecodeUtf16Le(Data)});
    } catch (...) {
        FParts.Log.Write(QStringLiteral("[ClientWebRTCReceiveClipboardHDROP] EX ") + CurrentExceptionText(), true);
    }
}

void ClipboardService::TextRequested(const TPeerRef& Sender, const QString& idPeer) {
    const TPeerRef peer = FParts.Binding.Peer(idPeer);
    if (!peer)
        return;
    const TPeerInfo info = Sender->Info();
    if (!info.ShareClipboard) {
        FParts.Log.Write(QStringLiteral("[ClientWebRTCReceiveData]: GetClip refused: ") + idPeer +
                             QStringLiteral(" does not share the clipboard"),
                         true);
        return;
    }
    const QByteArray utf8 = LocalText();
    if (utf8.isEmpty())
        return;
    // Written as the program writes copied text to each peer, which reads it by the same rule.
    const int32_t version = info.FullversionRemote;
    const QByteArray text = version <= kLastUtf8ClipboardVersion ? utf8 : TextToUtf16LeBytes(QString::fromUtf8(utf8));
    if (version > ClipboardExtraByteVersion)
        SendText(idPeer, text, kSecureSendTimeoutMs);
    else
        peer->SendClipboard(text);
}

void ClipboardService::FilesRequested(const QString& idPeer) {
    if (FParts.Binding.Peer(idPeer))
        FParts.Log.Write(QStringLiteral("[ClientWebRTCReceiveData]: idPeer: ") + idPeer, false);
}

void ClipboardService::RaiseRequest(const TPeerRef& Sender, const QString& idPeer, const QString& Format) {
    if (FParts.Binding.Peer(idPeer))
        FParts.Events.Current()->Raise(control_event::OnReceiveClipboard{Sender, Format, QString()});
}

QByteArray ClipboardService::ReadText(IClipboard& Clipboard) {
    QByteArray text;
    if (!Clipboard.Open()) {
        FParts.Log.Write(QStringLiteral("[GetClibBoard] EX2: the clipboard cannot be opened"), true);
        return text;
    }
    try {
        text = Clipboard.Text().toUtf8();
    } catch (...) {
        FParts.Log.Write(QStringLiteral("[GetClibBoard] EX1: ") + CurrentExceptionText(), true);
        text.clear();
    }
    try {
        Clipboard.Close();
    } catch (...) {
        FParts.Log.Write(QStringLiteral("[GetClibBoard] EX2: ") + CurrentExceptionText(), true);
    }
    return text;
}

QByteArray ClipboardService::LocalText() {
    const std::shared_ptr<IClipboard> clipboard = ProgramClipboard::get();
    if (!clipboard) {
        FParts.Log.Write(QStringLiteral("[GetClibBoard] EX2: no clipboard in this process"), true);
        return {};
    }
    // A windowing clipboard is read on the main thread; the caller, a worker as a rule, waits.
    if (!clipboard->RunsOnMainThread() || IsMainThread())
        return ReadText(*clipboard);
    QByteArray text;
    RunOnMainThreadAndWait([&] { text = ReadText(*clipboard); });
    return text;
}

bool ClipboardService::SendText(const QString& idPeer, const QByteArray& Data, int MSTimeOut) {
    return SecureSendClipboard(FParts.Binding.SendLink(), idPeer, Data, MSTimeOut);
}

void ClipboardService::SendLocalText(const QString& idPeer) {
    try {
        const TPeerRef peer = FParts.Binding.Peer(idPeer);
        if (!peer)
            return;
        const QByteArray text = LocalText();
        if (!text.isEmpty())
            peer->SendClipboard(text);
    } catch (...) {
        FParts.Log.Write(QStringLiteral("[DoSendClipboard] EX ") + CurrentExceptionText(), true);
    }
}

void ClipboardService::SendSpecialPaste(const TPeerRef& Peer) {
    if (!Peer)
        return;
    try {
        const TSecurePack pack{.idPeer = Peer->GetIdPeer(),
                               .SendType = PkT_TXT,
                               .msg_txt = EncodePeerMessage(peer_message::SpecialPasteRequest{})};
        uint64_t channel = 0;
        SecureSendPack(FParts.Binding.SendLink(), pack, channel);
    } catch (...) {
        FParts.Log.Write(QStringLiteral("[SendActiveSpecialPaste] EX ") + CurrentExceptionText(), true);
    }
}

void ClipboardService::RaiseFormat(const QString& idPeer, const QString& Format) {
    try {
        const auto events = FParts.Events.Current();
        if (!events->Handles<control_event::OnReceiveClipboard>())
            return;
        if (const TPeerRef peer = FParts.Binding.Peer(idPeer))
            events->Raise(control_event::OnReceiveClipboard{peer, Format, QString()});
    } catch (...) {
        FParts.Log.Write(QStringLiteral("[DoOnReceiveClipboard] EX ") + CurrentExceptionText(), true);
    }
}
