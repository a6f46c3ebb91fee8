// The viewer sends its clipboard to the host: text as the main window sends copied text (its
// encoding and packet form by the peer's version), file lists as UTF-16 NUL-separated wire paths.
#include "ui/viewer/zrtc_win_viewer.h"

#include "desktopcontrol/secure_pack_send.h"
#include "foundation/exception_text.h"
#include "transport/file_transfer_interface.h"
#include "transport/peer.h"
#include "ui/viewer/clipboard_payloads.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringEncoder>
#include <QUrl>

namespace {

QStringList LocalFilesOf(const QMimeData* Data) {
    QStringList files;
    if (!Data || !Data->hasUrls())
        return files;
    for (const QUrl& url : Data->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}

}  // namespace

void TZRTCWinViewer::SendClipboardText(const QString& Text) {
    const std::shared_ptr<TPeer> peer = FPeer;
    if (!peer || Text.isEmpty())
        return;
    const int32_t version = peer->Info().FullversionRemote;
    const QByteArray bytes = ClipboardTextBytes(Text, version);
    if (ClipboardTextInPieces(version)) {
        const TSecureSendLink link{
            [peer](const QString&) -> std::shared_ptr<IPeer> { return peer; },
            [this](const QString& Line, bool Error) { WriteLog(Line, Error, false); }};
        SecureSendClipboard(link, peer->GetIdPeer(), bytes, kSecureSendTimeoutMs);
    } else {
        SecureSend(PkT_CLipTXT, {}, bytes);
    }
    WriteLog(QStringLiteral("[TZRTCWinViewer.SendClipBoard] send clipboard to ") + peer->GetIdPeer(), false, false);
}

void TZRTCWinViewer::SendClipboardFiles(const QStringList& FileNames) {
    const std::shared_ptr<TPeer> peer = FPeer;
    if (FileNames.isEmpty() || !peer)
        return;
    // The user gives the host these files: the host may fetch them ("RCPFILE"), and no others.
    const std::shared_ptr<IDesktopControl> control = DesktopControl();
    if (const std::shared_ptr<IFileTransfer> transfer = control ? control->getFileTransfer() : nullptr)
        transfer->OfferFiles(peer->GetIdPeer(), FileNames);
    SecureSend(PkT_ClipFile, {}, ClipboardFileListBytes(FileNames));
}

void TZRTCWinViewer::SendClipboardDescription(const QString& Description, const QStringList& LocalFiles) {
    const std::shared_ptr<TPeer> peer = FPeer;
    if (Description.isEmpty() || !peer)
        return;
    const std::shared_ptr<IDesktopControl> control = DesktopControl();
    if (const std::shared_ptr<IFileTransfer> transfer = control ? control->getFileTransfer() : nullptr;
        transfer && !LocalFiles.isEmpty())
        transfer->OfferFiles(peer->GetIdPeer(), LocalFiles);
    QStringEncoder encode(QStringEncoder::Utf16LE);
    const QByteArray bytes = encode(Description);
    SecureSend(PkT_ClipFile, {}, bytes);
    WriteLog(QStringLiteral("[TZRTCWinViewer.SendClipBoard] files sent to ") + peer->GetIdPeer(), false, false);
}

void TZRTCWinViewer::SendClipBoard() {
    try {
        const QClipboard* clipboard = QGuiApplication::clipboard();
        const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
        if (!data)
            return;
        // Read both before sending: the sends may wait, and the clipboard may change meanwhile.
        const QString text = data->hasText() ? data->text() : QString();
        const QStringList files = LocalFilesOf(data);
        SendClipboardText(text);
        SendClipboardFiles(files);
    } catch (...) {
        WriteLog(QStringLiteral("[TZRTCWinViewer.SendClipBoard] EX ") + CurrentExceptionText(), false, false);
    }
}

void TZRTCWinViewer::SendClipBoard(const QStringList& FileNames) {
    try {
        WriteLog(QStringLiteral("[TZRTCWinViewer.SendClipBoard] data ") + ClipboardFileListText(FileNames), false, false);
        SendClipboardFiles(FileNames);
    } catch (...) {
        WriteLog(QStringLiteral("[TZRTCWinViewer.SendClipBoard] EX ") + CurrentExceptionText(), false, false);
    }
}
