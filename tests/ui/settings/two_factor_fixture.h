#pragma once
// A main window logged in at the local service over real encrypted databases, its settings loaded,
// for the two-factor switches and dialog: what the user database stores, what the service's
// where-is-host answers for this computer, the requests the service received, and the current
// code of a secret as an authenticator shows it.

#include "foundation/global_vars.h"
#include "platform/clock.h"
#include "server/rest_thread.h"
#include "tests/support/qt_pump_until.h"
#include "tests/ui/dialog_test_support.h"
#include "tests/ui/program_databases.h"
#include "tests/ui/window_at_local_service_fixture.h"
#include "tools/localservice/local_service_core.h"
#include "tools/localservice/totp.h"
#include "ui/primary_form.h"
#include "ui/settings/settings_pages.h"
#include "ui/settings/two_factor_auth_form.h"

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

class TwoFactorWindow : public WindowAtLocalServiceTest {
protected:
    void SetUp() override {
        WindowAtLocalServiceTest::SetUp();
        ASSERT_EQ(Databases.Install(), QString());
        GV_ConnectionRestricted = false;
        GV_UserInfoSet = true;
        Window = std::make_unique<TPrimaryForm>();
        ShowAlone(*Window);
        ASSERT_TRUE(PumpQtUntil(
            [&] { return Window->GetClientStatus() == CT_TClientState::Connected && !GV_IDRemote.get().isEmpty(); },
            std::chrono::seconds(30)));
        Window->settings().SetAllSettingsFields(QStringLiteral("test"));
    }
    void TearDown() override {
        Window.reset();
        GV_UserInfoSet = false;
        WindowAtLocalServiceTest::TearDown();
    }

    QAbstractButton* Switch(const char* name) const { return Window->settings().widgets().button(QLatin1String(name)); }
    QAbstractButton* MainSwitch() const { return Switch("scGPToggleSwitch_Enable2FA"); }
    QString Stored(const char* key) const { return Databases.User->GetConfigValueS(QLatin1String(key)); }

    // The second factor of this computer as the service keeps it.
    bool ServiceRequiresCode() {
        const QString id = GV_IDRemote.get();
        return Service.onServiceThread([id](LocalServiceCore& core) { return core.state().hostSecondFactor.required(id); });
    }
    void EnableAtService(const QString& secret) {
        const QString id = GV_IDRemote.get();
        Service.onServiceThread([id, secret](LocalServiceCore& core) { core.state().hostSecondFactor.enable(id, secret); });
    }
    // The code where-is-host answers a controller asking for this computer with its password.
    static QString WhereIsHostCode() {
        TRestThread worker(oWhereIsHost);
        worker.SetIdTargetRemote(GV_IDRemote.get());
        worker.SetPwdTargetRemote(GV_HostPassword.get());
        worker.Start();
        worker.WaitWithoutBlockingApp();
        return worker.getErrID();
    }

    // The requests after `after` whose path ends with `tail`.
    int RequestsTo(const QString& tail, uint64_t after) {
        int count = 0;
        for (const JournalEntry& entry : Service.journal().entriesFrom(after + 1))
            if (entry.kind == JournalKind::Request && entry.path.endsWith(tail))
                ++count;
        return count;
    }

    // Switches the main switch on; `drive` gets the enable dialog once it shows, from inside its
    // modal loop, and must not wait there: each of the dialog's steps waits for the web service
    // in an event loop of its own, which cannot end while a wait of the test's runs above it, so
    // later steps of a case go through When. Returns when the dialog has closed or hidden.
    void SwitchOnWith(std::function<void(TForm_TwoFactorAuth&)> drive) {
        dialog_test::onDialog(QStringLiteral("Form_TwoFactorAuth"), [drive](QWidget* form) {
            auto& dialog = *static_cast<TForm_TwoFactorAuth*>(form);
            drive(dialog);
            // A case that stopped half-way does not leave the test waiting for a user.
            QTimer::singleShot(60000, form, [&dialog] {
                if (dialog.isVisible())
                    dialog.btnAnnulla->click();
            });
        });
        MainSwitch()->click();
    }
    // Runs `step` from the event loop once `ready` holds, polling without waiting in place; gives
    // up after 30 s, leaving the dialog to SwitchOnWith's way out.
    static void When(std::function<bool()> ready, std::function<void()> step) {
        auto* timer = new QTimer;
        auto deadline = std::make_shared<QDeadlineTimer>(30000);
        QObject::connect(timer, &QTimer::timeout, [timer, deadline, ready = std::move(ready), step = std::move(step)] {
            const bool now = ready();
            if (!now && !deadline->hasExpired())
                return;
            timer->stop();
            timer->deleteLater();
            EXPECT_TRUE(now) << "a step of the dialog never came";
            if (now)
                step();
        });
        timer->start(10);
    }
    // The QR code and the secret shown (the provisioning request answered and drawn).
    static bool BarcodeShown(const TForm_TwoFactorAuth& dialog) {
        return !dialog.scGPLabel_Code->text().isEmpty() && dialog.PaintBox_QrCode->isVisible();
    }
    // The secret's code, taken early enough in its 30-second window that the service still reads
    // the same one however slow the machine.
    static QString FreshCode(const QString& secret) {
        dialog_test::waitPumping([] { return Clock::currentDateTime().toSecsSinceEpoch() % 30 < 20; }, 15000);
        return CurrentTotpCode(secret);
    }
    static QString WrongCode(const QString& secret) {
        QString code = CurrentTotpCode(secret);
        code[0] = QChar('0' + (code[0].digitValue() + 5) % 10);
        return code;
    }

    ProgramDatabases Databases;
    std::unique_ptr<TPrimaryForm> Window;
};
