#include "apps/desktopviewer/host_clipboard_request.h"

#include "foundation/pipe_json.h"
#include "foundation/program_log.h"

namespace {

PipeJson::Object RequestHead(const QString& hostId, const QString& device, const char* type) {
    PipeJson::Object line = PipeJson::command(QStringLiteral("PREPARECLIPFILE"));
    PipeJson::setText(line, "peer", hostId);
    PipeJson::setText(line, "device", device);
    PipeJson::setText(line, "clipboardtype", QLatin1String(type));
    return line;
}

std::optional<QString> TextRequest(const QString& text, const QString& hostId, const QString& device) {
    if (text.isEmpty())
        return std::nullopt;
    if (text.size() > kMaxHostClipboardTextUnits) {
        GF_WriteLog(QStringLiteral("[DesktopViewer.HostClipboard] the host's text is too long to place: %1").arg(text.size()),
                    true);
        return std::nullopt;
    }
    PipeJson::Object line = RequestHead(hostId, device, "CLIPTXT");
    PipeJson::setText(line, "txt", text);
    return PipeJson::write(line);
}

std::optional<QString> FilesRequest(const QString& description, const QString& hostId, const QString& device) {
    const std::vector<ClipboardDescriptionEntry> entries = ReadClipboardDescription(description);
    PipeJson::Object files = PipeJson::Object::array();
    for (const ClipboardDescriptionEntry& entry : entries) {
        if (!entry.worthPlacing())
            continue;
        PipeJson::Object file = PipeJson::Object::object();
        PipeJson::setText(file, "filename", entry.fileName);
        PipeJson::setText(file, "filesize", entry.size);
        PipeJson::setText(file, "type", entry.type);
        PipeJson::setText(file, "folder", entry.folder);
        PipeJson::setText(file, "relativepath", entry.relativePath);
        PipeJson::setText(file, "lastWrite", entry.lastWrite);
        files.push_back(std::move(file));
    }
    if (files.empty())
        return std::nullopt;
    PipeJson::Object line = RequestHead(hostId, device, "CLIPFILE");
    line["files"] = std::move(files);
    const QString text = PipeJson::write(line);
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

}  // namespace

std::optional<QString> HostClipboardRequest(const HostClipboard& clipboard, const QString& hostId, const QString& device) {
    if (clipboard.format == QLatin1String("CLIPTXT"))
        return TextRequest(clipboard.values, hostId, device);
    if (clipboard.format == QLatin1String("CLIPFILE"))
        return FilesRequest(clipboard.values, hostId, device);
    return std::nullopt;
}
