#pragma once
// The pipe bridge's answers to the main program's enquiries and its process-id section.

#include "platform/shared_memory_section.h"

#include <QProcessEnvironment>
#include <QString>
#include <cstdint>
#include <memory>

inline constexpr char kDropFolderVariable[] = "ZR_COMPANION_DROP_FOLDER";

namespace PipeBridgeAnswers {

// {"command":"COMMANDLINE","cmdln":...}
QString commandLine(const QString& joinedArguments);
// {"command":"PROXYINFO","found":"1","proxy_host":...,"proxy_port":...} from the first proxy
// variable that names a host (https_proxy, http_proxy, all_proxy, either case), else "found":"0".
QString proxyInfo(const QProcessEnvironment& environment);
// {"command":"PROXYINFO","found":"1","proxy_host":host,"proxy_port":port}.
QString proxyFound(const QString& host, int port);
// {"command":"PROXYINFO","found":"0"}.
QString noProxy();
// {"command":"REQMOTCB","peer":peer,"droppath":...}: the folder ZR_COMPANION_DROP_FOLDER names
// (also when empty), else the user's desktop folder.
QString dropTarget(const QString& peer, const QProcessEnvironment& environment);
// {"command":"REQMOTCB","peer":peer,"droppath":folder}.
QString dropPath(const QString& peer, const QString& folder);

}  // namespace PipeBridgeAnswers

// Publishes the bridge's process id as 4 little-endian bytes in the section the main program reads
// ("Local\RemotePipeBridgePid-<uid>": one a session user) and removes the section when it goes.
class BridgePidSection {
public:
    static QString sectionName(uint32_t uid);

    BridgePidSection(uint32_t uid, uint32_t pid);
    ~BridgePidSection();
    BridgePidSection(const BridgePidSection&) = delete;
    BridgePidSection& operator=(const BridgePidSection&) = delete;

    bool published() const { return FSection != nullptr; }

private:
    QString FName;
    std::unique_ptr<SharedMemorySection> FSection;
};
