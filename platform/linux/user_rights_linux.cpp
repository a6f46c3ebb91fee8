#include "platform/user_rights.h"

#include "platform/last_error.h"
#include "platform/linux/password_check.h"

#include <QFileInfo>
#include <acl/libacl.h>
#include <algorithm>
#include <cstring>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* AdministratorGroups[] = {"sudo", "wheel", "admin"};

bool isAdministratorGroup(gid_t gid) {
    group entry{};
    group* result = nullptr;
    std::vector<char> buffer(16384);
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &result) != 0 || !result)
        return false;
    for (const char* name : AdministratorGroups)
        if (std::strcmp(result->gr_name, name) == 0)
            return true;
    return false;
}

bool anyAdministratorGroup(const std::vector<gid_t>& groups) {
    for (const gid_t gid : groups)
        if (isAdministratorGroup(gid))
            return true;
    return false;
}

struct Account {
    uid_t uid = 0;
    gid_t gid = 0;
    QByteArray name;
};

std::optional<Account> accountNamed(const QString& userName) {
    passwd entry{};
    passwd* result = nullptr;
    std::vector<char> buffer(16384);
    const QByteArray name = userName.toLocal8Bit();
    const int failure = ::getpwnam_r(name.constData(), &entry, buffer.data(), buffer.size(), &result);
    if (failure != 0 || !result) {
        LastError::set(failure != 0 ? LastError::fromErrno(failure) : LastError::NoneMapped);
        return std::nullopt;
    }
    return Account{result->pw_uid, result->pw_gid, name};
}

// The access lists of the folder reduced to its mode bits: named entries and the default list go.
// The default list can only be removed by name: the handle's own name under /proc keeps it on the
// folder that was opened.
bool reduceAclToMode(int folder, mode_t mode) {
    acl_t acl = ::acl_from_mode(mode);
    if (!acl)
        return false;
    const bool accessSet = ::acl_set_fd(folder, acl) == 0 || errno == ENOTSUP;
    ::acl_free(acl);
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(folder);
    return accessSet && (::acl_delete_def_file(self.constData()) == 0 || errno == ENOTSUP);
}

class LinuxUserRights final : public IUserRights {
public:
    bool processIsAdministrator() const override {
        LastError::set(LastError::NoError);
        if (::getuid() == 0)
            return true;
        std::vector<gid_t> groups(static_cast<size_t>(std::max(::getgroups(0, nullptr), 0)));
        groups.resize(static_cast<size_t>(std::max(::getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
        groups.push_back(::getgid());
        groups.push_back(::getegid());
        return anyAdministratorGroup(groups);
    }

    bool processIsElevated() const override {
        LastError::set(LastError::NoError);
        return ::geteuid() == 0;
    }

    std::optional<uint32_t> userId(const QString& userName) const override {
        LastError::set(LastError::NoError);
        const auto account = accountNamed(userName);
        return account ? std::optional<uint32_t>(account->uid) : std::nullopt;
    }

    bool userIsAdministrator(const QString& userName) const override {
        LastError::set(LastError::NoError);
        const auto account = accountNamed(userName);
        if (!account)
            return false;
        if (account->uid == 0)
            return true;
        int count = 64;
        std::vector<gid_t> groups(static_cast<size_t>(count));
        if (::getgrouplist(account->name.constData(), account->gid, groups.data(), &count) < 0) {
            groups.resize(static_cast<size_t>(count));
            ::getgrouplist(account->name.constData(), account->gid, groups.data(), &count);
        }
        groups.resize(static_cast<size_t>(count));
        return anyAdministratorGroup(groups);
    }

    bool keepFolderToOwner(const QString& folder, uint32_t mode) const override {
        LastError::set(LastError::NoError);
        const QByteArray path = QFileInfo(folder).absoluteFilePath().toLocal8Bit();
        // Opened without following a link, and every change made on that same handle, so a link
        // or a file swapped in cannot be what is changed.
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            LastError::set(errno == ELOOP || errno == ENOTDIR ? LastError::InvalidParameter : LastError::fromErrno(errno));
            return false;
        }
        struct stat facts {};
        bool done = ::fstat(fd, &facts) == 0;
        if (done && facts.st_uid != ::geteuid()) {
            if (::geteuid() == 0)
                done = ::fchown(fd, 0, 0) == 0;
            else {
                errno = EPERM;
                done = false;
            }
        }
        const mode_t kept = facts.st_mode & static_cast<mode_t>(mode) & 07777;
        done = done && ::fchmod(fd, kept) == 0 && reduceAclToMode(fd, kept & 0777);
        if (!done)
            LastError::set(LastError::fromErrno(errno));
        ::close(fd);
        return done;
    }

    bool checkPassword(const QString& userName, const QString& password) const override {
        LastError::set(LastError::NoError);
        const QByteArray user = userName.toLocal8Bit();
        QByteArray secret = password.toUtf8();
        const bool accepted = !user.isEmpty() && !user.startsWith('-') &&
                              (::geteuid() == 0 ? PamPasswordAccepted(user, secret) : SuPasswordAccepted(user, secret));
        secret.fill('\0');
        if (!accepted)
            LastError::set(LastError::LogonFailure);
        return accepted;
    }
};

}  // namespace

std::unique_ptr<IUserRights> IUserRights::create() { return std::make_unique<LinuxUserRights>(); }
