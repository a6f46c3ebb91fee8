// The regional endpoint lookup of network_functions.h.

#include "server/network_functions.h"
#include "server/regional_server_table.h"

#include "foundation/global_vars.h"
#include "foundation/program_log.h"

#include <optional>

namespace {

QString endpointOfRole(const RegionalEndpoints& endpoints, const QString& role) {
    if (role == QStringLiteral("SOCKET"))
        return endpoints.socketHost;
    if (role == QStringLiteral("COTURN"))
        return endpoints.turnHost;
    return endpoints.apiUrl;
}

bool isKnownRole(const QString& role) {
    return role == QStringLiteral("SOCKET") || role == QStringLiteral("API") || role == QStringLiteral("AUTH") ||
           role == QStringLiteral("COTURN");
}

std::optional<EndpointSet> setOfCountry(const QString& country) {
    const QString wanted = country.toLower();
    for (const RegionalServerRow& row : RegionalServerRows())
        if (QString::fromUtf16(row.country).toLower() == wanted)
            return row.set;
    return std::nullopt;
}

}  // namespace

QString NF_GetServerAddressFromTableCode(const QString& role) {
    const DeploymentEndpoints deployment = Deployment::endpoints();
    QString result = endpointOfRole(EndpointsOfSet(EndpointSet::Europe, deployment), role);
    const QString country = NF_GetLocaleInfo(kLocaleEnglishCountryName);
    if (!country.isEmpty()) {
        // Every later unforced line of the process is written from here on.
        GV_DebugMode = true;
        const std::optional<EndpointSet> set = setOfCountry(country);
        if (set && isKnownRole(role))
            result = endpointOfRole(EndpointsOfSet(*set, deployment), role);
    }
    GF_WriteLog(QStringLiteral("[NF_GetServerAddressFromTableCode] - sResult Server: ") + result +
                    QStringLiteral(" for CountryName: ") + country,
                false);
    return result;
}

QString NF_GetServerAddress(const QString& role) { return NF_GetServerAddressFromTableCode(role); }
