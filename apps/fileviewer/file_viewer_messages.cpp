#include "apps/fileviewer/file_viewer_messages.h"

#include "apps/companion/companion_words.h"
#include "foundation/clipboard_file_description.h"

#include <algorithm>
#include <array>

namespace FileViewerWords {

namespace {

using CompanionWords::BoundedText;

// The name after the last separator of either kind: a row shows a file, never a path the line made up.
QString BareName(const QString& name) {
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return name.mid(cut + 1);
}

std::optional<Message> ReadSetClip(const PipeJsonReader& line) {
    const std::optional<QString> text = BoundedText(line, "$.txt", kMaxClipboardTextUnits);
    if (!text)
        return std::nullopt;
    return SetClipboardText{*text};
}

std::optional<Message> ReadTransfer(const PipeJsonReader& line) {
    TransferEvent event;
    const std::optional<QString> id = BoundedText(line, "$.idfile", kMaxNameUnits);
    if (!id || id->isEmpty())
        return std::nullopt;
    event.idFile = *id;
    const auto text = [&line](std::string_view path) { return BoundedText(line, path, kMaxNameUnits).value_or(QString()); };
    event.namedPath = text("$.FileName");
    event.fileName = BareName(event.namedPath);
    event.destination = text("$.destination");
    event.peer = text("$.control");
    event.status = text("$.status");
    const QString operation = text("$.operation");
    if (operation == QLatin1String("SEND"))
        event.direction = Direction::Send;
    else if (operation == QLatin1String("RECEIVE"))
        event.direction = Direction::Receive;
    else
        return std::nullopt;
    bool numeric = false;
    event.progress = std::clamp(text("$.progress").toInt(&numeric), 0, 100);
    if (!numeric)
        event.progress = 0;
    event.size = std::max<qint64>(text("$.filesize").toLongLong(&numeric), 0);
    if (!numeric)
        event.size = 0;
    event.onClipboard = text("$.OnClipboard") == QLatin1String("1");
    event.dragDropFile = text("$.DragDropFile") == QLatin1String("1");
    return event;
}

std::optional<Message> ReadShare(const PipeJsonReader& line) {
    return ShareClipboard{line.textOr("$.share") == QLatin1String("1")};
}

std::optional<Message> ReadControllerLeft(const PipeJsonReader& line) {
    const std::optional<QString> peer = BoundedText(line, "$.control", kMaxNameUnits);
    if (!peer || peer->isEmpty())
        return std::nullopt;
    return ControllerLeft{*peer};
}

// The key is spelt "launguage" for this companion alone.
std::optional<Message> ReadLanguage(const PipeJsonReader& line) {
    const std::optional<QString> language = BoundedText(line, "$.launguage", kMaxNameUnits);
    if (!language)
        return std::nullopt;
    return ChangeLanguage{*language};
}

std::optional<Message> ReadPrepare(const PipeJsonReader& line) {
    const std::optional<QString> peer = BoundedText(line, "$.peer", kMaxNameUnits);
    const PipeJson::Object* files = line.find("$.files");
    if (!peer || peer->isEmpty() || !files || !files->is_array() || files->size() > std::size_t(kMaxClipboardFiles))
        return std::nullopt;
    PrepareClipboardFiles list{*peer, {}};
    for (const PipeJson::Object& entry : *files) {
        if (!entry.is_object())
            return std::nullopt;
        const auto value = [&entry](const char* key) {
            const auto found = entry.find(key);
            const QString text = found == entry.end() ? QString() : PipeJsonReader::valueText(*found);
            return text.size() > kMaxNameUnits ? QString() : text;
        };
        ClipboardFile file{.idFile = value("idfile"),
                           .folder = value("folder"),
                           .relativePath = value("relativepath"),
                           .fileName = BareName(value("filename")),
                           .type = value("type"),
                           .size = std::max<qint64>(value("filesize").toLongLong(), 0),
                           .lastWrite = value("lastWRite")};
        list.files.push_back(std::move(file));
    }
    return list;
}

std::optional<Message> ReadDebug(const PipeJsonReader& line) { return DebugMode{line.textOr("$.state") == QLatin1String("1")}; }

constexpr std::array<CompanionWords::Row<Message>, 9> kWords{{
    {"SHOWAPP", [](const PipeJsonReader&) -> std::optional<Message> { return ShowApp{}; }},
    {"SETCLIP", ReadSetClip},
    {"FILETRANS", ReadTransfer},
    {"SETSHCLIP", ReadShare},
    {"CTRDISCONNECT", ReadControllerLeft},
    {"CHANGELANG", ReadLanguage},
    {"DEBUGMODE", ReadDebug},
    {"STOCLIP", [](const PipeJsonReader&) -> std::optional<Message> { return StopClipboardFiles{}; }},
    {"PREPARECLIPFILE", ReadPrepare},
}};

}  // namespace

QString ClipboardFile::wirePath() const { return ClipboardEntryWirePath(folder, relativePath, fileName); }

QString ClipboardFilesChanged(const std::vector<ClipboardFile>& files) {
    PipeJson::Object list = PipeJson::Object::array();
    for (const ClipboardFile& file : files) {
        PipeJson::Object entry = PipeJson::Object::object();
        PipeJson::setText(entry, "filename", file.fileName);
        PipeJson::setText(entry, "relativepath", file.relativePath);
        PipeJson::setText(entry, "Folder", file.folder);
        PipeJson::setText(entry, "type", file.type);
        PipeJson::setNumber(entry, "fSize", file.size);
        PipeJson::setText(entry, "lastWrite", file.lastWrite);
        list.push_back(std::move(entry));
    }
    PipeJson::Object line = PipeJson::command(QStringLiteral("CLIPCHANGE"));
    line["files"] = std::move(list);
    return PipeJson::write(line);
}

QString FetchClipboardFile(const QString& peer, const QString& completePath, qint64 size) {
    PipeJson::Object line = PipeJson::command(QStringLiteral("RECLFI"));
    PipeJson::setText(line, "peer", peer);
    PipeJson::setText(line, "completepath", completePath);
    PipeJson::setNumber(line, "filesize", size);
    return PipeJson::write(line);
}

std::optional<Message> Read(const QString& line) { return CompanionWords::ReadByVerb<Message>(line, kWords); }

QString WhoIAm() { return CompanionWords::WhoIAm(QStringLiteral("CLIREW")); }

QString ClipboardTextChanged(const QString& text) {
    PipeJson::Object line = PipeJson::command(QStringLiteral("CLIPCHANGETXT"));
    PipeJson::setText(line, "txt", text);
    return PipeJson::write(line);
}

QString AbortDragDropFile(const QString& idFile, const QString& peer) {
    PipeJson::Object line = PipeJson::command(QStringLiteral("ABORTDDF"));
    PipeJson::setText(line, "idfile", idFile);
    PipeJson::setText(line, "peer", peer);
    return PipeJson::write(line);
}

QString AbortClipboardFiles(const QString& peer, const QStringList& idFiles) {
    PipeJson::Object line = PipeJson::command(QStringLiteral("ABORTCLIP"));
    PipeJson::setText(line, "peer", peer);
    PipeJson::Object files = PipeJson::Object::array();
    for (const QString& id : idFiles) {
        PipeJson::Object file = PipeJson::Object::object();
        PipeJson::setText(file, "id", id);
        PipeJson::setText(file, "peer", peer);
        files.push_back(std::move(file));
    }
    line["files"] = std::move(files);
    return PipeJson::write(line);
}

}  // namespace FileViewerWords
