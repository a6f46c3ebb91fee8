#include "platform/credentials_prompt.h"

#include "platform/last_error.h"

#include <atomic>

namespace {

class NoCredentialsPrompt final : public ICredentialsPrompt {
public:
    void ask(const QString&, const QString&, CredentialsAnswer& answer) override {
        answer = CredentialsAnswer{};
        answer.errorCode = LastError::Cancelled;
    }
};

NoCredentialsPrompt noPrompt;
std::atomic<ICredentialsPrompt*> installed{nullptr};

}  // namespace

namespace CredentialsPrompt {

ICredentialsPrompt& current() {
    ICredentialsPrompt* prompt = installed.load();
    return prompt ? *prompt : noPrompt;
}

void install(ICredentialsPrompt* prompt) { installed = prompt; }

}  // namespace CredentialsPrompt
