#include "tools/localservice/where_is_host.h"

#include "tools/localservice/web_answers.h"

namespace {

bool InBookOfCaller(LocalServiceState& state, const ComputerRecord& host, const ComputerRecord* caller) {
    if (!caller)
        return false;
    const ServiceAccount* account = OperatorOf(state, *caller);
    const QString owner = account ? BookOwner(*account) : QString();
    if (!owner.isEmpty() && state.addressBook.contains(owner, host.id))
        return true;
    return std::any_of(host.books.begin(), host.books.end(), [&](const AddressBookMembership& book) {
        return book.id == caller->id || (!owner.isEmpty() && book.id == owner);
    });
}

HttpAnswer SecondFactorRefusal(const char* code, const ComputerRecord& host) {
    return JsonAnswer({{"err", code},
                       {"id", Utf8(host.guid)},
                       {"id_remote", Utf8(host.id)},
                       {"device", "PC"},
                       {"version_remote", Utf8(host.versionRemote)}});
}

}  // namespace

HttpAnswer AnswerWhereIsHost(LocalServiceState& state, const ServiceRequest& request) {
    const auto members = BodyMembers(request, {"id_remote", "password_remote", "id_computer", "hashed_password"});
    if (!members)
        return BadRequest();
    const QString& hostId = (*members)[0];
    const QString& password = (*members)[1];
    const QString& callerGuid = (*members)[2];
    const QString& hashed = (*members)[3];
    const ComputerRecord* host = state.computers.find(hostId);
    if (!host || !HostPasswordMatches(*host, password, hashed == QStringLiteral("1")))
        return JsonAnswer({{"err", "HNOTF"}});
    if (state.hostSecondFactor.required(host->id)) {
        const QString token = BodyMembers(request, {"token"}).value_or(std::vector<QString>{QString()}).front();
        switch (state.hostSecondFactor.spendToken(host->id, token)) {
        case HostSecondFactor::TokenCheck::Missing: return SecondFactorRefusal("MFA_REQUIRED", *host);
        case HostSecondFactor::TokenCheck::Invalid: return SecondFactorRefusal("MFA_INVALID", *host);
        case HostSecondFactor::TokenCheck::Valid: break;
        }
    }

    const ComputerRecord* caller = state.computers.findByGuid(callerGuid);
    const bool callerOnline = caller && caller->connection != 0;
    if (callerOnline)
        state.grants.grant(caller->id, host->id);
    return JsonAnswer({{"id", Utf8(host->guid)},
                       {"id_remote", Utf8(host->id)},
                       {"device", "PC"},
                       {"is_onbook", InBookOfCaller(state, *host, callerOnline ? caller : nullptr) ? "0" : "1"},
                       {"version_remote", Utf8(host->versionRemote)}});
}
