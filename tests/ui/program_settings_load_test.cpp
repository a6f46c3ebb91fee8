// The settings copied for the program: each stored value read by its own rule, a missing
// change-resolution permission stored as allowed and handed to the session component, the
// restriction list of the machine-wide database, recording only for an operator, and a missing
// database logged instead of thrown.

#include "desktopcontrol/zrtc_desktop_control.h"
#include "foundation/global_vars.h"
#include "tests/support/program_log_capture.h"
#include "tests/ui/program_databases.h"
#include "ui/program_settings_load.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

class ProgramSettingsLoad : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Databases.Install(), QString());
        GV_OperatorInfo.update([](CT_TOperatorInfo& info) { info.Reset(); });
    }
    void TearDown() override { GV_OperatorInfo.update([](CT_TOperatorInfo& info) { info.Reset(); }); }
    void Store(const char* key, const char* value) {
        ASSERT_TRUE(Databases.User->SetConfigValue(QLatin1String(key), QLatin1String(value), 0));
    }

    ProgramDatabases Databases;
    ProgramLogCapture Captured;
};

TEST_F(ProgramSettingsLoad, EachValueFollowsItsOwnRule) {
    struct Case {
        const char* key;
        const char* stored;  // nullptr: never stored
        std::atomic<bool>* variable;
        bool expected;
    } cases[] = {
        {"ShareFiles", nullptr, &GV_ShareFiles, true},          {"ShareFiles", "0", &GV_ShareFiles, false},
        {"NotShareClipboardd", nullptr, &GV_ShareClipboard, false}, {"NotShareClipboardd", "0", &GV_ShareClipboard, true},
        {"NeedAuthToConn", "1", &GV_NeedAuthToConn, true},      {"NeedAuthToConn", "x", &GV_NeedAuthToConn, false},
        {"PreventSystemSleep", "1", &GV_PreventSystemSleep, true}, {"PreventSystemSleep", "0", &GV_PreventSystemSleep, false},
        {"AllowRemoveDesktopBackground", "1", &GV_AllowRemoveDesktopBackground, true},
        {"PromptForNote", "1", &GV_PromptForNote, true},        {"AllowOnlyViewing", "1", &GV_AllowOnlyViewing, true},
        {"BlockScreenOnEndSession", "1", &GV_BlockScreenOnEndSession, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + (c.stored ? c.stored : "(none)"));
        ASSERT_TRUE(Databases.User->SetConfigValue(QLatin1String(c.key), c.stored ? QLatin1String(c.stored) : QString(), 0));
        *c.variable = !c.expected;
        LoadCustomProgramSettings({});
        EXPECT_EQ(c.variable->load(), c.expected);
    }
    Store("ComputerDescr", "Front desk");
    LoadCustomProgramSettings({});
    EXPECT_EQ(GV_ComputerDescr.get(), QStringLiteral("Front desk"));
}

TEST_F(ProgramSettingsLoad, AMissingChangeResolutionPermissionIsStoredAsAllowedAndHandedOn) {
    const auto control = TZRTCDesktopControl::Create();
    control->SetAllowChangeResolution(false);
    LoadCustomProgramSettings({.desktopControl = control.get()});
    EXPECT_EQ(Databases.User->GetConfigValueS(QStringLiteral("AllowChangeResolution")), QStringLiteral("1"));
    EXPECT_TRUE(GV_AllowChangeResolution);
    EXPECT_TRUE(control->AllowChangeResolution());

    Store("AllowChangeResolution", "0");
    LoadCustomProgramSettings({.desktopControl = control.get()});
    EXPECT_FALSE(GV_AllowChangeResolution);
    EXPECT_FALSE(control->AllowChangeResolution());
}

TEST_F(ProgramSettingsLoad, TheRestrictionListComesFromTheMachineWideDatabase) {
    ASSERT_TRUE(Databases.System->InsertRestrictedIDIP(QStringLiteral("123456789"), 1));
    ASSERT_TRUE(Databases.System->SetConfigValue(QStringLiteral("ConnectionRestricted"), QStringLiteral("1"), 1));
    LoadCustomProgramSettings({});
    EXPECT_TRUE(GV_ConnectionRestricted);
    EXPECT_EQ(GV_RestrictedIDIP.get(), QStringList{QStringLiteral("123456789")});
}

TEST_F(ProgramSettingsLoad, RecordingIsAnOperatorsOnly) {
    Store("AllowAutoRec", "1");
    Store("CustomRecordingPath", "/rec");
    LoadCustomProgramSettings({});
    EXPECT_FALSE(GV_AllowAutoRec);
    EXPECT_EQ(GV_CustomRecordingPath.get(), QString());
    GV_OperatorInfo.update([](CT_TOperatorInfo& info) { info.sOperatorRole = QStringLiteral("admin"); });
    LoadCustomProgramSettings({});
    EXPECT_TRUE(GV_AllowAutoRec);
    EXPECT_EQ(GV_CustomRecordingPath.get(), QStringLiteral("/rec"));
}

TEST_F(ProgramSettingsLoad, WithoutADatabaseTheLoadIsLoggedAndTheProgramGoesOn) {
    GV_UserDB = nullptr;
    LoadCustomProgramSettings({});
    EXPECT_TRUE(Captured.text().contains(QStringLiteral("[TPrimaryForm.LoadCustomProgramSettings] Err: ")));
}

}  // namespace
