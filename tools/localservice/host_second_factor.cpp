#include "tools/localservice/host_second_factor.h"

#include "tools/localservice/account_book.h"
#include "tools/localservice/expiring_table.h"
#include "tools/localservice/totp.h"

QString HostSecondFactor::secretOf(const QString& hostId) const {
    const auto found = FSecrets.find(hostId);
    return found == FSecrets.end() ? QString() : found->second;
}

HostSecondFactor::Enrolment HostSecondFactor::beginEnrolment(const QString& hostId) {
    MakeRoomInExpiringTable(FEnrolments, kMaxPending);
    const Enrolment enrolment{RandomHexToken(), NewTotpSecret()};
    FEnrolments[enrolment.cookie] = {{hostId, enrolment.secret}, Clock::now() + kEnrolmentLifetime};
    return enrolment;
}

bool HostSecondFactor::confirmEnrolment(const QString& cookie, const QString& code) {
    const auto found = FEnrolments.find(cookie);
    if (found == FEnrolments.end() || Clock::now() >= found->second.expiry ||
        !TotpCodeMatches(found->second.value.secret, code))
        return false;
    enable(found->second.value.hostId, found->second.value.secret);
    FEnrolments.erase(found);
    return true;
}

std::optional<QString> HostSecondFactor::issueToken(const QString& hostId, const QString& code) {
    if (!required(hostId) || !TotpCodeMatches(secretOf(hostId), code))
        return std::nullopt;
    MakeRoomInExpiringTable(FTokens, kMaxPending);
    const QString token = RandomHexToken();
    FTokens[token] = {hostId, Clock::now() + kTokenLifetime};
    return token;
}

HostSecondFactor::TokenCheck HostSecondFactor::spendToken(const QString& hostId, const QString& token) {
    if (token.isEmpty())
        return TokenCheck::Missing;
    const auto found = FTokens.find(token);
    if (found == FTokens.end() || found->second.value != hostId)
        return TokenCheck::Invalid;
    const bool live = Clock::now() < found->second.expiry;
    FTokens.erase(found);
    return live ? TokenCheck::Valid : TokenCheck::Invalid;
}

void HostSecondFactor::reset() {
    FSecrets.clear();
    FEnrolments.clear();
    FTokens.clear();
}
