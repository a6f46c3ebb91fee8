#include "tools/localservice/host_second_factor.h"

#include "tools/localservice/account_book.h"
#include "tools/localservice/expiring_table.h"
#include "tools/localservice/totp.h"

QString HostSecondFactor::secretOf(const QString& hostId) const {
    const auto found = FSecrets.find(hostId);
    return found == FSecrets.end() ? QString() : found->second;
}

void HostSecondFactor::keepIn(ServiceStore* store) {
    FStore = store;
    for (const auto& [hostId, secret] : FStore->records(store_kind::kHostSecret))
        FSecrets[hostId] = QString::fromUtf8(secret);
}

bool HostSecondFactor::enable(const QString& hostId, const QString& secret) {
    if (FStore && !FStore->put(store_kind::kHostSecret, {hostId, secret.toUtf8()}))
        return false;
    FSecrets[hostId] = secret;
    return true;
}

bool HostSecondFactor::disable(const QString& hostId) {
    if (FStore && !FStore->remove(store_kind::kHostSecret, hostId))
        return false;
    FSecrets.erase(hostId);
    return true;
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
    if (!enable(found->second.value.hostId, found->second.value.secret))
        return false;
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

bool HostSecondFactor::reset() {
    FEnrolments.clear();
    FTokens.clear();
    if (FStore && !FStore->replace(store_kind::kHostSecret, {}))
        return false;
    FSecrets.clear();
    return true;
}
