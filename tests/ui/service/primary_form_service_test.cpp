// The window's interface operations for the service and the log-off: called from a pipe thread,
// they run on the main thread, with the window's own switches.

#include "foundation/service_utils.h"
#include "tests/support/recording_server_hooks.h"
#include "tests/support/service_test_folder.h"
#include "tests/ui/dialog_test_support.h"
#include "ui/primary_form.h"
#include "ui/service/program_restarts.h"
#include "ui/service/zandrex_service_control.h"
#include "ui/settings/settings_pages.h"
#include "ui/settings/settings_widgets.h"
#include "ui/kit/toggle_switch.h"

#include <gtest/gtest.h>

#include <QThread>
#include <thread>

namespace {

TEST(PrimaryFormService, ManageZandrexServiceFromAPipeThreadAsksOnTheMainThread) {
    ServiceTestFolder folder;
    RecordingServerHooks server;  // no unattended password stored
    TPrimaryForm window;
    QList<QThread*> askedOn;
    window.setServiceSeams([&](ServiceControlParts& parts) {
        parts.ask = [&](const QString&, const QString&, int) {
            askedOn << QThread::currentThread();
            return false;
        };
    });
    std::thread pipeThread([&] { window.ManageZandrexService(); });
    pipeThread.join();
    EXPECT_TRUE(askedOn.isEmpty()) << "queued, not run on the pipe thread";
    ASSERT_TRUE(dialog_test::waitPumping([&] { return !askedOn.isEmpty(); }));
    EXPECT_EQ(askedOn, QList<QThread*>{QThread::currentThread()});
    EXPECT_FALSE(SU_ZandrexServiceExists());
}

TEST(PrimaryFormService, AutoLogoffSwitchesTheOperatorAccountOffAndSaves) {
    TPrimaryForm window;
    ToggleSwitch* operatorSwitch = window.settings().widgets().masterAccountPanel.toggle;
    ASSERT_NE(operatorSwitch, nullptr);
    operatorSwitch->setChecked(true);
    QList<bool> savedWithSwitch;
    window.setRestartSeams([&](ProgramRestartParts& parts) {
        parts.saveSettings = [&] { savedWithSwitch << operatorSwitch->isChecked(); };
    });
    std::thread pipeThread([&] { window.AutoLogoff(); });
    pipeThread.join();
    ASSERT_TRUE(dialog_test::waitPumping([&] { return !savedWithSwitch.isEmpty(); }));
    EXPECT_EQ(savedWithSwitch, QList<bool>{false});
}

}  // namespace
