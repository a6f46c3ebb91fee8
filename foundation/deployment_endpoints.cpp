#include "foundation/deployment_endpoints.h"

#include "foundation/guarded_value.h"

namespace {

GuardedValue<DeploymentEndpoints>& current() {
    static GuardedValue<DeploymentEndpoints> endpoints(Deployment::defaults());
    return endpoints;
}

}  // namespace

namespace Deployment {

DeploymentEndpoints defaults() {
    return {
        .europeWebHost = QStringLiteral("eu.api.zandrexremote.com"),
        .europeRelayHost = QStringLiteral("eu.turn.zandrexremote.com"),
        .northAmericaWebHost = QStringLiteral("us.api.zandrexremote.com"),
        .northAmericaRelayHost = QStringLiteral("us.turn.zandrexremote.com"),
        .asiaPacificWebHost = QStringLiteral("ap.api.zandrexremote.com"),
        .asiaPacificRelayHost = QStringLiteral("ap.turn.zandrexremote.com"),
        .latinAmericaRelayHost = QStringLiteral("la.turn.zandrexremote.com"),
        .globalSignallingHost = QStringLiteral("api.zandrexremote.com"),
        .contentSiteUrl = QStringLiteral("https://www.zandrexremote.com/"),
    };
}

DeploymentEndpoints endpoints() { return current().get(); }
void setContentSiteUrl(const QString& url) {
    current().update([&url](DeploymentEndpoints& endpoints) { endpoints.contentSiteUrl = url; });
}
void setEndpointsForTests(const DeploymentEndpoints& endpoints) { current() = endpoints; }
void restoreEndpoints() { current() = defaults(); }

}  // namespace Deployment
