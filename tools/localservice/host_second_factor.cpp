#include "tools/localservice/host_second_factor.h"

#include "tools/localservice/account_book.h"
#include "tools/localservice/totp.h"

#include <algorithm>

QString HostSecondFactor::secretOf(const QString& hostId) const {
    const auto found = FSecrets.find(hostId);
    return found == FSecrets.end() ? QString() : found->second;
}

template <typename Value>
void HostSecondFactor::keepBounded(std::map<QString, Expiring<Value>>& table) {
    const auto now = Clock::now();
    std::erase_if(table, [now](const auto& entry) { return now >= entry.second.expiry; });
    while (table.size() >= kMaxPending) {
        const auto oldest = std::min_element(table.begin(), table.end(), [](const auto& left, const auto& right) {
            return left.second.expiry < right.second.expiry;
        });
        table.erase(oldest);
    }
}

HostSecondFactor::Enrolment HostSecondFactor::beginEnrolment(const QString& hostId) {
    keepBounded(FEnrolments);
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
    keepBounded(FTokens);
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
