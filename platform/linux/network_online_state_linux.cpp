#include "platform/network_online_state.h"

#include <QFile>
#include <QList>
#include <atomic>

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace {

constexpr char kRouteTablePath[] = "/proc/net/route";
// The routing table is a few lines per interface; anything larger is not read whole.
constexpr qint64 kMaxRouteTableBytes = 1 << 20;
constexpr unsigned kRouteUp = 0x0001;  // RTF_UP

bool hasUpIpv4InterfaceBesidesLoopback() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool found = false;
    for (const ifaddrs* entry = list; entry && !found; entry = entry->ifa_next) {
        const bool up = (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING);
        const bool loopback = entry->ifa_flags & IFF_LOOPBACK;
        found = up && !loopback && entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET;
    }
    freeifaddrs(list);
    return found;
}

bool hasDefaultRoute() {
    QFile file(QString::fromLatin1(kRouteTablePath));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return routeTableHasDefaultRoute(file.read(kMaxRouteTableBytes));
}

class LinuxNetworkOnlineState final : public INetworkOnlineState {
public:
    bool isConnected() const override { return hasUpIpv4InterfaceBesidesLoopback() || hasDefaultRoute(); }
};

LinuxNetworkOnlineState linuxState;
std::atomic<INetworkOnlineState*> activeState{&linuxState};

}  // namespace

namespace NetworkOnlineState {
bool isConnected() { return activeState.load(std::memory_order_acquire)->isConnected(); }
void setOnlineState(INetworkOnlineState* state) {
    activeState.store(state ? state : &linuxState, std::memory_order_release);
}
}  // namespace NetworkOnlineState

bool routeTableHasDefaultRoute(const QByteArray& routeTable) {
    // Columns: Iface Destination Gateway Flags RefCnt Use Metric Mask ...; the first line is the
    // heading.
    const QList<QByteArray> lines = routeTable.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> columns = lines[i].simplified().split(' ');
        if (columns.size() < 8)
            continue;
        bool flagsOk = false;
        const unsigned flags = columns[3].toUInt(&flagsOk, 16);
        if (flagsOk && (flags & kRouteUp) && columns[1] == "00000000" && columns[7] == "00000000")
            return true;
    }
    return false;
}
