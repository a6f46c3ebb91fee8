#include "foundation/companion_hooks.h"
#include "foundation/server_hooks.h"
#include "foundation/ui_hooks.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/recording_companion_hooks.h"
#include "tests/support/recording_server_hooks.h"
#include "tests/support/recording_ui_hooks.h"

#include <gtest/gtest.h>

TEST(HookSlot, WithoutTheirPartsTheHooksLogAndGiveNeutralResults) {
    GV_DebugMode = true;
    ProgramLogCapture log;
    GF_SetHostPassword(QStringLiteral("pw"), true);
    EXPECT_EQ(GF_GetHostPassword(true), QString());
    EXPECT_EQ(ServerHooks::current().GetServerAddressFromTableCode(QStringLiteral("API")), QString());
    EXPECT_EQ(ServerHooks::current().CreateRestThread(oGetZandrexLastVersion), nullptr);
    EXPECT_FALSE(GF_ShowHideWallpaper(true));
    EXPECT_FALSE(GF_OpenURL(QStringLiteral("https://example.invalid")));
    bool error = true;
    EXPECT_FALSE(GF_WakeUpandStartRemoteSessionAsSystem(error));
    EXPECT_FALSE(error);
    EXPECT_FALSE(GF_AutoUpdateFromConsole());
    GF_ClosePipe();
    EXPECT_FALSE(UiHooks::current().MainFormExists());
    EXPECT_EQ(UiHooks::current().RequestClientCustomPassword(), QString());
    const QString text = log.text();
    for (const char* line : {"[GF_SetHostPassword] no server part registered", "[NF_GetServerAddressFromTableCode] no server part registered",
                             "[GF_OpenURL] no companion part registered", "[GF_ClosePipe] no companion part registered",
                             "[TRequestClientCustomPassword] no main window registered"})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line;
    GV_DebugMode = false;
}

TEST(HookSlot, ServerFakeRecordsTheCallsInOrder) {
    RecordingServerHooks server;
    GF_SetHostPassword(QStringLiteral("preset"), true);
    EXPECT_EQ(ServerHooks::current().GetServerAddressFromTableCode(QStringLiteral("SOCKET")), QStringLiteral("server-for-socket"));
    EXPECT_EQ(GF_GetHostPassword(false), QStringLiteral("preset"));
    EXPECT_EQ(server.Journal.calls(),
              (QStringList{"SetHostPassword(preset,true)", "GetServerAddressFromTableCode(SOCKET)", "GetHostPassword(false)"}));
}

TEST(HookSlot, CompanionFakeRecordsTheCallsInOrder) {
    RecordingCompanionHooks companions;
    companions.ErrorFlag = true;
    GF_StartAndConfigureIpWorksPipeServer();
    bool error = false;
    EXPECT_TRUE(GF_WakeUpandStartRemoteSessionAsUser(error));
    EXPECT_TRUE(error);
    EXPECT_TRUE(GF_WakeUpandStartRemoteSessionAsSystem(error));
    GF_CheckCMDFromConsole();
    EXPECT_TRUE(GF_AutoUpdateFromConsole());
    EXPECT_TRUE(GF_ShowHideWallpaper(false));
    GF_StartAllPipes();
    GF_ClosePipe();
    EXPECT_EQ(companions.Journal.calls(),
              (QStringList{"StartAndConfigurePipeServer", "WakeUpandStartRemoteSessionAsUser", "WakeUpandStartRemoteSessionAsSystem",
                           "CheckCMDFromConsole", "AutoUpdateFromConsole", "ShowHideWallpaper(false)", "StartAllPipes", "ClosePipe"}));
}

TEST(HookSlot, UiFakeRecordsTheCallsInOrderAndRemovingItRestoresTheFallback) {
    {
        RecordingUiHooks ui;
        IUiHooks& hooks = UiHooks::current();
        hooks.SetBusyCursor(true);
        hooks.SetAllSettingsFields(QStringLiteral("Start"));
        hooks.CreateLangMenu();
        hooks.LanguageChange();
        hooks.SetUserInfoProperties({QStringLiteral("/t/"), QStringLiteral("/c/"), QStringLiteral("ann"), true});
        EXPECT_TRUE(hooks.MainFormShowing());
        EXPECT_EQ(ui.Journal.calls(), (QStringList{"SetBusyCursor(true)", "SetAllSettingsFields(Start)", "CreateLangMenu", "LanguageChange",
                                                   "SetUserInfoProperties(/t/,/c/,ann,true)", "MainFormShowing"}));
    }
    EXPECT_FALSE(UiHooks::current().MainFormShowing());
}
