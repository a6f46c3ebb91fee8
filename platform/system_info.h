#pragma once
// Facts about the machine the program reports and derives values from: the operating system's
// name and kernel, the host name, memory, processor, and the network interfaces.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

struct NetworkInterfaceFacts {
    QString name;
    bool up = false;
    bool loopback = false;
    QStringList ipv4Addresses;   // dotted, in the order the system lists them
    QByteArray hardwareAddress;  // 6 bytes for Ethernet-like interfaces, else empty
};

struct SystemFacts {
    QString osName;         // os-release PRETTY_NAME, else NAME, else "Linux"
    QString kernelRelease;  // "6.1.0-18-amd64"
    QString hostName;
    uint64_t installedMemoryBytes = 0;
    uint64_t availableMemoryBytes = 0;
    QString processorName;
    int32_t processorCores = 0;     // physical cores
    int32_t logicalProcessors = 0;  // hardware threads
    QList<NetworkInterfaceFacts> interfaces;
};

class ISystemInfo {
public:
    virtual ~ISystemInfo() = default;
    // A fresh reading; a fact that cannot be read stays empty or 0 (LastError tells the first
    // failure). Any thread.
    virtual SystemFacts facts() const = 0;
    static std::unique_ptr<ISystemInfo> create();  // the Linux implementation
};

namespace SystemFactsText {

// The name an os-release file gives: PRETTY_NAME, else NAME, quotes removed; empty when neither.
QString osReleaseName(const QByteArray& osRelease);
// Installed (MemTotal) or available (MemAvailable) bytes from /proc/meminfo's text; 0 when absent.
uint64_t memInfoBytes(const QByteArray& memInfo, const QByteArray& key);
// The first "model name", the number of distinct (physical id, core id) pairs (the processor count
// when the file has none) and the number of processors, from /proc/cpuinfo's text.
void readCpuInfo(const QByteArray& cpuInfo, QString& name, int32_t& cores, int32_t& logical);

}  // namespace SystemFactsText
