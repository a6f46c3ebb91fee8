// The workstation lock through the commands it runs, which the test puts on PATH as scripts that
// journal their calls and answer with a chosen exit code: the session manager's lock first, the
// screen saver's only when that failed, and failure only when neither accepted.

#include "platform/workstation_lock.h"

#include "tests/support/qt_gtest_printers.h"
#include "tests/support/scoped_environment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

class WorkstationLockTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Bin.isValid()); }

    // `name` on PATH, exiting with `exitCode`; nullopt: no such command.
    void Command(const QString& name, std::optional<int> exitCode) {
        const QString path = QDir(Bin.path()).filePath(name);
        QFile::remove(path);
        if (!exitCode)
            return;
        QFile script(path);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\necho \"%1 $*\" >> '%2'\nexit %3\n")
                         .arg(name, Journal(), QString::number(*exitCode))
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString Journal() const { return QDir(Bin.path()).filePath(QStringLiteral("journal")); }
    QStringList Calls() const {
        QFile file(Journal());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir Bin;
};

TEST_F(WorkstationLockTest, TheSessionManagersLockFirstTheScreenSaversOnlyWhenThatFailed) {
    const QString session = QStringLiteral("loginctl lock-session");
    const QString saver = QStringLiteral("xdg-screensaver lock");
    const struct {
        const char* name;
        std::optional<int> sessionExit;
        std::optional<int> saverExit;
        bool locked;
        QStringList calls;
    } cases[] = {
        {"session manager accepts", 0, 0, true, {session}},
        {"session manager refuses", 1, 0, true, {session, saver}},
        {"no session manager", std::nullopt, 0, true, {saver}},
        {"neither accepts", 1, 3, false, {session, saver}},
        {"neither installed", std::nullopt, std::nullopt, false, {}},
    };
    ScopedEnvironment path("PATH", Bin.path().toStdString());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(Journal());
        Command(QStringLiteral("loginctl"), c.sessionExit);
        Command(QStringLiteral("xdg-screensaver"), c.saverExit);
        EXPECT_EQ(IWorkstationLock::create()->LockWorkStation(), c.locked);
        EXPECT_EQ(Calls(), c.calls);
    }
}

}  // namespace
