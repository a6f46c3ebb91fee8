#pragma once
// What the signalling server and the web API share: the known computers, the grants, the
// accounts and the answers a test has bent. Owned by the service core, confined to the service
// thread.

#include "tools/localservice/account_book.h"
#include "tools/localservice/account_routes.h"
#include "tools/localservice/computer_registry.h"
#include "tools/localservice/grant_table.h"
#include "tools/localservice/service_options.h"

#include <map>

struct ServiceState {
    explicit ServiceState(const LocalServiceOptions& options)
        : options(options), computers(options.stateFilePath), grants(options.grantIdleLifetime),
          accounts(options.accounts) {}

    LocalServiceOptions options;
    ComputerRegistry computers;
    GrantTable grants;
    AccountBook accounts;
    AccountSwitches accountSwitches;
    LoginBehaviour loginBehaviour;
    // "your_ip" a test chose per identifier, applied at each login of that identifier.
    std::map<QString, QString> yourIpOverrides;
};

// Whether `given` opens `host`: its clear password, or with `hashed` the SHA-256 hexadecimal
// digest of it in either letter case. A computer that never told its password opens to none.
bool HostPasswordMatches(const ComputerRecord& host, const QString& given, bool hashed);
