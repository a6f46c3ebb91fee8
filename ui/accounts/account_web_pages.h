#pragma once
// The web pages the account part opens: the web service's home page, the login page of its
// administration area, the product site's password-recovery page, and the opening itself
// (through the pipe bridge in the user's session, the shell as fallback). Any thread for the
// addresses; the opening on the main thread.

#include <QString>

// The web service's home page: the account server's address ("https://host:port/").
QString WebServiceHomeUrl();
// "/home/login" of the web service with prov "adminareahome", pos, lang and token.
QString WebAdminAreaUrl(const QString& Language, const QString& Token);
// The password-recovery page of the product site in the given language code.
QString PasswordRecoveryUrl(const QString& Language);
// GF_OpenURLByPipeApp, then QDesktopServices when the bridge could not take it.
void OpenWebPage(const QString& Url);
