#pragma once
// Small queries of the system that start-up keeps in the program-wide variables and that other
// parts call directly: the system's name and version, the computer's name, identifier and
// addresses, memory, processor, the seconds since the last input, and bringing a window forward.

#include "foundation/custom_types.h"
#include "platform/system_info.h"

#include <QString>
#include <QStringList>
#include <cstdint>

// The system's name (os-release); with the flag followed by " Build( " + kernel release + ")".
// Empty when the name cannot be read.
QString GetWindowsVersionName(bool WithBuild);
// The major version the program reasons with: 10, the version whose behaviour this system offers.
int32_t GetRealWindowsMajorVersion(bool UseWmi = true, bool UseRegistry = true);
// The host name; empty when it cannot be read.
QString GetComputerNameFull();
// The machine identifier (MachineIdentity); empty when it cannot be read.
QString GetMachineGuidFromRegistry();
// The last IPv4 address of an interface that is up, a loopback one only when no other exists;
// empty when there is none.
QString GetLocalIPAddress();
// Installed, or with the flag available, physical memory in bytes; 0 when unknown.
uint64_t GetPhysicalMemoryBytes(bool Available);
// Whole seconds since the last keyboard or mouse input on the session's display; 0 on failure.
int32_t GetIdleSeconds();
// The name of the user that runs the process.
QString GetProcessUserName();
// Maps, raises and focuses the X window on the session's display; false when that failed.
bool ForceForegroundWindow(uint64_t Window);
// The hardware addresses of the network interfaces as "AA-BB-CC-DD-EE-FF" (upper-case), in the
// system's order, without loopback, all-zero or repeated ones. One list for the login message
// and for Wake-on-LAN.
QStringList GetLocalMacAddresses();
// The root file system's serial: 8 upper-case hexadecimal digits; empty when unknown.
QString GetSystemVolumeSerial();
// What start-up keeps in GV_ComputerInfo (all but the public address).
CT_ComputerInfo GF_ReadComputerInfo();

// The rules above over given facts, for the callers above and the tests.
QString LocalIPv4AddressOf(const QList<NetworkInterfaceFacts>& Interfaces);
QStringList MacAddressesOf(const QList<NetworkInterfaceFacts>& Interfaces);
QString VersionNameOf(const SystemFacts& Facts, bool WithBuild);
