// One web-API answer through every reader of the account and address-book operations: each
// either raises the answer error the operation catches or gives what the answer holds (a list
// as long as its array, a login with every member when all are required); nothing may crash,
// recurse without bound or throw anything else.

#include "server/account_answer_readers.h"

#include <cstdint>
#include <cstdlib>
#include <functional>

namespace {

// Runs `read`; only the answer error may leave it.
void Tolerating(const std::function<void()>& read) {
    try {
        read();
    } catch (const WebApiAnswerError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::optional<WebApiAnswer> parsed;
    Tolerating([&] { parsed = WebApiAnswer::parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))); });
    if (!parsed)
        return 0;
    const WebApiAnswer& answer = *parsed;

    Tolerating([&] {
        TRestLogin login;
        ReadLoginAnswer(answer, LoginMembers::Required, login);
        if (!login.access_token || !login.expires_in)
            std::abort();
    });
    Tolerating([&] {
        TRestLogin login;
        ReadLoginAnswer(answer, LoginMembers::Optional, login);
        if (login.access_token.has_value() != answer.has("access_token"))
            std::abort();
    });
    Tolerating([&] {
        if (ReadComputers2_0(answer).size() != answer.objects("computers").size())
            std::abort();
    });
    Tolerating([&] {
        if (ReadGroups2_0(answer).size() != answer.objects("groups").size())
            std::abort();
    });
    Tolerating([&] { ReadGroupLites(answer); });
    const TGroupDetailList details = ReadGroupsDetail(answer);
    if (details.has_value() != answer.has("groups"))
        std::abort();
    return 0;
}
