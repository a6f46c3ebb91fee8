#include "tools/localservice/host_second_factor_routes.h"

#include "foundation/implementer_constants.h"
#include "foundation/text_digests.h"
#include "tools/localservice/state_operation.h"
#include "tools/localservice/web_answers.h"

namespace {

QString Latin1(std::string_view text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

// The computer `id` when `deviceGuid` is the device GUID its latest login gave.
const ComputerRecord* ComputerWithDevice(LocalServiceState& state, const QString& id, const QString& deviceGuid) {
    const ComputerRecord* computer = state.computers.find(id);
    if (!computer || deviceGuid.isEmpty() || StringMember(computer->description, "device_guid") != deviceGuid)
        return nullptr;
    return computer;
}

HttpAnswer Done() { return JsonAnswer({{"result", "ok"}}); }

HttpAnswer AnswerEnrolment(LocalServiceState& state, const ServiceRequest& request) {
    const auto members = BodyMembers(request, {"id_pc", "id_remote"});
    if (!members)
        return BadRequest();
    const ComputerRecord* computer = ComputerWithDevice(state, (*members)[1], (*members)[0]);
    if (!computer)
        return NoMembers();
    const HostSecondFactor::Enrolment enrolment = state.hostSecondFactor.beginEnrolment(computer->id);
    HttpAnswer answer = JsonAnswer({{"auth_uri", Utf8(EnrolmentUri(computer->id, enrolment.secret))}});
    answer.headers.append({"Set-Cookie", QByteArray(kEnrolmentCookie) + '=' + enrolment.cookie.toLatin1() +
                                             "; Path=/; Secure; HttpOnly"});
    return answer;
}

HttpAnswer AnswerEnable(LocalServiceState& state, const ServiceRequest& request) {
    const auto members = BodyMembers(request, {"validation_totp"});
    if (!members)
        return BadRequest();
    const QString cookie = CookieValue(request, kEnrolmentCookie);
    return state.hostSecondFactor.confirmEnrolment(cookie, (*members)[0]) ? Done() : NoMembers();
}

HttpAnswer AnswerDisable(LocalServiceState& state, const ServiceRequest& request) {
    const auto members = BodyMembers(request, {"id_pc", "id_remote", "crc"});
    if (!members)
        return BadRequest();
    const auto& [deviceGuid, id, check] = std::tie((*members)[0], (*members)[1], (*members)[2]);
    const ComputerRecord* computer = ComputerWithDevice(state, id, deviceGuid);
    if (!computer || check.compare(TwoFactorDisableCheck(deviceGuid, id), Qt::CaseInsensitive) != 0)
        return NoMembers();
    return state.hostSecondFactor.disable(computer->id) ? Done() : NotStored();
}

// "id_pc" is the host's remote GUID as where-is-host gave it in "id".
HttpAnswer AnswerCheck(LocalServiceState& state, const ServiceRequest& request) {
    const auto members = BodyMembers(request, {"id_pc", "id_remote", "validation_totp"});
    if (!members)
        return BadRequest();
    const ComputerRecord* host = state.computers.find((*members)[1]);
    if (!host || host->guid != (*members)[0])
        return NoMembers();
    const std::optional<QString> token = state.hostSecondFactor.issueToken(host->id, (*members)[2]);
    return token ? JsonAnswer({{"token", Utf8(*token)}}) : NoMembers();
}

}  // namespace

QString EnrolmentUri(const QString& id, const QString& base32Secret) {
    return QStringLiteral("otpauth://totp/Zandrex%20Remote:%1?secret=%2&issuer=Zandrex%20Remote").arg(id, base32Secret);
}

QString TwoFactorDisableCheck(const QString& deviceGuid, const QString& id) {
    return GetSHA256Hex(deviceGuid + Latin1(ImplementerConstants::kTwoFactorDisableSeparator) + id +
                        Latin1(ImplementerConstants::kTwoFactorDisableSalt))
        .toLower();
}

void AddHostSecondFactorRoutes(HttpRouteTable& routes, LocalServiceState& state) {
    const QString post = QStringLiteral("POST"), base = QStringLiteral("/rest/api/computers/auth/mfa");
    AddStateOperation(routes, state, post, base, &AnswerEnrolment);
    AddStateOperation(routes, state, post, base + QStringLiteral("/enable"), &AnswerEnable);
    AddStateOperation(routes, state, post, base + QStringLiteral("/disable"), &AnswerDisable);
    AddStateOperation(routes, state, post, base + QStringLiteral("/check"), &AnswerCheck);
}
