#pragma once
// What the signalling server and the web API share: the known computers, the grants, the
// accounts, the address books, the second factors of hosts, the connection records, the
// catalogue's lists, the answers a test has bent, the logins counted per address and the log of
// bad input. Owned by the service core, confined to the service thread.

#include "tools/localservice/account_book.h"
#include "tools/localservice/address_log.h"
#include "tools/localservice/address_rate_limit.h"
#include "tools/localservice/address_book.h"
#include "tools/localservice/computer_registry.h"
#include "tools/localservice/connection_records.h"
#include "tools/localservice/grant_table.h"
#include "tools/localservice/host_second_factor.h"
#include "tools/localservice/service_options.h"
#include "tools/localservice/web_api_switches.h"

#include <map>
#include <memory>

struct LocalServiceState {
    explicit LocalServiceState(const LocalServiceOptions& options)
        : options(options), computers(options.stateFilePath), grants(options.grantIdleLifetime),
          accounts(options.accounts), logins(options.limits.loginsPerAddressPerMinute) {}

    LocalServiceOptions options;
    // A deployed server's database, which the tables below keep their lasting state in; null
    // without a data folder. Before them, so that it outlives them.
    std::unique_ptr<ServiceStore> store;
    ComputerRegistry computers;
    GrantTable grants;
    AccountBook accounts;
    WebApiSwitches switches;
    AddressBookStore addressBook;
    HostSecondFactor hostSecondFactor;
    ConnectionRecords records;
    // "marketing_notifications" of the marketing list: objects of strings.
    ordered_json marketing = ordered_json::array();
    // The latest version the update check announces; empty: the service's own build.
    ordered_json latestVersion = ordered_json::object();
    LoginBehaviour loginBehaviour;
    // "your_ip" a test chose per identifier, applied at each login of that identifier.
    std::map<QString, QString> yourIpOverrides;
    // Logins counted per address, and the log of what addresses did wrong.
    AddressRateLimit logins;
    AddressLog log;
};

// Whether `given` opens `host`: its clear password, or with `hashed` the SHA-256 hexadecimal
// digest of it in either letter case. A computer that never told its password opens to none.
bool HostPasswordMatches(const ComputerRecord& host, const QString& given, bool hashed);

// The account a computer's latest login signed in as its operator; null when none.
const ServiceAccount* OperatorOf(LocalServiceState& state, const ComputerRecord& computer);
