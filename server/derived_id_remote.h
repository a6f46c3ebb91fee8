#pragma once
// The nine-digit identifier this computer derives from its own machine data. It is used once per
// installation, when the settings of the earlier access-account file are taken over; afterwards
// the identifier is the stored one, or the one the signalling service assigns.

#include <QString>

// The machine data the derivation reads, as text.
struct IDRemoteMachineFacts {
    QString MachineGuid;       // the machine identifier, "8-4-4-4-12" hexadecimal
    QString VolumeSerialHex;   // the system volume's serial, 8 hexadecimal digits; empty when unknown
    QString ComputerName;      // the short computer name (at most 15 characters)
    QString ComputerNameLong;  // the full computer name
    QString MacAddress;        // "AA-BB-CC-DD-EE-FF"; empty when the computer has none
};

// Nine characters from the digits of the machine identifier, the volume serial and the MD5 digest
// of the computer name, every "0" removed first; when those give fewer than nine, the digits of
// the MAC address and of the digest of the reversed name (zeros kept), at most nine. Reversal is
// ReverseString's fixed permutation, which earlier derivations used.
QString DeriveIDRemote(const IDRemoteMachineFacts& Facts);

// This computer's facts: machine identity, root file system serial, host name (its first 15
// characters as the short name, as the Windows computer name is cut) and first MAC address.
IDRemoteMachineFacts CurrentIDRemoteMachineFacts();

// DeriveIDRemote of this computer's facts.
QString GF_ComputeIDRemote();
// The root file system's serial as 8 upper-case hexadecimal digits; empty when it cannot be read.
QString GF_GetVolumeSerialHex();
// The first hardware address of the computer's network interfaces, "AA-BB-CC-DD-EE-FF"; empty
// when there is none.
QString GF_GetMACAddress();
