#pragma once
// A credentials prompt that answers what the test scripted, in place of the dialog, installed for
// the lifetime of the object; it records what it was asked.

#include "platform/credentials_prompt.h"

#include <QStringList>

class ScriptedCredentialsPrompt final : public ICredentialsPrompt {
public:
    CredentialsAnswer next;
    QStringList asked;  // "caption|message"

    ScriptedCredentialsPrompt() { CredentialsPrompt::install(this); }
    ~ScriptedCredentialsPrompt() override { CredentialsPrompt::install(nullptr); }
    ScriptedCredentialsPrompt(const ScriptedCredentialsPrompt&) = delete;
    ScriptedCredentialsPrompt& operator=(const ScriptedCredentialsPrompt&) = delete;

    void ask(const QString& caption, const QString& message, CredentialsAnswer& answer) override {
        asked << caption + QLatin1Char('|') + message;
        answer = next;
    }
};
