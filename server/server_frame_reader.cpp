#include "server/server_frame_reader.h"

#include "foundation/date_time_utils.h"
#include "foundation/outside_json_reader.h"
#include "server/signalling_frame_writers.h"

namespace {

using nlohmann::ordered_json;

QString MemberText(const ordered_json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return {};
    return FrameUtf8Text(found->get_ref<const std::string&>());
}

int32_t NumberOrZero(const QString& text) {
    bool ok = false;
    const int32_t value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// The elements of an array member that are objects; nothing when the member is no array.
std::vector<const ordered_json*> ObjectElements(const ordered_json& object, const char* key) {
    std::vector<const ordered_json*> elements;
    const auto found = object.find(key);
    if (found == object.end() || !found->is_array())
        return elements;
    for (const ordered_json& element : *found)
        if (element.is_object())
            elements.push_back(&element);
    return elements;
}

CT_IceServer ReadIceServer(const ordered_json& element) {
    CT_IceServer server;
    server.id = MemberText(element, "id");
    server.URL = MemberText(element, "url");
    server.TType = MemberText(element, "tipo");
    server.port = NumberOrZero(MemberText(element, "port"));
    server.username = MemberText(element, "username");
    server.password = MemberText(element, "password");
    server.Trasport = MemberText(element, "transport");
    return server;
}

CT_ProgramVersionInfo ReadVersion(const ordered_json& element) {
    CT_ProgramVersionInfo version;
    version.Link = MemberText(element, "link");
    version.Major = NumberOrZero(MemberText(element, "major"));
    version.Minor = NumberOrZero(MemberText(element, "minor"));
    version.Release = NumberOrZero(MemberText(element, "release"));
    version.Build = NumberOrZero(MemberText(element, "build"));
    version.Priority = NumberOrZero(MemberText(element, "priority"));
    version.IsBeta = MemberText(element, "is_beta") == QLatin1String("1");
    version.Date = ISODateToDateTime(MemberText(element, "date_of_release"));
    return version;
}

}  // namespace

QString ServerFrame::text(const char* key) const { return MemberText(object, key); }

std::optional<ServerFrame> ReadServerFrame(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    OutsideJsonRead read = ReadOutsideJson(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    if (!read.value || !read.value->is_object())
        return std::nullopt;
    return ServerFrame{std::move(*read.value)};
}

SignallingOperatorAnswer ReadOperatorAnswer(const ServerFrame& frame) {
    SignallingOperatorAnswer answer;
    answer.accessToken = frame.text("access_token");
    const QString expiresIn = frame.text("expires_in");
    answer.expiresInGiven = !expiresIn.isEmpty();
    answer.expiresIn = NumberOrZero(expiresIn);
    answer.roles = frame.text("roles");
    answer.idUser = frame.text("id_user");
    answer.idMasterAccount = frame.text("id_master_account");
    answer.maUsername = frame.text("ma_username");
    answer.firstname = frame.text("firstname");
    answer.lastname = frame.text("lastname");
    answer.username = frame.text("username");
    return answer;
}

SignallingLoginAnswer ReadSignallingLoginAnswer(const ServerFrame& frame) {
    SignallingLoginAnswer answer;
    answer.authorized = frame.text("result") == QLatin1String("authorized");
    answer.idRemote = frame.text("id_remote");
    answer.guidRemote = frame.text("guid_remote");
    if (frame.has("your_ip"))
        answer.yourIp = frame.text("your_ip");
    answer.operatorAnswer = ReadOperatorAnswer(frame);
    for (const ordered_json* book : ObjectElements(frame.object, "addressbooks"))
        if (book->contains("company") && book->contains("id"))
            answer.addressBooks.append({MemberText(*book, "company"), MemberText(*book, "id"), MemberText(*book, "ma_username")});
    answer.iceServersGiven = frame.has("iceservers");
    for (const ordered_json* server : ObjectElements(frame.object, "iceservers"))
        answer.iceServers.append(ReadIceServer(*server));
    for (const ordered_json* version : ObjectElements(frame.object, "info_version"))
        answer.latestVersion = ReadVersion(*version);
    return answer;
}
