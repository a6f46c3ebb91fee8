#include "tools/localservice/where_is_host.h"

#include "tools/localservice/bounded_json.h"

namespace {

HttpAnswer Json(const ordered_json& body) { return {.body = JsonText(body).toUtf8()}; }

bool InBookOf(const ComputerRecord& host, const QString& owner) {
    return std::any_of(host.books.begin(), host.books.end(),
                       [&](const AddressBookMembership& book) { return book.id == owner; });
}

}  // namespace

HttpAnswer AnswerWhereIsHost(ServiceState& state, const ServiceRequest& request) {
    const HttpAnswer notFound = Json({{"err", "HNOTF"}});
    const std::optional<ordered_json> body = ParseClientObject(request.body);
    if (!body)
        return notFound;
    const auto hostId = StringMember(*body, "id_remote", std::nullopt);
    const auto password = StringMember(*body, "password_remote", std::nullopt);
    const auto callerGuid = StringMember(*body, "id_computer");
    const auto hashed = StringMember(*body, "hashed_password");
    if (!hostId || !password || !callerGuid || !hashed)
        return notFound;
    const ComputerRecord* host = state.computers.find(*hostId);
    if (!host || !HostPasswordMatches(*host, *password, *hashed == QStringLiteral("1")))
        return notFound;

    const ComputerRecord* caller = state.computers.findByGuid(*callerGuid);
    const bool callerOnline = caller && caller->connection != 0;
    if (callerOnline)
        state.grants.grant(caller->id, host->id);
    return Json({{"id", host->guid.toStdString()},
                 {"id_remote", host->id.toStdString()},
                 {"device", "PC"},
                 {"is_onbook", callerOnline && InBookOf(*host, caller->id) ? "1" : "0"},
                 {"version_remote", host->versionRemote.toStdString()}});
}
