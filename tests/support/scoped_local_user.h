#pragma once
// A second local account for one test: made by useradd when the test runs as root, removed by
// userdel when the object goes, a failed assertion included. It has no home, no password and no
// login shell; its name carries this process's id, so two test programs never share one.

#include "tests/support/finished_child_process.h"

#include <QString>
#include <pwd.h>
#include <unistd.h>

class ScopedLocalUser {
public:
    ScopedLocalUser() {
        if (::geteuid() != 0) {
            FWhyNot = QStringLiteral("needs root: only root can make a second local account");
            return;
        }
        const QString name = QStringLiteral("zro%1").arg(::getpid());
        const FinishedChild made = RunChildToEnd(
            QStringLiteral("useradd"), {QStringLiteral("--no-create-home"), QStringLiteral("--home-dir"),
                                        QStringLiteral("/nonexistent"), QStringLiteral("--shell"),
                                        QStringLiteral("/usr/sbin/nologin"), QStringLiteral("--comment"),
                                        QStringLiteral("zandrex-remote test account"), name});
        const passwd* entry = ::getpwnam(name.toLocal8Bit().constData());
        if (made.exitCode != 0 || !entry) {
            FWhyNot = QStringLiteral("useradd failed: ") + QString::fromStdString(made.errors);
            return;
        }
        FName = name;
        FUid = entry->pw_uid;
        FGid = entry->pw_gid;
    }
    ~ScopedLocalUser() {
        if (!FName.isEmpty())
            RunChildToEnd(QStringLiteral("userdel"), {FName});
    }
    ScopedLocalUser(const ScopedLocalUser&) = delete;
    ScopedLocalUser& operator=(const ScopedLocalUser&) = delete;

    bool made() const { return !FName.isEmpty(); }
    // Why there is no account (for GTEST_SKIP).
    QString whyNot() const { return FWhyNot; }
    QString name() const { return FName; }
    uid_t uid() const { return FUid; }
    gid_t gid() const { return FGid; }

private:
    QString FName;
    QString FWhyNot;
    uid_t FUid = 0;
    gid_t FGid = 0;
};
