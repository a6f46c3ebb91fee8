#include "apps/fileviewer/clipboard_share.h"

#include "foundation/program_log.h"
#include "foundation/wire_path.h"
#include "platform/clipboard.h"
#include "ui/kit/clipboard_owner.h"

#include <QClipboard>
#include <QDateTime>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

using FileViewerWords::ClipboardFile;

namespace {

// What GNOME-style file managers put beside the URI list, and paste from.
constexpr char kCopiedFilesFormat[] = "x-special/gnome-copied-files";

QMimeData* Marked() {
    auto* data = new QMimeData;
    data->setData(QLatin1String(GV_CF_DataObject), QByteArray());
    return data;
}

QStringList LocalFiles(const QMimeData& data) {
    QStringList files;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}

}  // namespace

ClipboardShare::ClipboardShare(QClipboard* clipboard, bool shared, ClipboardReports reports)
    : FClipboard(clipboard), FShared(shared), FReports(std::move(reports)) {
    // The X selection's owner changes are watched (XFixes): a copy in any program reaches here.
    QObject::connect(FClipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard)
            changed();
    });
}

void ClipboardShare::setShared(bool shared) {
    const uint64_t call = ++FSwitches;
    if (!shared) {
        FShared = false;
        return;
    }
    FFence.after([this, call] {
        if (call == FSwitches)
            FShared = true;
    });
}

void ClipboardShare::placeText(const QString& text) {
    place(QStringLiteral("text"), [&text] {
        QMimeData* data = Marked();
        data->setText(text);
        return data;
    });
}

void ClipboardShare::placeFiles(const QStringList& localPaths) {
    QList<QUrl> urls;
    QByteArray copied("copy");
    for (const QString& path : localPaths) {
        const QUrl url = QUrl::fromLocalFile(path);
        urls << url;
        copied += '\n' + url.toEncoded();
    }
    place(QStringLiteral("files"), [&urls, &copied] {
        QMimeData* data = Marked();
        data->setUrls(urls);
        data->setData(QLatin1String(kCopiedFilesFormat), copied);
        return data;
    });
}

void ClipboardShare::place(const QString& what, const std::function<QMimeData*()>& make) {
    if (!PlaceOnClipboard(*FClipboard, make))
        GF_WriteLog(QStringLiteral("[ClipboardShare.place] the clipboard could not be taken: the peer's ") + what +
                        QStringLiteral(" was not placed"),
                    true);
}

std::vector<ClipboardFile> ClipboardShare::entriesOf(const QStringList& localPaths) {
    std::vector<ClipboardFile> entries;
    for (const QString& path : localPaths) {
        if (entries.size() >= std::size_t(FileViewerWords::kMaxClipboardFiles))
            break;
        const QFileInfo info(path);
        if (!info.exists())
            continue;
        const QString lastWrite = info.lastModified().toUTC().toString(Qt::ISODate);
        if (info.isDir())
            entries.push_back(ClipboardFile{.folder = LocalPathToWire(info.absoluteFilePath()),
                                            .type = QStringLiteral("D"),
                                            .lastWrite = lastWrite});
        else if (info.isFile())
            entries.push_back(ClipboardFile{.folder = LocalPathToWire(info.absolutePath()),
                                            .fileName = info.fileName(),
                                            .type = QStringLiteral("F"),
                                            .size = info.size(),
                                            .lastWrite = lastWrite});
    }
    return entries;
}

void ClipboardShare::changed() {
    if (!FShared || FClipboard->ownsClipboard())
        return;
    const QMimeData* data = FClipboard->mimeData(QClipboard::Clipboard);
    if (!data || data->hasFormat(QLatin1String(GV_CF_DataObject)))
        return;
    if (const QStringList files = LocalFiles(*data); !files.isEmpty()) {
        const std::vector<ClipboardFile> entries = entriesOf(files);
        if (!entries.empty() && FReports.files)
            FReports.files(entries);
        return;
    }
    if (!data->hasText())
        return;
    const QString text = data->text();
    if (text.isEmpty())
        return;
    if (text.size() > FileViewerWords::kMaxClipboardTextUnits) {
        GF_WriteLog(QStringLiteral("[FileViewer.ClipboardChanged] text too long to share: %1").arg(text.size()), true);
        return;
    }
    if (FReports.text)
        FReports.text(text);
}
