// The bytes of an "SConf.ini" as an administrator, or anyone able to write beside the executable,
// may leave them. Whatever the bytes, the reading gives usable ports and relay servers numbered
// "0", "1", ... without a gap.

#include "foundation/server_config_file.h"

#include <cstdint>
#include <cstdlib>

namespace {

void RequirePort(int32_t port, int32_t minimum) {
    if (port < minimum || port > 65535)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const ServerConfigFile config = ServerConfig::parse(bytes, ServerEndpointSet{});
    RequirePort(config.endpoints.webSocketPort, 1);
    RequirePort(config.endpoints.restApiPort, 1);
    RequirePort(config.endpoints.restApiAuthPort, 1);
    qsizetype index = 0;
    for (auto entry = config.relayServers.cbegin(); entry != config.relayServers.cend(); ++entry, ++index) {
        RequirePort(entry.value().port, 0);
        if (!config.relayServers.contains(QString::number(index)))
            std::abort();
    }
    if (!config.listsRelayServers && !config.relayServers.isEmpty())
        std::abort();
    return 0;
}
