#include "tools/localservice/service_state.h"

#include "foundation/text_digests.h"

bool HostPasswordMatches(const ComputerRecord& host, const QString& given, bool hashed) {
    if (host.passwordDigest.isEmpty())
        return false;
    return (hashed ? given : GetSHA256Hex(given)).compare(host.passwordDigest, Qt::CaseInsensitive) == 0;
}

const ServiceAccount* OperatorOf(LocalServiceState& state, const ComputerRecord& computer) {
    return computer.operatorAccount.isEmpty() ? nullptr : state.accounts.find(computer.operatorAccount);
}
