#include "companions/clip_change_documents.h"

#include <string>

namespace {

qint64 IntOrZero(const QString& text) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

struct Entry {
    QString filename, relativepath, folder, type, fSize, lastWrite;
};

Entry ReadEntry(const PipeJsonReader& json, std::size_t k) {
    const std::string at = "$.files[" + std::to_string(k) + "].";
    auto value = [&](const char* key) { return json.textOr(at + key); };
    return {value("filename"), value("relativepath"), value("Folder"), value("type"),
            json.text(at + "fSize").value_or(QStringLiteral("0")), value("lastWrite")};
}

bool Kept(const Entry& e) {
    return (!e.filename.isEmpty() && IntOrZero(e.fSize) >= 1) || (e.type == QLatin1String("D") && !e.folder.isEmpty());
}

PipeJson::Object Describe(const Entry& e, bool withPlaces) {
    PipeJson::Object entry = PipeJson::Object::object();
    PipeJson::setText(entry, "filename", e.filename);
    if (withPlaces && !e.folder.isEmpty())
        PipeJson::setText(entry, "folder", e.folder);
    if (withPlaces && !e.relativepath.isEmpty())
        PipeJson::setText(entry, "relativepath", e.relativepath);
    PipeJson::setText(entry, "type", e.type);
    PipeJson::setText(entry, "fSize", e.fSize);
    PipeJson::setText(entry, "lastWrite", e.lastWrite);
    return entry;
}

}  // namespace

ClipChangeDocuments BuildClipChangeDocuments(const PipeJsonReader& json) {
    ClipChangeDocuments documents;
    documents.inputCount = json.childCount("$.files");
    if (documents.inputCount == 0)
        return documents;
    PipeJson::Object current = PipeJson::command(QStringLiteral("CLIPCHANGE"));
    PipeJson::setNumber(current, "numfiles", qint64(documents.inputCount));
    PipeJson::Object older = current;
    int kept = 0;
    int plainFiles = 0;
    for (std::size_t k = 0; k < documents.inputCount; ++k) {
        const Entry e = ReadEntry(json, k);
        if (!Kept(e))
            continue;
        if (e.type == QLatin1String("F"))
            older["file" + std::to_string(plainFiles++)] = Describe(e, false);
        current["file" + std::to_string(kept++)] = Describe(e, true);
    }
    documents.current = PipeJson::write(current);
    if (plainFiles > 0)
        documents.older = PipeJson::write(older);
    return documents;
}
