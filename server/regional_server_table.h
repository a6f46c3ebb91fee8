#pragma once
// The built-in table of the regional server endpoints: 300 rows naming a country, territory or
// region as Windows reports it for a locale, each served by one of four endpoint sets. The host
// names of the sets are deployment values (foundation/deployment_endpoints.h).

#include "foundation/deployment_endpoints.h"

#include <QString>
#include <span>

enum class EndpointSet { Europe, NorthAmerica, AsiaPacific, LatinAmerica };

struct RegionalServerRow {
    const char16_t* country;
    EndpointSet set;
};

struct RegionalEndpoints {
    QString apiUrl{};      // "https://" + the web host
    QString socketHost{};  // the web host without scheme
    QString turnHost{};
};

// The rows in table order; a name listed twice is served by its first row.
std::span<const RegionalServerRow> RegionalServerRows();
// The endpoints of `set` under the deployment's host names.
RegionalEndpoints EndpointsOfSet(EndpointSet set, const DeploymentEndpoints& deployment);
