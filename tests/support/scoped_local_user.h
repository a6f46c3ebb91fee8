#pragma once
// A local account of the test's own, for the part of a user who is not root: made with useradd when
// the object is made, removed with userdel when it goes (also when the test failed half-way). It
// carries the mark of the test accounts (test_users.sh), so a leftover of a run that was killed is
// removed by the next one, and no account without the mark is ever touched. Root only.

#include "tests/support/finished_child_process.h"

#include <QString>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

class ScopedLocalUser {
public:
    // `tag`: a few lower-case letters that keep two such accounts of one test apart.
    explicit ScopedLocalUser(const char* tag) {
        if (::geteuid() != 0) {
            FWhyNot = QStringLiteral("needs root: only root can make a second local user");
            return;
        }
        FName = QStringLiteral("zr%1%2").arg(QLatin1String(tag)).arg(::getpid(), 0, 16);
        removeIfOurs();
        const FinishedChild added = RunChildToEnd({"useradd", "--no-create-home", "--home-dir", "/nonexistent", "--shell",
                                                   "/bin/sh", "--comment", kMark, FName.toStdString()},
                                                  {.mergeErrors = true});
        const passwd* entry = ::getpwnam(FName.toLocal8Bit().constData());
        if (added.exitCode != 0 || entry == nullptr) {
            FWhyNot = QStringLiteral("useradd %1 failed: %2").arg(FName, QString::fromStdString(added.output));
            return;
        }
        FUserId = entry->pw_uid;
        FGroupId = entry->pw_gid;
    }
    ~ScopedLocalUser() {
        if (FUserId != 0)
            removeIfOurs();
    }
    ScopedLocalUser(const ScopedLocalUser&) = delete;
    ScopedLocalUser& operator=(const ScopedLocalUser&) = delete;

    bool made() const { return FUserId != 0; }
    QString whyNot() const { return FWhyNot; }
    QString name() const { return FName; }
    uid_t userId() const { return FUserId; }
    gid_t groupId() const { return FGroupId; }

    // Runs `act` in a child process that has taken this user's identity and nothing of root's;
    // true when it returned true. The child is forked from a process with threads: `act` makes
    // system calls only (no allocation), on data the caller prepared.
    bool runAs(const std::function<bool()>& act) const {
        const pid_t child = ::fork();
        if (child < 0)
            return false;
        if (child == 0) {
            const bool took = ::setgroups(0, nullptr) == 0 && ::setgid(FGroupId) == 0 && ::setuid(FUserId) == 0;
            ::_exit(took && act() ? 0 : 1);
        }
        int status = 0;
        return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    static constexpr char kMark[] = "zandrex-remote test account";

    void removeIfOurs() const {
        const passwd* entry = ::getpwnam(FName.toLocal8Bit().constData());
        if (entry != nullptr && QString::fromLocal8Bit(entry->pw_gecos) == QLatin1String(kMark))
            RunChildToEnd({"userdel", FName.toStdString()});
    }

    QString FName;
    QString FWhyNot;
    uid_t FUserId = 0;
    gid_t FGroupId = 0;
};
