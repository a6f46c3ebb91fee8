#include "tools/localservice/service_info_routes.h"

#include "foundation/program_version.h"
#include "foundation/xor_hex_scrambler.h"
#include "tools/localservice/account_routes.h"
#include "tools/localservice/marketing_list.h"
#include "tools/localservice/state_operation.h"
#include "tools/localservice/web_answers.h"

namespace {

HttpAnswer AnswerIceServers(LocalServiceState& state, const ServiceRequest&) {
    ordered_json servers = ordered_json::array();
    for (const ServiceIceServer& server : state.options.iceServers)
        servers.push_back({{"id", Utf8(server.id)}, {"url", Utf8(server.url)}, {"port", Utf8(server.port)},
                           {"tipo", Utf8(server.tipo)}, {"transport", Utf8(server.transport)},
                           {"username", Utf8(server.username)}, {"cr_password", Utf8(EncryptXorHex(server.password))}});
    return JsonAnswer({{"iceservers", servers}});
}

ordered_json OwnBuild() {
    const std::string major = std::to_string(kVersionMajor), minor = std::to_string(kVersionMinor);
    const std::string release = std::to_string(kVersionRelease), build = std::to_string(kVersionBuild);
    return {{"number", major + '.' + minor + '.' + release + '.' + build},
            {"priority", "0"}, {"link", ""}, {"major", major}, {"minor", minor}, {"release", release},
            {"build", build}, {"is_beta", "0"}, {"date_of_release", "2026-01-01"}};
}

HttpAnswer AnswerVersion(LocalServiceState& state, const ServiceRequest& request) {
    if (!BodyMembers(request, {"ver", "beta"}))
        return BadRequest();
    return JsonAnswer(state.latestVersion.empty() ? OwnBuild() : state.latestVersion);
}

HttpAnswer AnswerMarketing(LocalServiceState& state, const ServiceRequest&) {
    ordered_json messages = ordered_json::array();
    for (const ordered_json& message : state.marketing)
        messages.push_back(WithIntegers(message, kMarketingIntegerMembers, state.switches.numbersAsText));
    return JsonAnswer({{"marketing_notifications", messages}});
}

// A canned answer for a body that is a JSON object of strings.
RouteHandler Canned(ordered_json answer) {
    return [answer = std::move(answer)](const ServiceRequest& request, const AnswerSink& sink) {
        sink(BodyMembers(request, {}) ? JsonAnswer(answer) : BadRequest());
    };
}

HttpAnswer AnswerAccountMatch(LocalServiceState& state, const ServiceRequest& request) {
    const auto members = BodyMembers(request, {"username", "password"});
    if (!members)
        return BadRequest();
    return state.accounts.authenticate((*members)[0], (*members)[1]) ? JsonAnswer({{"result", "ok"}}) : NoMembers();
}

// The first relay server in the single form of the old operation.
HttpAnswer AnswerCoturn(LocalServiceState& state, const ServiceRequest&) {
    if (state.options.iceServers.empty())
        return NoMembers();
    const ServiceIceServer& server = state.options.iceServers.front();
    return JsonAnswer({{"host_ws_ip", "127.0.0.1"}, {"host_ws_port", "443"},
                       {"stun_ip", Utf8(server.url)}, {"stun_port", Utf8(server.port)},
                       {"stun_pwd", Utf8(server.password)}, {"stun_user", Utf8(server.username)},
                       {"turn_ip", Utf8(server.url)}, {"turn_port", Utf8(server.port)},
                       {"turn_pwd", Utf8(server.password)}, {"turn_user", Utf8(server.username)}});
}

}  // namespace

void AddServiceInfoRoutes(HttpRouteTable& routes, LocalServiceState& state) {
    const QString post = QStringLiteral("POST"), get = QStringLiteral("GET");
    AddStateOperation(routes, state, get, QStringLiteral("/rest/api/iceservers"), &AnswerIceServers);
    AddStateOperation(routes, state, post, QStringLiteral("/api/getversion"), &AnswerVersion);
    AddStateOperation(routes, state, get, QStringLiteral("/rest/api/messages/marketing"), &AnswerMarketing);
    AddStateOperation(routes, state, post, QStringLiteral("/api/computers/getcoturn"), &AnswerCoturn);
    AddStateOperation(routes, state, post, QStringLiteral("/api/clientaccounts/match/"), &AnswerAccountMatch);
    routes.add(post, QStringLiteral("/api/computers/first"), Canned({{"id_remote", "123456789"}}));
    routes.add(post, QStringLiteral("/api/computers/updatehost"),
               Canned({{"id_remote", "123456789"}, {"guid_remote", "00000000-0000-0000-0000-000000000000"}}));
    routes.add(post, QStringLiteral("/rest/api/errors"), Canned({{"result", "ok"}}));
}
