#include "ui/clipboard_qt.h"

#include "foundation/program_log.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <mutex>

bool QtClipboard::Open() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return false;
    bool free = false;
    return FHeld.compare_exchange_strong(free, true);
}

void QtClipboard::Close() { FHeld.store(false); }

QString QtClipboard::Text() { return QGuiApplication::clipboard()->text(QClipboard::Clipboard); }

namespace {

// Makes the text the clipboard's only content (every format it held is replaced, as emptying and
// setting did); true when the X server took this program as the clipboard's owner.
bool TakeClipboardWith(const QString& Text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    auto* data = new QMimeData;
    data->setText(Text);
    clipboard->setMimeData(data, QClipboard::Clipboard);
    // Qt answers with its own data only while the server names this program the owner.
    return clipboard->mimeData(QClipboard::Clipboard) == data;
}

}  // namespace

void QtClipboard::SetText(const QString& Text) {
    if (TakeClipboardWith(Text))
        return;
    // The server refuses a new owner whose time is older than the clipboard's last change: another
    // program took the clipboard after the last event this program handled, and the news of it
    // still waits in the queue. Handling the waiting events brings the time up to date.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!TakeClipboardWith(Text))
        GF_WriteLog(QStringLiteral("[QtClipboard.SetText] the clipboard could not be taken: the text was not written"), true);
}

std::shared_ptr<IClipboard> GF_ProgramClipboard() {
    static std::mutex installing;  // two first callers install one clipboard
    std::lock_guard lock(installing);
    if (std::shared_ptr<IClipboard> installed = ProgramClipboard::get())
        return installed;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return nullptr;
    auto clipboard = std::make_shared<QtClipboard>();
    ProgramClipboard::install(clipboard);
    return clipboard;
}
