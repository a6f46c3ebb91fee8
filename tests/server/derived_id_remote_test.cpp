#include "server/derived_id_remote.h"

#include "foundation/input_validation.h"
#include "tests/support/qt_gtest_printers.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Expected identifiers worked out by hand from the rules (digits, the fixed reversal, zeros
// removed, MD5 digits of the name), not by this code.
struct DerivationCase {
    const char* name;
    IDRemoteMachineFacts facts;
    const char* expected;
    bool fromMacAddress;
};

const DerivationCase kCases[] = {
    {"machine identifier, serial and name",
     {"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", "5A3C0B17", "DESKTOP-A1", "DESKTOP-A1", "00-1A-2B-3C-4D-5E"},
     "357688422", false},
    {"a short name of 15 characters is read in its long form",
     {"9b2e4c71-30d8-4f6a-a15e-7c0d92b3e481", "00C0FFEE", "WORKSTATION-015", "WORKSTATION-015.corp.example",
      "3C-52-82-10-20-30"},
     "289643183", false},
    {"another long form behind the same 15 characters",
     {"9b2e4c71-30d8-4f6a-a15e-7c0d92b3e481", "00C0FFEE", "WORKSTATION-015", "WORKSTATION-0157", "3C-52-82-10-20-30"},
     "289713155", false},
    {"a short name below 15 characters is used as it is",
     {"9b2e4c71-30d8-4f6a-a15e-7c0d92b3e481", "00C0FFEE", "WORKSTATION-01", "WORKSTATION-015.corp.example",
      "3C-52-82-10-20-30"},
     "289163172", false},
    {"all-zero machine data fall back to the MAC address, zeros and all",
     {"00000000-0000-0000-0000-000000000000", "00000000", "host", "host", "00-10-20-30-40-50"}, "020104049", true},
    {"too few machine digits and no serial fall back too",
     {"abcdef10-abcd-efab-cdef-abcdefabcdef", "", "laptop", "laptop", "A0-B1-C2-D3-E4-F5"}, "213059970", true},
    {"nothing known: digits of the empty name's digest", {"", "", "", "", ""}, "418980020", true},
};

TEST(DerivedIDRemote, DerivesNineDigitsFromTheMachineData) {
    for (const DerivationCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const QString derived = DeriveIDRemote(c.facts);
        EXPECT_EQ(derived, QLatin1String(c.expected));
        EXPECT_TRUE(GF_IsValidIDRemote(derived));
        if (!c.fromMacAddress) {
            EXPECT_FALSE(derived.contains(u'0')) << "zeros are removed before the machine form is built";
        }
    }
}

TEST(DerivedIDRemote, ThisComputerGivesAWholeIdentifierAndAWellFormedSerial) {
    EXPECT_TRUE(GF_IsValidIDRemote(GF_ComputeIDRemote()));
    const QString serial = GF_GetVolumeSerialHex();
    EXPECT_TRUE(serial.isEmpty() || QRegularExpression(QStringLiteral("^[0-9A-F]{8}$")).match(serial).hasMatch()) << serial.toStdString();
    const IDRemoteMachineFacts facts = CurrentIDRemoteMachineFacts();
    EXPECT_LE(facts.ComputerName.size(), 15);
    EXPECT_TRUE(facts.ComputerNameLong.startsWith(facts.ComputerName));
}

}  // namespace
