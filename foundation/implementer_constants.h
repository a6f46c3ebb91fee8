#pragma once
// Fixed values every installation of the program must share, gathered in one place so that the
// local service (tools/localservice) and tools that prepare data for the program use the same
// ones. Changing any of them makes texts stored or sent by other installations unreadable.
// Header only, free of Qt, so that any program of the project can include it.

#include <array>
#include <cstdint>
#include <string_view>

namespace ImplementerConstants {

// Table of the XOR-hex scrambler (EncryptXorHex, ScrambleTokenHex): byte k scrambles every
// character at a position p with p mod 8 = k.
inline constexpr std::array<uint8_t, 8> kXorHexScrambleTable = {0x5A, 0xC3, 0x17, 0x8E, 0x21, 0xB4, 0x6D, 0xF0};

// Appended to the machine identifier to form the machine-bound pass phrase.
inline constexpr std::string_view kMachineKeySuffix = "#z";

// Pass phrase of the host password migrated from the earlier INI-based access settings.
inline constexpr std::string_view kFixedMigrationPassPhrase = "q#Ktrbo481zwv+!PPx;u";
// Pass phrase of invitation strings and connection codes.
inline constexpr std::string_view kInvitationPassPhrase = "R?tK&oWbvqd;e#N%8";
// Pass phrase of the management-console command and of texts handed between instances.
inline constexpr std::string_view kConsolePassPhrase = "#Pqemr7^>{H39?z)~";
// Pass phrase of the values in the rebranding section of a rebranded build.
inline constexpr std::string_view kRebrandingPassPhrase = "Zr#Rebr@nd!Val9x$Kp2Q";
// Appended to the access password before hashing it into the "control" value of the signalling
// frames that carry the password; the signalling service checks it with the same salt.
inline constexpr std::string_view kSignallingControlSalt = "vX3#qL9!mRt2&zKe7";

// The check value that switches this computer's second factor off: SHA-256 over the device
// GUID, this separator, the own identifier and this salt; the web service computes the same.
inline constexpr std::string_view kTwoFactorDisableSeparator = "|~|";
inline constexpr std::string_view kTwoFactorDisableSalt = "Kd8!wQz#4mVr@2LxN";

// Appended to the lower-cased program-files folder before hashing it into the two check values an
// installer passes with "-INSTALLSERVICE" (the third and the fourth argument).
inline constexpr std::string_view kServiceInstallCheckSuffixA = "qT7#";
inline constexpr std::string_view kServiceInstallCheckSuffixB = "w9!K";

// Appended to the program's full path before hashing it into the control value the management
// console passes with "-RUNAUTOUPDATE"; the console computes the same.
inline constexpr std::string_view kConsoleUpdateControlSuffix = "-zvq";

// Ed25519 public key (raw, hexadecimal) that update packages are signed with: the archive's
// password authenticates nothing, and the updater runs with administrator rights. The private
// half is the maker's and is kept off this tree. Test builds carry a key of their own instead
// (foundation/update_signing_key.h).
inline constexpr std::string_view kUpdatePackagePublicKeyHex =
    "e439053a5fe6c5d77dfd542fb26cad6f46b9bfe19779d33edf8bf4468e6789b7";

static_assert(kMachineKeySuffix.size() == 2);
static_assert(kConsoleUpdateControlSuffix.size() == 4);
static_assert(kUpdatePackagePublicKeyHex.size() == 64);
static_assert(kServiceInstallCheckSuffixA.size() == 4);
static_assert(kServiceInstallCheckSuffixB.size() == 4);
static_assert(kFixedMigrationPassPhrase.size() == 20);
static_assert(kInvitationPassPhrase.size() == 17);
static_assert(kConsolePassPhrase.size() == 17);
static_assert(kRebrandingPassPhrase.size() == 21);
static_assert(kSignallingControlSalt.size() == 17);
static_assert(kTwoFactorDisableSeparator.size() == 3);
static_assert(kTwoFactorDisableSalt.size() == 17);

}  // namespace ImplementerConstants
