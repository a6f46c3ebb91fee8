#include "tools/localservice/signalling_answers.h"

#include "foundation/program_version.h"
#include "platform/clock.h"
#include "tools/localservice/bounded_json.h"
#include "tools/localservice/turn_credentials.h"
#include "tools/localservice/web_answers.h"

namespace {

ordered_json AddressBooks(const ComputerRecord& computer) {
    ordered_json books = ordered_json::array();
    for (const AddressBookMembership& book : computer.books)
        books.push_back({{"id", Utf8(book.id)}, {"company", Utf8(book.company)}, {"ma_username", Utf8(book.maUsername)}});
    return books;
}

ordered_json IceServers(const LocalServiceOptions& options, const ComputerRecord& computer) {
    ordered_json servers = ordered_json::array();
    if (const std::optional<RelayServer>& relay = options.relay) {
        const TurnCredentials credentials = MakeTurnCredentials(
            relay->secret, computer.id, Clock::currentDateTime().addSecs(relay->lifetime.count()));
        servers.push_back({{"id", "1"}, {"url", Utf8(relay->host)}, {"tipo", "turn"},
                           {"port", std::to_string(relay->port)}, {"username", Utf8(credentials.username)},
                           {"password", Utf8(credentials.password)}, {"transport", "udp"}});
        return servers;
    }
    for (const ServiceIceServer& server : options.iceServers)
        servers.push_back({{"id", Utf8(server.id)}, {"url", Utf8(server.url)}, {"tipo", Utf8(server.tipo)},
                           {"port", Utf8(server.port)}, {"username", Utf8(server.username)},
                           {"password", Utf8(server.password)}, {"transport", Utf8(server.transport)}});
    return servers;
}

ordered_json InfoVersion(const LoginBehaviour& behaviour) {
    return ordered_json::array({{{"link", ""},
                                 {"major", std::to_string(kVersionMajor)},
                                 {"minor", std::to_string(kVersionMinor)},
                                 {"release", std::to_string(kVersionRelease)},
                                 {"build", std::to_string(kVersionBuild)},
                                 {"priority", Utf8(behaviour.priority)},
                                 {"is_beta", "0"},
                                 {"date_of_release", "2026-01-01"}}});
}

ordered_json Notification(const char* type) { return {{"msg", "notification"}, {"type", type}}; }

}  // namespace

QString LoginRefusedFrame() {
    return JsonText({{"msg", "response"}, {"type", "login"}, {"result", "refused"}});
}

QString LoginAuthorizedFrame(const ComputerRecord& computer, const LocalServiceOptions& options,
                             const LoginBehaviour& behaviour, const ordered_json& operatorMembers) {
    ordered_json frame = {{"msg", "response"}, {"type", "login"}, {"result", "authorized"}};
    if (!behaviour.omitIdRemote) {
        frame["id_remote"] = Utf8(computer.id);
        frame["guid_remote"] = Utf8(computer.guid);
    }
    frame["your_ip"] = Utf8(computer.yourIp());
    frame.update(operatorMembers);
    frame["addressbooks"] = AddressBooks(computer);
    frame["iceservers"] = IceServers(options, computer);
    frame["info_version"] = InfoVersion(behaviour);
    return JsonText(frame);
}

QString UpdateLoginFrame(const ComputerRecord& computer, const ordered_json& operatorMembers) {
    ordered_json frame = {{"msg", "response"}, {"type", "updatelogin"}, {"your_ip", Utf8(computer.yourIp())}};
    frame.update(operatorMembers);
    frame.erase("email");  // the account answer carries every operator key but the e-mail
    return JsonText(frame);
}

QString AddToBookNotification(const QString& target, bool added) {
    ordered_json frame = Notification("addtobook");
    frame["id_remote"] = Utf8(target);
    frame["result"] = added ? "ok" : "ko";
    frame["error"] = added ? "" : "HNOTF";
    return JsonText(frame);
}

QString HostInBookNotification(const QString& book) {
    ordered_json frame = Notification("hostinbook");
    frame["from"] = Utf8(book);
    frame["id_master_account"] = Utf8(book);
    return JsonText(frame);
}

QString RemovedFromBookNotification(const QString& book) {
    ordered_json frame = Notification("remfrombook");
    frame["from"] = Utf8(book);
    return JsonText(frame);
}
