#include "tools/localservice/host_operation_routes.h"

#include "tools/localservice/account_routes.h"
#include "tools/localservice/state_operation.h"
#include "tools/localservice/web_answers.h"

namespace {

std::string Described(const ComputerRecord& computer, const char* member) {
    return Utf8(StringMember(computer.description, member).value_or(QString()));
}

HttpAnswer AnswerWhois(LocalServiceState& state, const ServiceRequest& request) {
    const auto members = BodyMembers(request, {"id_remote"});
    if (!members)
        return BadRequest();
    const ComputerRecord* computer = state.computers.find((*members)[0]);
    if (!computer)
        return NoMembers();
    ordered_json answer = ordered_json::object();
    for (const char* member : {"computer_descr", "computer_name", "country", "ipaddress_lan"})
        answer[member] = Described(*computer, member);
    answer["ipaddress_public"] = Utf8(computer->yourIp());
    for (const char* member : {"language", "username", "screen_height", "screen_width", "device", "organization_name"})
        answer[member] = Described(*computer, member);
    return JsonAnswer(answer);
}

const char* const kControlConnectMembers[] = {
    "id_remote", "password_remote", "gateway_id", "target_host_id", "version_remote", "country", "language",
    "ipaddress_lan", "os_version_number", "os_version_full", "computer_name", "computer_descr", "organization_name",
    "device", "device_guid", "remote_guid", "master_account_id", "username", "id_user"};

// The host as the controller is told: the "pcsett_" members stay null until an administrator
// named the computer, and the plain members carry what the host's login described.
HttpAnswer AnswerControlConnect(LocalServiceState& state, const ServiceRequest& request) {
    const std::optional<ordered_json> body = BodyWith(request, kControlConnectMembers);
    if (!body)
        return BadRequest();
    const ComputerRecord* host = state.computers.find(*StringMember(*body, "target_host_id"));
    if (!host)
        return NotFound();
    const QString session = state.records.openSession(*StringMember(*body, "id_remote"), host->id);
    if (session.isEmpty())
        return NotStored();
    ordered_json answer = {{"pcsett_description", nullptr}, {"pcsett_name", nullptr}, {"pcsett_orgname", nullptr}};
    for (const char* member : {"computer_descr", "computer_name", "organization_name", "country", "ipaddress_lan"})
        answer[member] = Described(*host, member);
    answer["ipaddress_public"] = Utf8(host->yourIp());
    for (const char* member : {"language", "os_version_full", "username"})
        answer[member] = Described(*host, member);
    answer["version_remote"] = Utf8(host->versionRemote);
    for (const char* member : {"screen_height", "screen_width", "service", "device"})
        answer[member] = Described(*host, member);
    answer["idsession"] = Utf8(session);
    answer["os_version_number"] = Described(*host, "os_version_number");
    answer["cpu"] = Described(*host, "pc_cpu");
    answer["ram"] = Described(*host, "pc_ram");
    for (const char* member : {"num_monitor", "notallowaddaddressbook", "allowonlyviewing", "active_monitor"})
        answer[member] = Described(*host, member);
    answer["id_host"] = Utf8(host->guid);
    const std::optional<QString> macs = StringMember(host->description, "mac_address", std::nullopt);
    answer["mac_address"] = macs ? ordered_json(Utf8(*macs)) : ordered_json(nullptr);
    return JsonAnswer(answer);
}

HttpAnswer AnswerControlDisconnect(LocalServiceState& state, const ServiceRequest& request) {
    const auto members =
        BodyMembers(request, {"id_remote", "guid_remote", "target_host_id", "effective_time", "session_id"});
    if (!members)
        return BadRequest();
    const ConnectionSession* session = state.records.session((*members)[4]);
    if (!session || !session->open || session->target != (*members)[2])
        return NoMembers();
    if (!state.records.closeSession((*members)[4]))
        return NotStored();
    return JsonAnswer({{"result", "ok"}, {"session_id", Utf8((*members)[4])}});
}

HttpAnswer AnswerNote(LocalServiceState& state, const ServiceRequest& request) {
    const ServiceAccount* account = BearerAccount(state.accounts, request);
    if (!account)
        return Unauthorized();
    const auto members = BodyMembers(request, {"id_session", "note", "hide_customer"});
    if (!members)
        return BadRequest();
    if (!state.records.session((*members)[0]))
        return NoMembers();
    const QString id = state.records.addNote(
        {(*members)[0], (*members)[1], account->username, (*members)[2] == QStringLiteral("1")});
    if (id.isEmpty())
        return NotStored();
    return JsonAnswer({{"result", "ok"}, {"id_note", Utf8(id)}});
}

const char* const kStatsMembers[] = {
    "id_remote_host", "guid_remote_host", "candidate_type_host", "candidate_protocol_host", "candidate_ip_host",
    "ip_wan_host", "id_remote_control", "guid_remote_control", "candidate_type_control", "candidate_ip_control",
    "candidate_protocol_control", "ip_wan_control", "id_user"};

HttpAnswer AnswerStats(LocalServiceState& state, const ServiceRequest& request) {
    const std::optional<ordered_json> body = BodyWith(request, kStatsMembers);
    if (!body)
        return BadRequest();
    const QString id = state.records.addStats(*body);
    return id.isEmpty() ? NotStored() : JsonAnswer({{"id", Utf8(id)}});
}

HttpAnswer AnswerEndStats(LocalServiceState& state, const ServiceRequest& request) {
    const QString id = request.path.section(QLatin1Char('/'), -1);
    if (!state.records.stats(id))
        return NotFound();
    return state.records.endStats(id) ? JsonAnswer({{"result", "ok"}}) : NotStored();
}

HttpAnswer AnswerIsOnline(LocalServiceState& state, const ServiceRequest& request) {
    if (!BearerAccount(state.accounts, request))
        return Unauthorized();
    const QStringList ids = QueryValue(request, QStringLiteral("id_list")).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    if (ids.size() > kMaxOnlineQueryIds)
        return BadRequest();
    ordered_json answer = ordered_json::object();
    for (const QString& id : ids) {
        const ComputerRecord* computer = state.computers.find(id);
        answer[Utf8(id)] = computer && computer->connection != 0 ? "true" : "false";
    }
    return JsonAnswer(answer);
}

HttpAnswer AnswerPublicAddress(LocalServiceState& state, const ServiceRequest& request) {
    if (!BearerAccount(state.accounts, request))
        return Unauthorized();
    const QString address = request.path.section(QLatin1Char('/'), -1);
    ordered_json hosts = ordered_json::array();
    for (const ComputerRecord& computer : state.computers.all())
        if (computer.yourIp() == address)
            hosts.push_back({{"id_remote", Utf8(computer.id)},
                             {"mac_address", Described(computer, "mac_address")},
                             {"ipaddress_lan", Described(computer, "ipaddress_lan")}});
    return JsonAnswer({{"hosts", hosts}});
}

}  // namespace

void AddHostOperationRoutes(HttpRouteTable& routes, LocalServiceState& state) {
    const QString post = QStringLiteral("POST"), put = QStringLiteral("PUT"), get = QStringLiteral("GET");
    AddStateOperation(routes, state, post, QStringLiteral("/api/whois"), &AnswerWhois);
    AddStateOperation(routes, state, post, QStringLiteral("/api/computers/controlconnecthost"), &AnswerControlConnect);
    AddStateOperation(routes, state, post, QStringLiteral("/api/controldisconnecthost"), &AnswerControlDisconnect);
    AddStateOperation(routes, state, post, QStringLiteral("/rest/api/notes"), &AnswerNote);
    AddStateOperation(routes, state, post, QStringLiteral("/rest/api/connectionstats"), &AnswerStats);
    AddStateOperation(routes, state, put, QStringLiteral("/rest/api/connectionstats/"), &AnswerEndStats, PathMatch::Prefix);
    AddStateOperation(routes, state, put, QStringLiteral("/rest/api/computers/isonline"), &AnswerIsOnline);
    AddStateOperation(routes, state, get, QStringLiteral("/rest/api/computers/pubip/"), &AnswerPublicAddress,
                      PathMatch::Prefix);
}
