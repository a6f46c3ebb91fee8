#pragma once
// OpenWebAdminArea: the web administration area for an administrator (its login page with a
// one-time token of the chosen account), the web service's home page for anybody else. Main
// thread.

#include <QString>
#include <functional>

struct WebAdminAreaParts {
    // The account chosen on the settings page ("user|encrypted password"); empty when the
    // use-account toggle is off or no account is saved.
    std::function<QString()> chosenAccount{};
    // The busy bar and the admin-area button: true while the address is being made.
    std::function<void(bool)> busy{};
    // The opener; empty: OpenWebPage (the pipe bridge, else the shell).
    std::function<void(const QString&)> openUrl{};
};

// The one-time token of the administration area for the account: the service's token, or
// "Require2FA" when the account asks for a second factor; empty on any failure.
QString GetWebAdminToken(const QString& ChosenAccount);

void OpenWebAdminArea(const WebAdminAreaParts& Parts);
