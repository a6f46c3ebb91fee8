#include "platform/user_program_start.h"

#include "platform/last_error.h"
#include "platform/linux/password_check.h"
#include "platform/user_account.h"

#include <QDir>
#include <QFileInfo>
#include <unistd.h>

namespace {

constexpr char kDefaultPath[] = "/usr/local/bin:/usr/bin:/bin";

// A word for the shell: in single quotes, each quote written as '\''.
QByteArray ShellWord(const QString& text) {
    QByteArray word = text.toLocal8Bit();
    word.replace('\'', "'\\''");
    return '\'' + word + '\'';
}

// The su command that starts the program in a session of its own and prints its process id.
QByteArray SuStartCommand(const UserProgramStart& start) {
    QByteArray command = "(";
    if (!start.workingFolder.isEmpty())
        command += "cd " + ShellWord(start.workingFolder) + " || exit 2; ";
    command += "exec env";
    for (const QString& entry : start.addedEnvironment)
        command += ' ' + ShellWord(entry);
    command += " setsid " + ShellWord(start.program);
    for (const QString& argument : start.arguments)
        command += ' ' + ShellWord(argument);
    command += " </dev/null >/dev/null 2>&1) & echo $!";
    return command;
}

}  // namespace

QStringList AccountEnvironment(const UserAccount& account) {
    return {QStringLiteral("HOME=") + account.home, QStringLiteral("USER=") + account.name,
            QStringLiteral("LOGNAME=") + account.name, QStringLiteral("SHELL=") + account.shell,
            QStringLiteral("PATH=") + QLatin1String(kDefaultPath)};
}

ChildStarted StartProgramAsUser(const QString& userName, const QString& password, const UserProgramStart& start) {
    const std::optional<UserAccount> account = FindUserAccount(userName);
    const QByteArray name = userName.toLocal8Bit();
    const QByteArray secret = password.toLocal8Bit();
    const QFileInfo program(start.program);
    if (!program.exists())
        return {0, LastError::FileNotFound};
    if (::geteuid() != 0) {
        const std::optional<QByteArray> printed = account ? SuRunCommand(name, secret, SuStartCommand(start)) : std::nullopt;
        if (!printed)
            return {0, LastError::LogonFailure};
        const uint32_t id = printed->toUInt();
        return {id, id != 0 ? 0u : uint32_t(LastError::AccessDenied)};
    }
    if (!account || !PamPasswordAccepted(name, secret))
        return {0, LastError::LogonFailure};
    ProcessSpawner* spawner = ProcessSpawner::instance();
    if (spawner == nullptr)
        return {0, LastError::NotEnoughMemory};
    ChildStart child;
    child.program = start.program;
    child.arguments = start.arguments;
    child.environment = AccountEnvironment(*account) + start.addedEnvironment;
    child.workingFolder = start.workingFolder.isEmpty() && QFileInfo(account->home).isDir() ? account->home : start.workingFolder;
    if (child.workingFolder.isEmpty())
        child.workingFolder = QStringLiteral("/");
    child.newSession = true;
    child.identity = ChildIdentity{account->userId, account->groupId, account->groups};
    return spawner->start(child);
}
