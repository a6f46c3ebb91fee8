// The gate's table: what a peer may have this side do by the role this side admitted it in and
// the rights this side granted, never by what the peer's info says it granted this side.

#include "transport/peer_gate.h"

#include "tests/support/fake_peer.h"

#include <gtest/gtest.h>

namespace {

using A = PeerAction;

constexpr PeerGrant kNothing{};
constexpr PeerGrant kEverything{.Control = true, .Files = true, .Clipboard = true};
constexpr PeerGrant kViewOnlyWithFilesAndClipboard{.Control = false, .Files = true, .Clipboard = true};
constexpr PeerGrant kControlWithoutFiles{.Control = true, .Files = false, .Clipboard = true};

struct GateCase {
    const char* name;
    PeerStanding standing;
    PeerAction action;
    bool chosenHere;
    bool admitted;
};

void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }

constexpr PeerStanding Controller(PeerGrant grant) { return {.Role = PeerRole::Controller, .Grant = grant}; }
// A host's standing carries no grant; the cases with one show it changes nothing.
constexpr PeerStanding Host(PeerGrant grant = kNothing) { return {.Role = PeerRole::Host, .Grant = grant}; }

const GateCase kCases[] = {
    // Input and typing: a controller that may act, never a host.
    {"controller input", Controller(kEverything), A::Input, false, true},
    {"view-only controller input", Controller(kViewOnlyWithFilesAndClipboard), A::Input, false, false},
    {"host input", Host(), A::Input, false, false},
    {"host input with every grant", Host(kEverything), A::Input, true, false},
    {"host logon question", Host(kEverything), A::LogonQuestion, false, false},
    {"controller logon question", Controller(kControlWithoutFiles), A::LogonQuestion, false, true},
    {"host logon answer", Host(), A::LogonAnswer, false, true},
    {"controller logon answer", Controller(kEverything), A::LogonAnswer, false, false},
    // Words by their sender's side; rights come only from a host.
    {"controller word from a controller", Controller(kNothing), A::ControllerWord, false, true},
    {"controller word from a host", Host(kEverything), A::ControllerWord, false, false},
    {"host word from a host", Host(), A::HostWord, false, true},
    {"host word from a controller", Controller(kEverything), A::HostWord, false, false},
    {"rights from a host", Host(), A::RightsReport, false, true},
    {"rights from a controller", Controller(kEverything), A::RightsReport, false, false},
    {"program request of a view-only controller", Controller(kViewOnlyWithFilesAndClipboard), A::ProgramRequest, false,
     false},
    {"program request of a host", Host(kEverything), A::ProgramRequest, false, false},
    // Files: a controller by its rights or what this side chose, a host only by the latter.
    {"file manager of a controller", Controller(kEverything), A::FileManager, false, true},
    {"file manager without files", Controller(kControlWithoutFiles), A::FileManager, false, false},
    {"file manager of a host", Host(kEverything), A::FileManager, true, false},
    {"read by a controller", Controller(kEverything), A::FileRead, false, true},
    {"read by a view-only controller", Controller(kViewOnlyWithFilesAndClipboard), A::FileRead, false, false},
    {"offered read by a view-only controller", Controller(kViewOnlyWithFilesAndClipboard), A::FileRead, true, true},
    {"read by a host", Host(kEverything), A::FileRead, false, false},
    {"offered read by a host", Host(), A::FileRead, true, true},
    {"clipboard read by a view-only controller", Controller(kViewOnlyWithFilesAndClipboard), A::ClipboardFileRead,
     false, true},
    {"clipboard read by a host", Host(kEverything), A::ClipboardFileRead, false, false},
    {"offered clipboard read by a host", Host(), A::ClipboardFileRead, true, true},
    {"write by a controller without files", Controller(kControlWithoutFiles), A::FileWrite, false, false},
    {"write into a chosen folder", Controller(kControlWithoutFiles), A::FileWrite, true, true},
    {"push of a host (the engine places it)", Host(), A::FileWrite, false, true},
    {"free use by a controller", Controller(kNothing), A::FileFreeUse, false, true},
    {"free use by a host", Host(kEverything), A::FileFreeUse, true, false},
    {"shared word from a host", Host(), A::SharedWord, false, true},
};

class PeerGateTable : public ::testing::TestWithParam<GateCase> {};

TEST_P(PeerGateTable, DecidesByTheAdmittedRoleAndTheGrantedRights) {
    const GateCase& c = GetParam();
    EXPECT_EQ(PeerGate::Judge(c.standing, c.action, c.chosenHere), c.admitted);
}

INSTANTIATE_TEST_SUITE_P(Cases, PeerGateTable, ::testing::ValuesIn(kCases));

TEST(PeerGate, EveryActionHasItsRowAndAValueOutsideTheTableIsRefused) {
    for (const PeerGateRow& row : PeerGate::Table())
        EXPECT_EQ(&PeerGate::RowOf(row.Action), &row) << row.Name;
    EXPECT_FALSE(PeerGate::Judge(Controller(kEverything), PeerAction(200), true));
    EXPECT_FALSE(PeerGate::Judge(Host(), PeerAction(200), true));
}

// What a host wrote into its peer's info (the rights it gives this side) is no grant to it; a
// controller's info holds what this side granted.
TEST(PeerGate, AHostsInfoGrantsItNothing) {
    FakePeer host(QStringLiteral("h1"));
    host.UpdateInfo([](TPeerInfo& info) {
        info.OnlyWieving = false;
        info.ShareFiles = true;
        info.ShareClipboard = true;
    });
    const PeerStanding hostStanding = PeerGate::StandingOf(host);
    EXPECT_EQ(hostStanding.Role, PeerRole::Host);
    EXPECT_FALSE(hostStanding.Grant.Control || hostStanding.Grant.Files || hostStanding.Grant.Clipboard);
    EXPECT_FALSE(PeerGate::Admits(&host, PeerAction::Input));

    FakePeer controller(QStringLiteral("c1"), QStringLiteral("PC"), 0, TPType_Control);
    controller.UpdateInfo([](TPeerInfo& info) {
        info.OnlyWieving = true;
        info.ShareFiles = true;
        info.ShareClipboard = false;
    });
    const PeerStanding controllerStanding = PeerGate::StandingOf(controller);
    EXPECT_EQ(controllerStanding.Role, PeerRole::Controller);
    EXPECT_FALSE(controllerStanding.Grant.Control);
    EXPECT_TRUE(controllerStanding.Grant.Files);
    EXPECT_FALSE(controllerStanding.Grant.Clipboard);
    EXPECT_FALSE(PeerGate::Admits(nullptr, PeerAction::SharedWord));
}

TEST(PeerGate, FileCommandsNameTheirAction) {
    const struct {
        PeerCommandType type;
        bool clipboard;
        PeerAction action;
    } rows[] = {
        {PeerCommandType::SendMeDir, true, A::FileRead},
        {PeerCommandType::RCPFILE, true, A::ClipboardFileRead},
        {PeerCommandType::SendMeFile, false, A::FileRead},
        {PeerCommandType::SendMeFile, true, A::ClipboardFileRead},
        {PeerCommandType::SendMeDir, false, A::FileRead},
        {PeerCommandType::RCPFILE, false, A::ClipboardFileRead},
        {PeerCommandType::ReceiveFile, false, A::FileWrite},
        {PeerCommandType::ReceiveFile, true, A::ClipboardFileWrite},
        {PeerCommandType::SendMeChunk, false, A::SharedWord},
        {PeerCommandType::StopTransferFile, false, A::SharedWord},
        {PeerCommandType::ProgFile, true, A::SharedWord},
    };
    for (const auto& row : rows)
        EXPECT_EQ(PeerGate::ActionOf(PeerCommand{.Command = row.type, .OnClipboard = row.clipboard}), row.action)
            << int(row.type);
}

}  // namespace
