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
std::atomic<ICredentialsPrompt*> installedPrompt{nullptr};

}  // namespace

namespace CredentialsPrompt {

ICredentialsPrompt& current() {
    ICredentialsPrompt* prompt = installedPrompt.load();
    return prompt ? *prompt : noPrompt;
}

void install(ICredentialsPrompt* prompt) { installedPrompt = prompt; }

}  // namespace CredentialsPrompt
