#include "companions/clipboard_to_viewer.h"

#include "companions/companion_message_sender.h"
#include "companions/file_viewer_messages.h"
#include "foundation/clipboard_received.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "foundation/transfer_file_id.h"

#include <algorithm>
#include <optional>

namespace {

const QString kLogPrefix = QStringLiteral("[GF_SendPrepareClipFileToFileViewer]");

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

PipeJson::Object EntryObject(const ClipEntry& entry, const QString& peer, const QString& device) {
    PipeJson::Object object = PipeJson::Object::object();
    if (entry.type == QLatin1String("F"))
        PipeJson::setText(object, "idfile", MakeTransferFileId(entry.filename, peer, GV_IDRemote.get(), QString(), device));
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

QString BuildMessage(const PipeJsonReader& description, qint64 count, const QString& peer, const QString& device) {
    PipeJson::Object object = PipeJson::command(QStringLiteral("PREPARECLIPFILE"));
    PipeJson::setText(object, "utilspath", GV_ClipboardUtilsFolder.get() + GV_ClipboardUtilsExeName.get());
    PipeJson::setText(object, "peer", peer);
    PipeJson::Object files = PipeJson::Object::array();
    for (qint64 i = 0; i < count; ++i) {
        const ClipEntry entry = ReadEntry(description, i);
        if (entry.worthPlacing())
            files.push_back(EntryObject(entry, peer, device));
    }
    object["files"] = std::move(files);
    return PipeJson::write(object);
}

}  // namespace

bool GF_SendPrepareClipFileToFileViewer(const QString& description, const QString& peer, const QString& device) {
    const PipeJsonReader reader(description);
    if (!reader.isObject()) {
        GF_WriteLog(kLogPrefix + QStringLiteral(" JSONClip ex not a JSON object"), true);
        return false;
    }
    const std::optional<QString> numfiles = reader.text("$.numfiles");
    if (!numfiles)
        return false;
    const qint64 n = numfiles->trimmed().toLongLong();
    GF_WriteLog(kLogPrefix + QStringLiteral("READ GC_CLIPFILE numfile ") + QString::number(n), false);
    if (n < 1) {
        GF_WriteLog(kLogPrefix + QStringLiteral(" 0 file to set "), true);
        return false;
    }
    // The count is the peer's word: entries beyond the description's own members are absent
    // anyway, so a huge "numfiles" costs no more than the entries it really carries.
    const qint64 count = std::min<qint64>(n, qint64(reader.childCount("$")));
    QString line;
    try {
        line = BuildMessage(reader, count, peer, device);
    } catch (const std::exception& e) {
        GF_WriteLog(kLogPrefix + QStringLiteral(" JSonOBJ ex ") + QString::fromLocal8Bit(e.what()), true);
        return false;
    }
    TPipeServer* server = CompanionMessagePipe();
    return !line.isEmpty() && server && server->SendMSgToClient(TCT_CLIREW, line);
}

void GF_SetClipboardFromCache(const QString& device) {
    const TClipBoardReceived::TClip clip = GV_ClipBoardReceived.Clip();
    if (clip.Format == QLatin1String("CLIPTXT")) {
        GF_WriteLog(QStringLiteral("[GF_SetClipboardFromCache] GC_CLIPTXT from ") + clip.id, false);
        GF_SendClipToFileViewer(clip.AsText);
    } else if (clip.Format == QLatin1String("CLIPFILE")) {
        GF_WriteLog(QStringLiteral("[GF_SetClipboardFromCache] GC_CLIPFILE from ") + clip.id, false);
        GF_SendPrepareClipFileToFileViewer(clip.AsText, clip.id, device);
    }
    GV_ClipBoardReceived.Clear();
}
