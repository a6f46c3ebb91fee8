#include "apps/fileviewer/clipboard_share.h"

#include "apps/fileviewer/file_viewer_messages.h"
#include "foundation/program_log.h"
#include "platform/clipboard.h"

#include <QClipboard>
#include <QMimeData>

ClipboardShare::ClipboardShare(QClipboard* clipboard, bool shared, std::function<void(const QString&)> report)
    : FClipboard(clipboard), FShared(shared), FReport(std::move(report)) {
    // The X selection's owner changes are watched (XFixes): a copy in any program reaches here.
    QObject::connect(FClipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard)
            changed();
    });
}

void ClipboardShare::placeText(const QString& text) {
    auto* data = new QMimeData;
    data->setData(QLatin1String(GV_CF_DataObject), QByteArray());
    data->setText(text);
    FClipboard->setMimeData(data, QClipboard::Clipboard);
}

void ClipboardShare::changed() {
    if (!FShared || FClipboard->ownsClipboard())
        return;
    const QMimeData* data = FClipboard->mimeData(QClipboard::Clipboard);
    if (!data || data->hasFormat(QLatin1String(GV_CF_DataObject)) || !data->hasText())
        return;
    const QString text = data->text();
    if (text.isEmpty())
        return;
    if (text.size() > FileViewerWords::kMaxClipboardTextUnits) {
        GF_WriteLog(QStringLiteral("[FileViewer.ClipboardChanged] text too long to share: %1").arg(text.size()), true);
        return;
    }
    FReport(text);
}
