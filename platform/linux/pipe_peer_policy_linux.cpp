#include "platform/pipe_peer_policy.h"

#include <optional>
#include <pwd.h>
#include <unistd.h>

namespace {

std::optional<uint32_t> uidOfUser(const QString& userName) {
    if (userName.isEmpty())
        return std::nullopt;
    passwd entry{};
    passwd* result = nullptr;
    char buffer[4096];
    const QByteArray name = userName.toLocal8Bit();
    if (::getpwnam_r(name.constData(), &entry, buffer, sizeof buffer, &result) != 0 || result == nullptr)
        return std::nullopt;
    return uint32_t(result->pw_uid);
}

}  // namespace

PipePeerPolicy::PipePeerPolicy() : FSessions(ISessionDirectory::create()) {}

PipePeerPolicy::PipePeerPolicy(std::shared_ptr<const ISessionDirectory> sessions, AlsoAdmits alsoAdmits)
    : FSessions(sessions ? std::move(sessions) : ISessionDirectory::create()), FAlsoAdmits(std::move(alsoAdmits)) {}

bool PipePeerPolicy::admits(uint32_t uid) const {
    if (uid == 0 || uid == uint32_t(::geteuid()))
        return true;
    if (uidOfUser(FSessions->sessionUserName(FSessions->currentSessionId())) == uid)
        return true;
    return FAlsoAdmits && FAlsoAdmits(uid);
}
