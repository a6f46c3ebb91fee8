#pragma once
// The host names of the maker's servers that this build is deployed against: the web and relay
// hosts of the four regional endpoint sets, the global signalling host and the content web site.
// They sit beside implementer_constants.h because they are fixed per deployment, not per user;
// unlike those constants they may be replaced, so that tests point the program at the local
// service.

#include <QString>

struct DeploymentEndpoints {
    QString europeWebHost{};
    QString europeRelayHost{};
    QString northAmericaWebHost{};
    QString northAmericaRelayHost{};
    QString asiaPacificWebHost{};
    QString asiaPacificRelayHost{};
    QString latinAmericaRelayHost{};
    QString globalSignallingHost{};
    // Home page of the content web site whose reachability decides whether promotions are shown.
    QString contentSiteUrl{};
};

namespace Deployment {
// The built-in values of this deployment.
DeploymentEndpoints defaults();
// The values in force: the defaults unless a test replaced them. Any thread.
DeploymentEndpoints endpoints();
// The content site named by the servers' configuration file ("SConf.ini") in place of the built-in
// one. Any thread.
void setContentSiteUrl(const QString& url);
// Replaces the values in force for a test; restoreEndpoints() brings the defaults back. Any thread.
void setEndpointsForTests(const DeploymentEndpoints& endpoints);
void restoreEndpoints();
}  // namespace Deployment
