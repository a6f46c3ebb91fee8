#include "ui/kit/clipboard_owner.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QMimeData>

namespace {

bool TakeClipboardWith(QClipboard& clipboard, QMimeData* data) {
    clipboard.setMimeData(data, QClipboard::Clipboard);
    // Qt answers with its own data only while the server names this program the owner.
    return clipboard.mimeData(QClipboard::Clipboard) == data;
}

}  // namespace

bool PlaceOnClipboard(QClipboard& clipboard, const std::function<QMimeData*()>& make) {
    if (TakeClipboardWith(clipboard, make()))
        return true;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return TakeClipboardWith(clipboard, make());
}
