// The home page's login box against the local service: each answer's message and title, no
// message for a cancelled code, nothing sent while the link is down; an accepted login saved
// with "Keep me logged in" and session-only without it.

#include "accounts_fixture.h"

#include "ui/accounts/login_box.h"
#include "ui/message_functions.h"

#include <QCheckBox>
#include <QTest>

using namespace accounts_test;

namespace {

class LoginBox : public AccountsTest {
protected:
    void SetUp() override {
        AccountsTest::SetUp();
        Box = std::make_unique<TLoginBox>(nullptr, LoginBoxParts{
                                                       .window = WindowHandle(),
                                                       .busy = [this](bool on) { Calls << (on ? "busy" : "idle"); },
                                                       .savedLogin = [this] { Calls << "savedLogin"; },
                                                       .sessionLogin = [this] { Calls << "sessionLogin"; },
                                                       .returnToPreviousPage = [this] { Calls << "back"; },
                                                       .openUrl = [this](const QString& url) { Calls << url; },
                                                   });
    }
    void Type(const QString& user, const QString& password, bool keep) {
        Box->scGPEdit_Username->setText(user);
        Box->scGPPasswordEdit_PasswordLogin->setText(password);
        Box->scGPCheckBox_StayLoggedAndSave->setChecked(keep);
    }
    // Logs in with Enter in the password box; the message it showed ("" for none).
    ShownMessage LoginShowing() {
        const std::shared_ptr<ShownMessage> shown = CatchMessage();
        QTest::keyClick(Box->scGPPasswordEdit_PasswordLogin, Qt::Key_Return);
        // When the login showed nothing the catcher is still waiting: a probe ends its wait.
        if (shown->title.isEmpty())
            MU_ShowWarning(QStringLiteral("probe"), QStringLiteral("probe"));
        return shown->title == QLatin1String("probe") ? ShownMessage{} : *shown;
    }

    std::unique_ptr<TLoginBox> Box;
    QStringList Calls;
};

TEST_F(LoginBox, EachRefusalShowsItsMessageAndLeavesNobodyLoggedIn) {
    const struct {
        const char* name;
        std::function<void()> prepare;
        QString user, password;
        QString title, text;
    } cases[] = {
        {"empty password", [] {}, kAdmin.username, "  ", "Warning", "Username or password not set"},
        {"wrong password", [] {}, kAdmin.username, "nope", "Warning",
         "Username or password is incorrect or account is invalid"},
        {"server error", [&] { Answer("POST", "/rest/api/oauth/clogin", "{}", 500); }, kAdmin.username,
         kAdmin.password, "Error", "Server connection temporarily unavailable "},
        {"hostile answer", [&] { Answer("POST", "/rest/api/oauth/clogin", R"({"access_token":)"); }, kAdmin.username,
         kAdmin.password, "Error", "Server connection temporarily unavailable "},
        {"link down", [&] { Window.ClientStatus = CT_TClientState::Disconnected; }, kAdmin.username, kAdmin.password,
         "Warning", "You are not connected with the server"},
        {"code cancelled", [] { AnswerCodeDialog(nullptr); }, kTwoFactor.username, kTwoFactor.password, "", ""},
        {"code refused", [] { AnswerCodeDialog(WrongCode); }, kTwoFactor.username, kTwoFactor.password, "Warning",
         "Invalid OTP Code"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Window.ClientStatus = CT_TClientState::Connected;
        Service.clearOverrides();
        test.prepare();
        Type(test.user, test.password, true);
        const uint64_t before = Now();
        const ShownMessage shown = LoginShowing();
        EXPECT_EQ(shown.title, test.title);
        EXPECT_EQ(shown.text, test.text);
        EXPECT_TRUE(GV_OperatorInfo.get().sOperatorRole.isEmpty());
        EXPECT_TRUE(SavedAccountRows().isEmpty());
        EXPECT_TRUE(TempCurrentMA().isEmpty());
        if (Window.ClientStatus != CT_TClientState::Connected) {
            EXPECT_TRUE(Requests(before).empty());
        }
    }
    EXPECT_FALSE(Calls.contains("savedLogin"));
    EXPECT_FALSE(Calls.contains("sessionLogin"));
}

TEST_F(LoginBox, KeepMeLoggedInSavesTheAccountAndWithoutItTheAccountLivesForTheSession) {
    Type(kOperator.username, kOperator.password, false);
    EXPECT_EQ(LoginShowing().text, "");
    EXPECT_EQ(Calls, (QStringList{"busy", "sessionLogin", "back", "idle"}));
    EXPECT_EQ(SplitAccount(TempCurrentMA()).user, kOperator.username);
    EXPECT_EQ(DecryptWithMachineKey(SplitAccount(TempCurrentMA()).encryptedPassword), kOperator.password);
    EXPECT_TRUE(SavedAccountRows().isEmpty());
    EXPECT_TRUE(ReadCurrentMA().user.isEmpty());
    EXPECT_EQ(GV_OperatorInfo.get().username, kOperator.username);
    EXPECT_TRUE(Box->scGPEdit_Username->text().isEmpty());
    EXPECT_TRUE(Box->scGPPasswordEdit_PasswordLogin->text().isEmpty());

    Calls.clear();
    AnswerCodeDialog(FreshCode);
    Type(QStringLiteral(" ") + kTwoFactor.username, kTwoFactor.password + QStringLiteral(" "), true);
    EXPECT_EQ(LoginShowing().text, "");
    EXPECT_EQ(Calls, (QStringList{"busy", "savedLogin", "back", "idle"}));
    EXPECT_EQ(ReadCurrentMA().user, kTwoFactor.username);
    EXPECT_EQ(DecryptWithMachineKey(ReadCurrentMA().encryptedPassword), kTwoFactor.password);
    EXPECT_EQ(SavedAccountRows().size(), 1);
    EXPECT_EQ(GV_OperatorInfo.get().username, kTwoFactor.username);
}

TEST_F(LoginBox, ForgotPasswordOpensTheRecoveryPageOfTheLanguage) {
    GV_LanguageCode = QStringLiteral("it");
    QTest::mouseClick(Box->scGPLabel_ForgotPassword, Qt::LeftButton);
    GV_LanguageCode = QString();
    ASSERT_EQ(Calls.size(), 1);
    EXPECT_EQ(Calls[0], "https://www.zandrexremote.com/it/password-recovery/");
}

}  // namespace
