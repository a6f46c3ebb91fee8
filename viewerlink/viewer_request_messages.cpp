#include "viewerlink/viewer_request_messages.h"

#include "foundation/clipboard_file_description.h"
#include "foundation/pipe_json.h"
#include "foundation/transfer_file_id.h"
#include "server/signalling_frame_writers.h"

#include <exception>
#include <string>

namespace {

using nlohmann::ordered_json;

std::string Utf8(const QString& text) { return text.toStdString(); }

QString ErrorText(const std::exception& error) { return QString::fromUtf8(error.what()); }

// The host-information block, "msg", "from", "to" and "type"; the payload follows.
ordered_json SignallingHead(const ViewerSenderFacts& facts, const QString& to, const QString& type) {
    ordered_json frame = ordered_json::object();
    frame["computer_descr"] = Utf8(facts.computerDescr);
    frame["computer_name"] = Utf8(facts.computerName);
    frame["ipaddress_lan"] = Utf8(facts.ipAddressLan);
    frame["ipaddress_public"] = Utf8(facts.ipAddressPublic);
    frame["organization_name"] = Utf8(facts.organizationName);
    frame["remoteversion"] = Utf8(facts.versionText);
    frame["fullremoteversion"] = std::to_string(facts.versionNumber);
    frame["device"] = "PC";
    frame["UseDefaultICE"] = facts.useDefaultIce ? "1" : "0";
    frame["msg"] = "message";
    frame["from"] = Utf8(facts.idRemote);
    frame["to"] = Utf8(to);
    frame["type"] = Utf8(type);
    return frame;
}

// The payload's text goes inside the frame as a string; either step may fail on its own, and
// each failure has its own log form, so the caller hears which one.
struct PayloadText {
    std::string text;
    QString error;
};

PayloadText WritePayload(const std::function<ordered_json()>& build) {
    try {
        return {build().dump(), {}};
    } catch (const std::exception& error) {
        return {{}, ErrorText(error)};
    }
}

BuiltViewerText WriteFrame(ordered_json frame, const PayloadText& payload) {
    if (!payload.error.isEmpty())
        return {.error = QStringLiteral("JsonPayload EX ") + payload.error};
    try {
        frame["payload"] = payload.text;
        return {.text = AsciiFrameText(frame)};
    } catch (const std::exception& error) {
        return {.error = QStringLiteral("EX ") + ErrorText(error)};
    }
}

QString WriteLine(const PipeJson::Object& object) { return PipeJson::write(object); }

struct ClipElement {
    QString filename, filesize, type, folder, relativepath, lastWrite;

    bool worthPassingOn() const {
        bool sized = false;
        const qint64 size = filesize.trimmed().toLongLong(&sized);
        return (!filename.isEmpty() && sized && size > 0) || (type == QLatin1String("D") && !folder.isEmpty());
    }
};

ClipElement ReadClipElement(const PipeJsonReader& request, std::size_t index) {
    const std::string path = "$.files[" + std::to_string(index) + "].";
    auto value = [&](const char* key) { return request.textOr(path + key); };
    return {.filename = value("filename"),
            .filesize = value("filesize"),
            .type = value("type"),
            .folder = value("folder"),
            .relativepath = value("relativepath"),
            .lastWrite = value("lastWrite")};
}

PipeJson::Object ClipElementObject(const ClipElement& element, const QString& peer, const QString& device,
                                   const ViewerSenderFacts& facts) {
    PipeJson::Object object = PipeJson::Object::object();
    // As the transfer of that file computes it: from the whole path the file-transfer viewer asks for.
    const QString idfile = MakeTransferFileId(ClipboardEntryWirePath(element.folder, element.relativepath, element.filename),
                                              peer, facts.idRemote, QString(), device);
    if (!idfile.isEmpty())
        PipeJson::setText(object, "idfile", idfile);
    if (!element.folder.isEmpty())
        PipeJson::setText(object, "folder", element.folder);
    if (!element.relativepath.isEmpty())
        PipeJson::setText(object, "relativepath", element.relativepath);
    PipeJson::setText(object, "filename", element.filename);
    PipeJson::setText(object, "filesize", element.filesize);
    PipeJson::setText(object, "type", element.type);
    PipeJson::setText(object, "lastWRite", element.lastWrite);
    return object;
}

}  // namespace

BuiltViewerText CreateSuccessFrame(const ViewerSenderFacts& facts, const QString& to, const QString& type,
                                   const QString& sdp) {
    const PayloadText payload = WritePayload([&] { return ordered_json{{"type", Utf8(type)}, {"sdp", Utf8(sdp)}}; });
    return WriteFrame(SignallingHead(facts, to, type), payload);
}

BuiltViewerText CandidateFrame(const ViewerSenderFacts& facts, const QString& to, const QString& label,
                               const QString& id, const QString& candidate) {
    const PayloadText payload = WritePayload([&] {
        bool whole = false;
        const qint64 number = label.toLongLong(&whole);
        if (!whole)
            throw std::invalid_argument("label is not a whole number: " + Utf8(label.left(40)));
        return ordered_json{{"label", number}, {"id", Utf8(id)}, {"candidate", Utf8(candidate)}};
    });
    return WriteFrame(SignallingHead(facts, to, QStringLiteral("candidate")), payload);
}

QString ActDoneReply() { return WriteLine(PipeJson::command(QStringLiteral("ACTDONE"))); }

QString NoteDoneReply(bool success) {
    PipeJson::Object reply = PipeJson::command(QStringLiteral("ACTDONE"));
    PipeJson::setFlag(reply, "note_success", success);
    return WriteLine(reply);
}

QString ThumbnailDoneReply() {
    PipeJson::Object reply = PipeJson::command(QStringLiteral("ACTDONE"));
    PipeJson::setText(reply, "OP", QStringLiteral("UPDSST"));
    return WriteLine(reply);
}

QString ControlConnectReply(const ControlledHost& host, bool isOnBook) {
    PipeJson::Object reply = PipeJson::command(QStringLiteral("CONTOHOST"));
    PipeJson::setText(reply, "computer_descr", host.computer_descr);
    PipeJson::setText(reply, "computer_name", host.computer_name);
    PipeJson::setText(reply, "country", host.country);
    PipeJson::setText(reply, "ipaddress_lan", host.ipaddress_lan);
    PipeJson::setText(reply, "ipaddress_public", host.ipaddress_public);
    PipeJson::setText(reply, "language", host.language);
    PipeJson::setText(reply, "organization_name", host.organization_name);
    PipeJson::setText(reply, "os_version_number", host.os_version_number);
    PipeJson::setText(reply, "os_version_full", host.os_version_full);
    PipeJson::setText(reply, "username", host.username);
    PipeJson::setText(reply, "version_remote", host.version_remote);
    PipeJson::setText(reply, "screen_height", host.screen_height);
    PipeJson::setText(reply, "screen_width", host.screen_width);
    PipeJson::setFlag(reply, "ServiceInstalled", host.serviceInstalled);
    PipeJson::setText(reply, "device", host.device);
    PipeJson::setText(reply, "session_id", host.session_id);
    PipeJson::setText(reply, "pc_cpu", host.pc_cpu);
    PipeJson::setNumber(reply, "pc_ram", host.pc_ram);
    PipeJson::setFlag(reply, "NotAllowAddAddressbook", host.notallowaddaddressbook == QLatin1String("1"));
    PipeJson::setFlag(reply, "isOnBook", isOnBook);
    PipeJson::setNumber(reply, "active_monitor", host.active_monitor);
    PipeJson::setNumber(reply, "num_monitor", host.num_monitor);
    PipeJson::setText(reply, "mac_address", host.mac_address);
    PipeJson::setText(reply, "guid_host", host.guid_host);
    return WriteLine(reply);
}

std::optional<QList<QPair<QString, QString>>> ReadAddressBookGroups(const QString& answer) {
    const PipeJsonReader reader(answer);
    if (!reader.isObject())
        return std::nullopt;
    QList<QPair<QString, QString>> groups;
    const PipeJson::Object* list = reader.find("$.groups");
    if (!list || !list->is_array())
        return groups;
    for (const PipeJson::Object& element : *list) {
        if (!element.is_object() || !element.contains("id_group") || !element.contains("name_group"))
            continue;
        groups.append({PipeJsonReader::valueText(element["id_group"]), PipeJsonReader::valueText(element["name_group"])});
    }
    return groups;
}

QString GroupsReply(const QList<QPair<QString, QString>>& groups) {
    PipeJson::Object reply = PipeJson::command(QStringLiteral("GRPADB"));
    PipeJson::Object list = PipeJson::Object::array();
    for (const auto& [id, name] : groups) {
        PipeJson::Object group = PipeJson::Object::object();
        PipeJson::setText(group, "id_group", id);
        PipeJson::setText(group, "name_group", name);
        list.push_back(std::move(group));
    }
    reply["groups"] = std::move(list);
    return WriteLine(reply);
}

BuiltViewerText ClipFilesMessage(const PipeJsonReader& request, const ViewerSenderFacts& facts) {
    const PipeJson::Object* files = request.find("$.files");
    if (!files || !files->is_array() || files->empty())
        return {.error = QStringLiteral("no files")};
    const QString peer = request.textOr("$.peer");
    const QString device = request.textOr("$.device");
    try {
        PipeJson::Object message = PipeJson::command(QStringLiteral("PREPARECLIPFILE"));
        PipeJson::setText(message, "utilspath", facts.clipboardUtilsPath);
        PipeJson::setText(message, "peer", peer);
        PipeJson::Object list = PipeJson::Object::array();
        for (std::size_t index = 0; index < files->size(); ++index) {
            const ClipElement element = ReadClipElement(request, index);
            if (element.worthPassingOn())
                list.push_back(ClipElementObject(element, peer, device, facts));
        }
        message["files"] = std::move(list);
        const QString text = WriteLine(message);
        if (text.isEmpty())
            return {.error = QStringLiteral("message not written")};
        return {.text = text};
    } catch (const std::exception& error) {
        return {.error = ErrorText(error)};
    }
}
