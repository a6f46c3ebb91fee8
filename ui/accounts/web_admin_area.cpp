#include "ui/accounts/web_admin_area.h"

#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "server/rest_thread.h"
#include "ui/accounts/account_web_pages.h"
#include "ui/accounts/saved_accounts.h"
#include "ui/settings/language_menu.h"

QString GetWebAdminToken(const QString& ChosenAccount) {
    try {
        const CurrentAccount account = SplitAccount(ChosenAccount);
        if (account.user.isEmpty() || account.encryptedPassword.isEmpty())
            return {};
        TRestThread otp(oGetOTP);
        otp.set_usernameM(account.user);
        otp.set_passwordM(account.encryptedPassword);
        otp.SetGrantType(QStringLiteral("password"));
        otp.SetRequester(GV_IDRemote.get());
        otp.Start();
        otp.WaitWithoutBlockingApp();
        if (!otp.get_result())
            return {};
        return otp.Require2FA().isEmpty() ? otp.GetToken() : otp.Require2FA();
    } catch (...) {
        GF_WriteLog(QStringLiteral("[GetWebAdminToken] EX ") + CurrentExceptionText(), true);
        return {};
    }
}

void OpenWebAdminArea(const WebAdminAreaParts& Parts) {
    if (Parts.busy)
        Parts.busy(true);
    try {
        QString url;
        if (GV_OperatorInfo.get().sOperatorRole != QLatin1String("Admin")) {
            url = WebServiceHomeUrl();
        } else if (const QString token = GetWebAdminToken(Parts.chosenAccount ? Parts.chosenAccount() : QString());
                   !token.isEmpty()) {
            url = WebAdminAreaUrl(GV_LanguageAdminArea.get(), token);
        }
        if (!url.isEmpty())
            Parts.openUrl ? Parts.openUrl(url) : OpenWebPage(url);
    } catch (...) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.scGPCharGlyphButton_AdminAreaClick] error: ") + CurrentExceptionText(),
                    false);
    }
    if (Parts.busy)
        Parts.busy(false);
}
