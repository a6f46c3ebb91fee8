#include "foundation/update_check.h"

#include "foundation/global_vars.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/recording_server_hooks.h"

#include <gtest/gtest.h>

namespace {

CT_ProgramVersionInfo Version(int major, int minor, int release, int build) {
    return {.Major = major, .Minor = minor, .Release = release, .Build = build};
}

class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        GV_DebugMode = true;
        GV_ProgramVersion = Version(4, 9, 0, 0);
        GV_LatestVersion = CT_ProgramVersionInfo{};
        GV_LatestVersionNumber = 0;
        GV_UpdateLink = QString();
    }
    void TearDown() override { GV_DebugMode = false; }
};

}  // namespace

TEST_F(UpdateCheckTest, VersionsCompareAsThreeDigitFields) {
    EXPECT_EQ(ProgramVersionOrder(Version(4, 8, 0, 0)), 4'008'000'000);
    const struct {
        CT_ProgramVersionInfo own, latest;
        bool newer;
    } cases[] = {
        {Version(4, 9, 0, 0), Version(4, 10, 0, 0), true},  // as numbers, not as texts
        {Version(4, 10, 0, 0), Version(4, 9, 0, 0), false},
        {Version(4, 9, 0, 0), Version(4, 9, 0, 0), false},
        {Version(4, 9, 0, 999), Version(4, 9, 1, 0), true},
        {Version(4, 999, 999, 999), Version(5, 0, 0, 0), true},
    };
    for (const auto& c : cases) {
        GV_ProgramVersion = c.own;
        GV_LatestVersion = c.latest;
        EXPECT_EQ(GF_IsNewVersionAvailable(), c.newer) << c.latest.Minor;
    }
}

TEST_F(UpdateCheckTest, NewerAndDowngradeAgainstTheOwnVersionOnAndOffTheBetaChannel) {
    const struct {
        CT_ProgramVersionInfo latest;
        bool beta, newer, downgrade;
    } cases[] = {
        {Version(4, 6, 12, 346), false, true, false},
        {Version(4, 6, 12, 346), true, true, false},
        {Version(4, 6, 12, 344), false, false, true},
        {Version(4, 6, 12, 344), true, false, false},
        {Version(4, 6, 12, 345), false, false, false},
        {Version(4, 5, 999, 999), false, false, true},
    };
    GV_ProgramVersion = Version(4, 6, 12, 345);
    for (const auto& c : cases) {
        GV_LatestVersion = c.latest;
        GV_BetaChannel = c.beta;
        EXPECT_EQ(GF_IsNewVersionAvailable(), c.newer) << c.latest.Build << " beta " << c.beta;
        EXPECT_EQ(GF_IsDowngradeAvailable(), c.downgrade) << c.latest.Build << " beta " << c.beta;
    }
    GV_BetaChannel = false;
}

TEST_F(UpdateCheckTest, NewerVersionGivesItsPriorityAndFillsTheVariables) {
    RecordingServerHooks server;
    server.Answer = {Version(4, 10, 0, 2), QStringLiteral("41000002"), QStringLiteral("3"), QStringLiteral("https://example.invalid/u")};
    EXPECT_EQ(GF_ControlUpdate(), 3);
    EXPECT_EQ(GV_LatestVersion.get().Minor, 10);
    EXPECT_EQ(GV_LatestVersionNumber.load(), 41000002);
    EXPECT_EQ(GV_UpdateLink.get(), QStringLiteral("https://example.invalid/u"));
    // The worker finished from the thread's event loop: one half-second wait let it run.
    EXPECT_EQ(server.Journal.calls(),
              (QStringList{QStringLiteral("CreateRestThread(%1)").arg(int(oGetZandrexLastVersion)), "Start", "bTerminated",
                           "bTerminated", "_version_info", "_version_number", "_link", "_priority", "Destroy"}));
}

TEST_F(UpdateCheckTest, SameVersionOrUnreadablePriorityGiveMinusOneOrZero) {
    RecordingServerHooks server;
    server.FinishFromEventLoop = false;
    server.Answer = {Version(4, 9, 0, 0), QStringLiteral("40900000"), QStringLiteral("7"), QStringLiteral("link")};
    EXPECT_EQ(GF_ControlUpdate(), -1);
    EXPECT_EQ(GV_UpdateLink.get(), QStringLiteral("link"));
    server.Answer = {Version(4, 9, 0, 1), QStringLiteral("40900001"), QStringLiteral("high"), QStringLiteral("link")};
    EXPECT_EQ(GF_ControlUpdate(), 0);
}

TEST_F(UpdateCheckTest, FailingWorkerIsLoggedFreedAndGivesMinusOne) {
    ProgramLogCapture log;
    RecordingServerHooks server;
    server.Answer = {Version(5, 0, 0, 0), QStringLiteral("50000000"), QStringLiteral("1"), QStringLiteral("link")};
    server.ThrowingStep = QStringLiteral("_version_info");
    EXPECT_EQ(GF_ControlUpdate(), -1);
    EXPECT_EQ(server.Journal.calls().last(), QStringLiteral("Destroy"));
    EXPECT_TRUE(log.text().contains(QStringLiteral("[UN_GlobalFunctions.GF_ControlUpdate] error: worker failed in _version_info")));
}

TEST_F(UpdateCheckTest, WithoutAServerPartTheCheckIsLoggedAndGivesMinusOne) {
    ProgramLogCapture log;
    EXPECT_EQ(GF_ControlUpdate(), -1);
    const QString text = log.text();
    EXPECT_TRUE(text.contains(QStringLiteral("[TRestThread.Create] no server part registered")));
    EXPECT_TRUE(text.contains(QStringLiteral("[UN_GlobalFunctions.GF_ControlUpdate] error: no web-API worker")));
}
