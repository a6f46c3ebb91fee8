// The web administration area against the local service: an administrator's address carries a
// fresh one-time token of the chosen account and reaches the opener (the pipe bridge's); anybody
// else gets the web service's home page; an account that asks for a second factor stands its
// "Require2FA" in the token; a refused account opens nothing.

#include "accounts_fixture.h"

#include "tests/support/recording_companion_hooks.h"
#include "ui/accounts/web_admin_area.h"
#include "ui/settings/language_menu.h"

#include <QRegularExpression>
#include <QUrlQuery>

using namespace accounts_test;

namespace {

class WebAdminArea : public AccountsTest {
protected:
    QStringList Open(const QString& role, const QString& chosen) {
        CT_TOperatorInfo session;
        session.sOperatorRole = role;
        GV_OperatorInfo = session;
        QStringList busy;
        OpenWebAdminArea({.chosenAccount = [chosen] { return chosen; },
                          .busy = [&](bool on) { busy << (on ? "on" : "off"); }});
        EXPECT_EQ(busy, (QStringList{"on", "off"}));
        return Hooks.Journal.calls();
    }
    QString Home() const { return QStringLiteral("https://127.0.0.1:%1/").arg(Service.port()); }

    RecordingCompanionHooks Hooks;
};

TEST_F(WebAdminArea, AnAdministratorGetsTheAreaWithATokenAndAnOperatorTheHomePage) {
    GV_LanguageAdminArea = QStringLiteral("it_IT");
    const QStringList calls = Open(QStringLiteral("Admin"), JoinAccount(kAdmin.username, Encrypted(kAdmin)));
    GV_LanguageAdminArea = QString();
    ASSERT_EQ(calls.size(), 1);
    static const QRegularExpression kOpen(QStringLiteral("^OpenURL\\((.*)\\)$"));
    const QUrl url(kOpen.match(calls[0]).captured(1));
    EXPECT_EQ(url.toString(QUrl::RemoveQuery), Home() + "home/login");
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue("prov"), "adminareahome");
    EXPECT_EQ(query.queryItemValue("lang"), "it_IT");
    EXPECT_FALSE(query.queryItemValue("pos").isEmpty());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{6}$")).match(query.queryItemValue("token")).hasMatch())
        << calls[0].toStdString();

    EXPECT_EQ(Open(QStringLiteral("user"), JoinAccount(kOperator.username, Encrypted(kOperator))).value(1),
              "OpenURL(" + Home() + ")");
}

TEST_F(WebAdminArea, ASecondFactorStandsInTheTokenAndARefusalOpensNothing) {
    EXPECT_EQ(GetWebAdminToken(JoinAccount(kTwoFactor.username, Encrypted(kTwoFactor))), "Require2FA");
    EXPECT_TRUE(GetWebAdminToken(JoinAccount(kAdmin.username, EncryptWithMachineKey("wrong"))).isEmpty());
    EXPECT_TRUE(GetWebAdminToken(QString()).isEmpty());
    Answer("POST", "/rest/api/oauth/otp", R"({"otp":)");
    EXPECT_TRUE(GetWebAdminToken(JoinAccount(kAdmin.username, Encrypted(kAdmin))).isEmpty());
    Service.clearOverrides();
    EXPECT_TRUE(Open(QStringLiteral("Admin"), QString()).isEmpty());
}

}  // namespace
