#include "platform/system_info.h"

#include "platform/last_error.h"

#include <QFile>
#include <QSet>
#include <cerrno>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netpacket/packet.h>
#include <arpa/inet.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace SystemFactsText {

QString osReleaseName(const QByteArray& osRelease) {
    QString pretty, name;
    for (const QByteArray& rawLine : osRelease.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        const int equals = line.indexOf('=');
        if (equals <= 0)
            continue;
        QByteArray value = line.mid(equals + 1);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        const QByteArray key = line.left(equals);
        if (key == "PRETTY_NAME")
            pretty = QString::fromUtf8(value);
        else if (key == "NAME")
            name = QString::fromUtf8(value);
    }
    return pretty.isEmpty() ? name : pretty;
}

uint64_t memInfoBytes(const QByteArray& memInfo, const QByteArray& key) {
    for (const QByteArray& line : memInfo.split('\n')) {
        if (!line.startsWith(key + ':'))
            continue;
        const QList<QByteArray> fields = line.mid(key.size() + 1).simplified().split(' ');
        const uint64_t amount = fields.value(0).toULongLong();
        return fields.value(1) == "kB" ? amount * 1024 : amount;
    }
    return 0;
}

void readCpuInfo(const QByteArray& cpuInfo, QString& name, int32_t& cores, int32_t& logical) {
    name.clear();
    logical = 0;
    QSet<QByteArray> physicalCores;
    QByteArray physicalId;
    for (const QByteArray& line : cpuInfo.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray key = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (key == "processor")
            ++logical;
        else if (key == "model name" && name.isEmpty())
            name = QString::fromUtf8(value);
        else if (key == "physical id")
            physicalId = value;
        else if (key == "core id")
            physicalCores.insert(physicalId + '/' + value);
    }
    cores = physicalCores.isEmpty() ? logical : static_cast<int32_t>(physicalCores.size());
}

}  // namespace SystemFactsText

namespace {

QByteArray readSmallFile(const char* path) {
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly)) {
        LastError::set(LastError::fromErrno(errno));
        return {};
    }
    return file.readAll();
}

NetworkInterfaceFacts& interfaceNamed(QList<NetworkInterfaceFacts>& list, const QString& name) {
    for (NetworkInterfaceFacts& entry : list)
        if (entry.name == name)
            return entry;
    NetworkInterfaceFacts entry;
    entry.name = name;
    list.append(entry);
    return list.last();
}

QList<NetworkInterfaceFacts> readInterfaces() {
    QList<NetworkInterfaceFacts> list;
    ifaddrs* addresses = nullptr;
    if (::getifaddrs(&addresses) != 0) {
        LastError::set(LastError::fromErrno(errno));
        return list;
    }
    for (const ifaddrs* entry = addresses; entry; entry = entry->ifa_next) {
        NetworkInterfaceFacts& facts = interfaceNamed(list, QString::fromLocal8Bit(entry->ifa_name));
        facts.up = (entry->ifa_flags & IFF_UP) != 0;
        facts.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        if (!entry->ifa_addr)
            continue;
        if (entry->ifa_addr->sa_family == AF_INET) {
            char text[INET_ADDRSTRLEN] = {};
            const auto* ip = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
            if (::inet_ntop(AF_INET, &ip->sin_addr, text, sizeof text))
                facts.ipv4Addresses.append(QString::fromLatin1(text));
        } else if (entry->ifa_addr->sa_family == AF_PACKET) {
            const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
            if (link->sll_halen == 6)
                facts.hardwareAddress = QByteArray(reinterpret_cast<const char*>(link->sll_addr), 6);
        }
    }
    ::freeifaddrs(addresses);
    return list;
}

class LinuxSystemInfo final : public ISystemInfo {
public:
    SystemFacts facts() const override {
        LastError::set(LastError::NoError);
        SystemFacts facts;
        facts.osName = SystemFactsText::osReleaseName(readSmallFile("/etc/os-release"));
        if (facts.osName.isEmpty())
            facts.osName = SystemFactsText::osReleaseName(readSmallFile("/usr/lib/os-release"));
        if (facts.osName.isEmpty())
            facts.osName = QStringLiteral("Linux");
        utsname names{};
        if (::uname(&names) == 0) {
            facts.kernelRelease = QString::fromLocal8Bit(names.release);
            facts.hostName = QString::fromLocal8Bit(names.nodename);
        }
        const QByteArray memInfo = readSmallFile("/proc/meminfo");
        facts.installedMemoryBytes = SystemFactsText::memInfoBytes(memInfo, "MemTotal");
        facts.availableMemoryBytes = SystemFactsText::memInfoBytes(memInfo, "MemAvailable");
        SystemFactsText::readCpuInfo(readSmallFile("/proc/cpuinfo"), facts.processorName, facts.processorCores,
                                     facts.logicalProcessors);
        facts.interfaces = readInterfaces();
        return facts;
    }
};

}  // namespace

std::unique_ptr<ISystemInfo> ISystemInfo::create() { return std::make_unique<LinuxSystemInfo>(); }
