#pragma once
// The surroundings of the account tests: the local service on loopback as the web service with
// three accounts (an administrator, an operator, an account with a second factor), the user's and
// the machine's encrypted databases, a machine identity of the test's own, a recorded main window
// whose signalling link is up, and helpers that answer the modal dialogs the calls show.

#include "foundation/global_vars.h"
#include "foundation/string_encryption.h"
#include "mainform/status_role.h"
#include "platform/clock.h"
#include "tests/support/fake_machine_identity.h"
#include "tests/support/local_service_beside_program.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/recording_main_form.h"
#include "tests/support/web_api_at_local_service.h"
#include "tests/ui/dialog_test_support.h"
#include "tests/ui/program_databases.h"
#include "tools/localservice/local_service_core.h"
#include "tools/localservice/totp.h"
#include "ui/accounts/otp_code_request_form.h"
#include "ui/accounts/saved_accounts.h"
#include "ui/borderless_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace accounts_test {

inline const QString kSecret = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");
inline const ServiceAccount kAdmin{.username = "ada@example.test", .password = "pw-ada", .roles = "Admin",
                                   .idUser = "11", .idMasterAccount = "7", .maUsername = "master",
                                   .firstname = "Ada", .lastname = "Lovelace"};
inline const ServiceAccount kOperator{.username = "carl@example.test", .password = "pw-carl", .roles = "user",
                                      .idUser = "13", .maUsername = "master", .firstname = "Carl",
                                      .lastname = "Carl"};
inline const ServiceAccount kTwoFactor{.username = "bob@example.test", .password = "pw-bob", .roles = "user",
                                       .idUser = "12", .maUsername = "master", .firstname = "Bob",
                                       .lastname = "Builder", .totpSecret = kSecret};

// The account's current code, taken early enough in its 30-second window that the service,
// which accepts only the current window, still reads the same one however slow the machine.
inline QString FreshCode() {
    dialog_test::waitPumping([] { return Clock::currentDateTime().toSecsSinceEpoch() % 30 < 20; }, 15000);
    return CurrentTotpCode(kSecret);
}

// A six-digit code that is not the account's current one.
inline QString WrongCode() {
    QString code = CurrentTotpCode(kSecret);
    code[0] = QChar('0' + (code[0].digitValue() + 5) % 10);
    return code;
}

// What a message box showed.
struct ShownMessage {
    QString title;
    QString text;
};

class AccountsTest : public ::testing::Test, public LocalServiceBesideProgram {
protected:
    void SetUp() override {
        ASSERT_EQ(StartLocalService(), "");
        PointWebApiAtLocalService(Service.port());
        GV_IDRemote = QStringLiteral("111222333");
        GV_DebugMode = true;
        ASSERT_EQ(Databases.Install(), "");
        Service.onServiceThread([](LocalServiceCore& core) {
            for (const ServiceAccount& account : {kAdmin, kOperator, kTwoFactor})
                core.state().accounts.add(account);
        });
        Window.ClientStatus = CT_TClientState::Connected;
        ResetSession();
    }
    void TearDown() override {
        ResetSession();
        GV_NewConnectionParam = TNewConnectionParam{};
    }
    static void ResetSession() {
        GV_OperatorInfo = CT_TOperatorInfo{};
        GV_TokenRestApiInfo = CT_TTokenRestApiInfo{};
        SetTempCurrentMA(QString());
    }

    MainFormHandle<IStatusRole> WindowHandle() { return Window.interfaceHandle<IStatusRole>(); }

    // The requests the service received after `afterSequence`, in order.
    std::vector<JournalEntry> Requests(uint64_t afterSequence) {
        std::vector<JournalEntry> requests;
        for (JournalEntry& entry : Service.journal().entriesFrom(afterSequence + 1))
            if (entry.kind == JournalKind::Request)
                requests.push_back(std::move(entry));
        return requests;
    }
    uint64_t Now() { return Service.journal().lastSequence(); }

    void Answer(const QString& verb, const QString& path, const QByteArray& body, int status = 200) {
        Service.setOverride(verb, path, {.status = status, .body = body});
    }

    // The next verification-code dialog gets the code `code` gives when it shows, typed and
    // "Ok"; without `code` it is cancelled.
    static void AnswerCodeDialog(QString (*code)()) {
        dialog_test::onDialog(QStringLiteral("Form_OtpCodeRequest"), [code](QWidget* form) {
            auto* dialog = static_cast<TForm_OtpCodeRequest*>(form);
            if (!code) {
                dialog->btnAnnulla->click();
                return;
            }
            dialog->scGPEdit_VerificationCode->setText(code());
            dialog->btnEnable->click();
        });
    }

    // The next message box's title and text, closed with its first button.
    static std::shared_ptr<ShownMessage> CatchMessage() {
        auto shown = std::make_shared<ShownMessage>();
        dialog_test::onDialog(QStringLiteral("MessageForm"), [shown](QWidget* form) {
            shown->title = static_cast<TBorderlessDialog*>(form)->TitleText();
            shown->text = form->findChild<QLabel*>(QStringLiteral("MessageLabel"))->text();
            form->findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
        });
        return shown;
    }

    static QString Encrypted(const ServiceAccount& account) { return EncryptWithMachineKey(account.password); }

    FakeMachineIdentity Machine;
    ProgramDatabases Databases;
    RecordingMainForm Window;
    ProgramLogCapture Log;
};

}  // namespace accounts_test
