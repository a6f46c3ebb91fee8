#include "ui/clipboard_qt.h"

#include <QClipboard>
#include <QGuiApplication>
#include <mutex>

bool QtClipboard::Open() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return false;
    bool free = false;
    return FHeld.compare_exchange_strong(free, true);
}

void QtClipboard::Close() { FHeld.store(false); }

QString QtClipboard::Text() { return QGuiApplication::clipboard()->text(QClipboard::Clipboard); }

void QtClipboard::SetText(const QString& Text) {
    // setText replaces every format the clipboard held, as emptying and setting did.
    QGuiApplication::clipboard()->setText(Text, QClipboard::Clipboard);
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
