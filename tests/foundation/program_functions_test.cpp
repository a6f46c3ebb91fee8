#include "foundation/program_functions.h"

#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "foundation/string_encryption.h"
#include "tests/support/fake_machine_identity.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/recording_companion_hooks.h"
#include "tests/support/recording_server_hooks.h"
#include "tests/support/recording_ui_hooks.h"
#include "tests/support/xvfb_display.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>

TEST(ProgramFunctions, GuidFormsWithAndWithoutBraces) {
    const QRegularExpression braced(QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    const QRegularExpression stripped(QStringLiteral("^[0-9A-F]{32}$"));
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(braced.match(GF_NewGUIDString(false)).hasMatch());
        EXPECT_TRUE(stripped.match(GF_NewGUIDString(true)).hasMatch());
    }
    EXPECT_NE(GF_NewGUIDString(true), GF_NewGUIDString(true));
}

TEST(ProgramFunctions, RandomPasswordIsAlwaysSevenLowerHexCharacters) {
    const QRegularExpression form(QStringLiteral("^[0-9a-f]{7}$"));
    QSet<QString> seen;
    for (int i = 0; i < 500; ++i) {
        const QString password = GF_GenerateRandomPassword();
        ASSERT_TRUE(form.match(password).hasMatch()) << password.toStdString();
        seen.insert(password);
    }
    EXPECT_GT(seen.size(), 490);
}

TEST(ProgramFunctions, ReplaceStringHonoursTheCaseFlag) {
    EXPECT_EQ(GF_ReplaceString(QStringLiteral("Aa-aA"), QStringLiteral("a"), QStringLiteral("x"), false), QStringLiteral("Ax-xA"));
    EXPECT_EQ(GF_ReplaceString(QStringLiteral("Aa-aA"), QStringLiteral("a"), QStringLiteral("x"), true), QStringLiteral("xx-xx"));
}

TEST(ProgramFunctions, SecondsSplitIntoHoursMinutesSeconds) {
    const struct {
        int64_t seconds, hours, minutes, secs;
    } cases[] = {{3725, 1, 2, 5}, {0, 0, 0, 0}, {59, 0, 0, 59}, {3600, 1, 0, 0}, {90061, 25, 1, 1}};
    for (const auto& c : cases) {
        int64_t h = -1, m = -1, s = -1;
        GF_SecondsToHMS(c.seconds, h, m, s);
        EXPECT_EQ(h, c.hours) << c.seconds;
        EXPECT_EQ(m, c.minutes) << c.seconds;
        EXPECT_EQ(s, c.secs) << c.seconds;
    }
}

TEST(ProgramFunctions, SwitchStateIsOnWheneverNotOff) {
    EXPECT_FALSE(GF_SwitchStateToBool(sw_Off));
    EXPECT_TRUE(GF_SwitchStateToBool(sw_On));
    EXPECT_TRUE(GF_SwitchStateToBool(2));
    EXPECT_EQ(GF_BoolToSwitchState(true), sw_On);
    EXPECT_EQ(GF_BoolToSwitchState(false), sw_Off);
}

TEST(ProgramFunctions, CodecNamesMapToTheCodecNumbers) {
    const struct {
        const char* name;
        int number;
    } toNumber[] = {{"VP9", 1}, {"H264", 2}, {"AV1", 3}, {"H265", 4}, {"VP8", 2}, {"vp9", 2}, {"h265", 2}, {"", 2}, {"VP10", 2}};
    for (const auto& c : toNumber)
        EXPECT_EQ(GF_VideoCodecNameToNumber(QString::fromLatin1(c.name)), c.number) << c.name;
    const struct {
        int number;
        const char* name;
    } toName[] = {{0, "VP8"}, {1, "VP9"}, {2, "H264"}, {3, "AV1"}, {4, "H265"}, {5, "H264"}, {-1, "H264"}};
    for (const auto& c : toName)
        EXPECT_EQ(GF_VideoCodecNumberToName(c.number), QString::fromLatin1(c.name)) << c.number;
    EXPECT_EQ(int(TVideoCodec::H265), 4);
}

TEST(ProgramFunctions, RandomMixColorDrawsRedGreenBlueInOrder) {
    std::deque<int> draws{149, 0, 40};
    QList<int> ranges;
    const auto source = [&](int range) {
        ranges.append(range);
        const int value = draws.front();
        draws.pop_front();
        return value;
    };
    EXPECT_EQ(GF_RandomMixColor({255, 10, 61}, source), (TRgbColor{202, 5, 50}));
    EXPECT_EQ(ranges, (QList<int>{150, 150, 150}));
    for (int i = 0; i < 200; ++i) {
        const TRgbColor mixed = GF_RandomMixColor({255, 255, 255});
        EXPECT_TRUE(mixed.Red >= 127 && mixed.Red <= 202 && mixed.Green >= 127 && mixed.Blue <= 202);
    }
}

TEST(ProgramFunctions, MachineGuidComesFromTheMachineIdentity) {
    FakeMachineIdentity identity(QStringLiteral("01234567-89ab-cdef-0123-456789abcdef"));
    EXPECT_EQ(GF_GetMachineGuid(), QStringLiteral("01234567-89ab-cdef-0123-456789abcdef"));
    EXPECT_FALSE(GF_IsWindows7());
}

TEST(ProgramFunctions, ConsoleConnectionAllowedByTheStoredValue) {
    FakeMachineIdentity identity;
    QTemporaryDir folder;
    TDBUser db(folder.path());
    ASSERT_EQ(db.ConnectDB(), QString());
    GV_UserDB = &db;
    const struct {
        const char* name;
        QString stored;
        bool allowed;
    } cases[] = {
        {"empty", QString(), true},
        {"1si encrypted", EncryptWithMachineKey(QStringLiteral("1si")), true},
        {"1SI encrypted", EncryptWithMachineKey(QStringLiteral("1SI")), true},
        {"another value encrypted", EncryptWithMachineKey(QStringLiteral("0NO")), false},
        {"1SI in plain text", QStringLiteral("1SI"), false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(db.SetConfigValue(QStringLiteral("ACC"), c.stored, 0));
        EXPECT_EQ(GF_IsConsoleConnectionAllowed(), c.allowed) << c.name;
    }
    GV_UserDB = nullptr;
}

TEST(ProgramFunctions, QuestionsForTheNeighboursGoThroughTheirHooks) {
    RecordingServerHooks server;
    RecordingCompanionHooks companions;
    RecordingUiHooks ui;
    EXPECT_FALSE(GF_IsHostPasswordSet());
    server.StoredPassword = QStringLiteral("secret");
    EXPECT_TRUE(GF_IsHostPasswordSet());
    ui.ChosenPassword = QStringLiteral("  chosen pass \t");
    EXPECT_EQ(GF_RequestClientCustomPassword(), QStringLiteral("chosen pass"));
    companions.Result = false;
    EXPECT_FALSE(GF_OpenURLByPipeApp(QStringLiteral("https://example.invalid/a")));
    EXPECT_EQ(server.Journal.calls(), (QStringList{"GetHostPassword(true)", "GetHostPassword(true)"}));
    EXPECT_EQ(ui.Journal.calls(), QStringList{"RequestClientCustomPassword"});
    EXPECT_EQ(companions.Journal.calls(), QStringList{"OpenURL(https://example.invalid/a)"});
}

TEST(ProgramFunctions, GuiIsActiveWhenTheSessionDisplayAnswers) {
    XvfbDisplay display(640, 480);
    ASSERT_TRUE(display.started());
    const uint32_t previous = GV_SessionID.load();
    GV_SessionID = uint32_t(display.number()) + 1;
    EXPECT_TRUE(GF_IsGuiActive());
    display.kill();
    EXPECT_FALSE(GF_IsGuiActive());
    GV_SessionID = 0;  // no display: the service's session
    EXPECT_FALSE(GF_IsGuiActive());
    GV_SessionID = previous;
}
