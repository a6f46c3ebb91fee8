#include "foundation/system_information.h"

#include "platform/desktop_attachment.h"
#include "platform/desktop_session.h"
#include "platform/machine_identity.h"
#include "platform/mount_table.h"
#include "platform/process_info.h"

namespace {

SystemFacts readFacts() { return ISystemInfo::create()->facts(); }

std::unique_ptr<IDesktopSession> sessionDesktop() { return IDesktopSession::create(DesktopAttachment::ThreadDisplayName()); }

}  // namespace

QString VersionNameOf(const SystemFacts& Facts, bool WithBuild) {
    if (Facts.osName.isEmpty())
        return {};
    return WithBuild ? Facts.osName + QStringLiteral(" Build( ") + Facts.kernelRelease + QLatin1Char(')') : Facts.osName;
}

QString LocalIPv4AddressOf(const QList<NetworkInterfaceFacts>& Interfaces) {
    QString last, lastLoopback;
    for (const NetworkInterfaceFacts& entry : Interfaces) {
        if (!entry.up || entry.ipv4Addresses.isEmpty())
            continue;
        (entry.loopback ? lastLoopback : last) = entry.ipv4Addresses.last();
    }
    return last.isEmpty() ? lastLoopback : last;
}

QStringList MacAddressesOf(const QList<NetworkInterfaceFacts>& Interfaces) {
    QStringList addresses;
    for (const NetworkInterfaceFacts& entry : Interfaces) {
        if (entry.loopback || entry.hardwareAddress.size() != 6 || entry.hardwareAddress.count('\0') == 6)
            continue;
        const QString text = QString::fromLatin1(entry.hardwareAddress.toHex('-').toUpper());
        if (!addresses.contains(text))
            addresses.append(text);
    }
    return addresses;
}

QString GetWindowsVersionName(bool WithBuild) { return VersionNameOf(readFacts(), WithBuild); }

int32_t GetRealWindowsMajorVersion(bool, bool) { return 10; }

QString GetComputerNameFull() { return readFacts().hostName; }

QString GetMachineGuidFromRegistry() { return MachineIdentity::machineGuid(); }

QString GetLocalIPAddress() { return LocalIPv4AddressOf(readFacts().interfaces); }

uint64_t GetPhysicalMemoryBytes(bool Available) {
    const SystemFacts facts = readFacts();
    return Available ? facts.availableMemoryBytes : facts.installedMemoryBytes;
}

int32_t GetIdleSeconds() {
    const int64_t idle = sessionDesktop()->idleMilliseconds();
    return idle < 0 ? 0 : static_cast<int32_t>(idle / 1000);
}

QString GetProcessUserName() { return IProcessInfo::create()->processUserName(); }

bool ForceForegroundWindow(uint64_t Window) { return sessionDesktop()->bringToForeground(Window); }

QStringList GetLocalMacAddresses() { return MacAddressesOf(readFacts().interfaces); }

QString GetSystemVolumeSerial() {
    const QList<MountEntry> mounts = MountTable::currentMounts();
    if (mounts.isEmpty() || mounts.first().mountPoint != QLatin1String("/"))
        return {};
    return QStringLiteral("%1").arg(MountTable::queryVolume(mounts.first()).serial, 8, 16, QLatin1Char('0')).toUpper();
}

CT_ComputerInfo GF_ReadComputerInfo() {
    const SystemFacts facts = readFacts();
    CT_ComputerInfo info;
    info.OS_Version = VersionNameOf(facts, false);
    info.OS_VersionFull = VersionNameOf(facts, true);
    info.IpLan = LocalIPv4AddressOf(facts.interfaces);
    info.Ram = static_cast<int64_t>(facts.installedMemoryBytes);
    info.CpuName = facts.processorName;
    info.Cores = facts.processorCores;
    info.LogicalCores = facts.logicalProcessors;
    return info;
}
