#include "ui/clipboard_qt.h"

#include "foundation/program_log.h"
#include "ui/kit/clipboard_owner.h"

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

void QtClipboard::SetText(const QString& Text) {
    const bool placed = PlaceOnClipboard(*QGuiApplication::clipboard(), [&Text] {
        auto* data = new QMimeData;
        data->setText(Text);
        return data;
    });
    if (!placed)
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
