#include "companions/prepare_clip_file.h"

#include "foundation/clipboard_file_description.h"
#include "foundation/pipe_json.h"
#include "foundation/transfer_file_id.h"

#include <algorithm>
#include <optional>
#include <string>

namespace {

struct ClipEntry {
    QString filename;
    QString relativepath;
    QString folder;
    QString fSize;
    QString lastWrite;
    QString type;

    bool worthPlacing() const {
        return (!filename.isEmpty() && fSize.trimmed().toLongLong() >= 1) || (type == QLatin1String("D") && !folder.isEmpty());
    }
};

ClipEntry ReadEntry(const PipeJsonReader& description, qint64 index) {
    const std::string path = "$.file" + std::to_string(index) + ".";
    auto value = [&](const char* key) { return description.textOr(path + key); };
    return {.filename = value("filename"),
            .relativepath = value("relativepath"),
            .folder = value("folder"),
            .fSize = value("fSize"),
            .lastWrite = value("lastWrite"),
            .type = value("type")};
}

// The identifier is the one the transfer of that file computes: from the whole path the
// file-transfer viewer asks for (RECLFI), with no destination.
PipeJson::Object EntryObject(const ClipEntry& entry, const PrepareClipFileContext& context) {
    PipeJson::Object object = PipeJson::Object::object();
    if (entry.type == QLatin1String("F"))
        PipeJson::setText(object, "idfile", MakeTransferFileId(ClipboardEntryWirePath(entry.folder, entry.relativepath, entry.filename),
                                                               context.peer, context.ownId, QString(), context.device));
    if (!entry.folder.isEmpty())
        PipeJson::setText(object, "folder", entry.folder);
    if (!entry.relativepath.isEmpty())
        PipeJson::setText(object, "relativepath", entry.relativepath);
    PipeJson::setText(object, "filename", entry.filename);
    PipeJson::setText(object, "filesize", entry.fSize);
    PipeJson::setText(object, "type", entry.type);
    PipeJson::setText(object, "lastWRite", entry.lastWrite);
    return object;
}

QString BuildLine(const PipeJsonReader& description, qint64 count, const PrepareClipFileContext& context) {
    PipeJson::Object object = PipeJson::command(QStringLiteral("PREPARECLIPFILE"));
    PipeJson::setText(object, "utilspath", context.utilsPath);
    PipeJson::setText(object, "peer", context.peer);
    PipeJson::Object files = PipeJson::Object::array();
    for (qint64 i = 0; i < count; ++i) {
        const ClipEntry entry = ReadEntry(description, i);
        if (entry.worthPlacing())
            files.push_back(EntryObject(entry, context));
    }
    object["files"] = std::move(files);
    return PipeJson::write(object);
}

}  // namespace

PrepareClipFile BuildPrepareClipFile(const QString& description, const PrepareClipFileContext& context) {
    PrepareClipFile result;
    const PipeJsonReader reader(description);
    if (!reader.isObject())
        return result;
    const std::optional<QString> numfiles = reader.text("$.numfiles");
    if (!numfiles) {
        result.outcome = PrepareClipFile::Outcome::NoCount;
        return result;
    }
    result.numfiles = numfiles->trimmed().toLongLong();
    if (result.numfiles < 1) {
        result.outcome = PrepareClipFile::Outcome::NoFiles;
        return result;
    }
    // Entries beyond the description's own members are absent anyway, so a huge count costs no
    // more than the entries the description really carries.
    const qint64 count = std::min<qint64>(result.numfiles, qint64(reader.childCount("$")));
    try {
        result.line = BuildLine(reader, count, context);
    } catch (const std::exception& e) {
        result.error = QString::fromLocal8Bit(e.what());
    }
    if (result.line.isEmpty()) {
        result.outcome = PrepareClipFile::Outcome::BuildFailed;
        if (result.error.isEmpty())
            result.error = QStringLiteral("message not built");
        return result;
    }
    result.outcome = PrepareClipFile::Outcome::Built;
    return result;
}
