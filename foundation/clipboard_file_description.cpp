#include "foundation/clipboard_file_description.h"

#include "foundation/pipe_json.h"
#include "foundation/wire_path.h"

#include <string>

bool ClipboardDescriptionEntry::worthPlacing() const {
    return (!fileName.isEmpty() && size.toLongLong() >= 1) || (type == QLatin1String("D") && !folder.isEmpty());
}

std::vector<ClipboardDescriptionEntry> ReadClipboardDescription(const QString& description) {
    std::vector<ClipboardDescriptionEntry> entries;
    const PipeJsonReader json(description);
    if (!json.isObject())
        return entries;
    const qint64 count = json.textOr("$.numfiles").toLongLong();
    for (qint64 k = 0; k < count && k < kMaxClipboardDescriptionEntries; ++k) {
        const std::string at = "$.file" + std::to_string(k);
        const PipeJson::Object* entry = json.find(at);
        if (!entry || !entry->is_object())
            break;  // the count names more than the document carries
        const auto value = [&](const char* key) { return json.textOr(at + '.' + key); };
        entries.push_back({.fileName = value("filename"),
                           .folder = value("folder"),
                           .relativePath = value("relativepath"),
                           .type = value("type"),
                           .size = value("fSize"),
                           .lastWrite = value("lastWrite")});
    }
    return entries;
}

QString ClipboardEntryWirePath(const QString& folder, const QString& relativePath, const QString& fileName) {
    const QChar separator = QLatin1Char('\\');
    const auto joined = [separator](QString base, const QString& name) {
        if (!base.isEmpty() && !base.endsWith(separator))
            base += separator;
        return base + name;
    };
    if (relativePath.isEmpty())
        return joined(folder, fileName);
    const qsizetype cut = folder.lastIndexOf(separator, folder.endsWith(separator) ? -2 : -1);
    return joined(joined(cut < 0 ? QString() : folder.left(cut), relativePath), fileName);
}

QStringList ClipboardDescriptionLocalFiles(const std::vector<ClipboardDescriptionEntry>& entries) {
    QStringList files;
    for (const ClipboardDescriptionEntry& entry : entries) {
        if (!entry.isFile() || !entry.worthPlacing())
            continue;
        const QString local = WirePathToLocal(ClipboardEntryWirePath(entry.folder, entry.relativePath, entry.fileName));
        if (!local.isEmpty() && !local.endsWith(QLatin1Char('/')))
            files << local;
    }
    return files;
}
