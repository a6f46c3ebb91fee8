#include "server/derived_id_remote.h"

#include "foundation/program_functions.h"
#include "foundation/string_utils.h"
#include "foundation/system_information.h"
#include "foundation/text_digests.h"

namespace {

// The Windows computer name holds at most 15 characters; a name of exactly 15 may be a cut one.
constexpr int kShortComputerNameLength = 15;
constexpr int kIDRemoteLength = 9;

QString NameToDigest(const IDRemoteMachineFacts& facts) {
    return facts.ComputerName.size() == kShortComputerNameLength ? facts.ComputerNameLong : facts.ComputerName;
}

QString WithoutZeros(QString text) { return text.remove(u'0'); }

// `count` characters from `position`, counted from 1 as the derivation states them; a position
// below 1 reads from the start, one beyond the end gives an empty text.
QString CharactersFrom(const QString& text, qsizetype position, qsizetype count) {
    return text.mid(std::max<qsizetype>(position, 1) - 1, count);
}

}  // namespace

QString DeriveIDRemote(const IDRemoteMachineFacts& Facts) {
    const QString name = NameToDigest(Facts);
    const QString machineDigits = ReverseString(KeepDigits(Facts.MachineGuid));
    const QString serialDigits = ReverseString(KeepDigits(Facts.VolumeSerialHex));
    const QString machine = WithoutZeros(machineDigits + serialDigits);
    const QString nameDigits = WithoutZeros(KeepDigits(GetMD5Hex(name)));
    const QString derived = (RightPart(machine, 3) + CharactersFrom(nameDigits, 2, 2) +
                             CharactersFrom(machine, machine.size() / 2, 2) +
                             CharactersFrom(nameDigits, nameDigits.size() / 2, 2))
                                .left(kIDRemoteLength);
    if (derived.size() >= kIDRemoteLength)
        return derived;
    const QString macDigits = KeepDigits(ReverseString(Facts.MacAddress)).left(7);
    return (macDigits + KeepDigits(GetMD5Hex(ReverseString(name)))).left(kIDRemoteLength);
}

IDRemoteMachineFacts CurrentIDRemoteMachineFacts() {
    const QString hostName = GetComputerNameFull();
    return {
        .MachineGuid = GF_GetMachineGuid(),
        .VolumeSerialHex = GF_GetVolumeSerialHex(),
        .ComputerName = hostName.left(kShortComputerNameLength),
        .ComputerNameLong = hostName,
        .MacAddress = GF_GetMACAddress(),
    };
}

QString GF_ComputeIDRemote() { return DeriveIDRemote(CurrentIDRemoteMachineFacts()); }

QString GF_GetVolumeSerialHex() { return GetSystemVolumeSerial(); }

QString GF_GetMACAddress() { return GetLocalMacAddresses().value(0); }
