#pragma once
// Asks the user for the name and password of an account. Plays the role of the Windows
// credentials prompt; the window that asks belongs to the user interface, which installs it.

#include <QString>
#include <cstdint>

struct CredentialsAnswer {
    uint32_t errorCode = 0;  // 0 answered; 1223 cancelled; 87, 1004, 1312 as the prompt reports
    QString user;            // as typed: "user" or "domain\user"
    QString domain;
    QString password;
};

class ICredentialsPrompt {
public:
    virtual ~ICredentialsPrompt() = default;
    // Modal: the main thread only. Fills answer; the caller wipes it after use.
    virtual void ask(const QString& caption, const QString& message, CredentialsAnswer& answer) = 0;
};

namespace CredentialsPrompt {
// The installed prompt; without one every question answers "cancelled" (nobody could answer).
ICredentialsPrompt& current();
// nullptr removes it. The caller keeps ownership and removes it before destroying it.
void install(ICredentialsPrompt* prompt);
}  // namespace CredentialsPrompt
