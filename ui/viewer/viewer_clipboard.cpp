// The viewer reads the local clipboard and hands its text and file list to the session, which
// sends them to the host (text first) on its executor: the window does not wait for the channel.
#include "ui/viewer/zrtc_win_viewer.h"

#include "foundation/exception_text.h"
#include "ui/viewer/clipboard_payloads.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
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

void TZRTCWinViewer::SendDoPaste() {
    if (!OnlyViewing())
        FSession.SendDoPaste();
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
        FSession.QueueClipboard(text, files);
    } catch (...) {
        WriteLog(QStringLiteral("[TZRTCWinViewer.SendClipBoard] EX ") + CurrentExceptionText(), false, false);
    }
}

void TZRTCWinViewer::SendClipBoard(const QStringList& FileNames) {
    try {
        WriteLog(QStringLiteral("[TZRTCWinViewer.SendClipBoard] data ") + ClipboardFileListText(FileNames), false, false);
        FSession.QueueClipboard({}, FileNames);
    } catch (...) {
        WriteLog(QStringLiteral("[TZRTCWinViewer.SendClipBoard] EX ") + CurrentExceptionText(), false, false);
    }
}
