#include "tools/localservice/service_state.h"

#include "foundation/text_digests.h"

bool HostPasswordMatches(const ComputerRecord& host, const QString& given, bool hashed) {
    if (host.password.isEmpty())
        return false;
    if (!hashed)
        return given == host.password;
    return given.compare(GetSHA256Hex(host.password), Qt::CaseInsensitive) == 0;
}

const ServiceAccount* OperatorOf(ServiceState& state, const ComputerRecord& computer) {
    return computer.operatorAccount.isEmpty() ? nullptr : state.accounts.find(computer.operatorAccount);
}
