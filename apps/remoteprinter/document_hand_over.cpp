#include "apps/remoteprinter/document_hand_over.h"

#include "platform/data_roots.h"
#include "platform/opened_folder.h"
#include "platform/private_folder.h"
#include "platform/user_account.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr auto kTakeWait = std::chrono::seconds(60);
constexpr qsizetype kMaxPathBytes = 4096;

QString HandOverErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// What the child printed until it closed its output, or the time ran out.
QByteArray ReadUntilClosed(int fd, std::chrono::steady_clock::time_point deadline, bool& timedOut) {
    QByteArray output;
    char block[512];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            return output;
        }
        pollfd polled{fd, POLLIN, 0};
        const int ready = ::poll(&polled, 1, int(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || output.size() > kMaxPathBytes)
            return output;
        output.append(block, got);
    }
}

}  // namespace

QString HandedDocumentFolderName(uint32_t userId) { return QStringLiteral("ZandrexRemotePrint-%1").arg(userId); }

HandedDocument HandDocumentToUser(const QString& documentPath, uint32_t userId, const QString& program) {
    if (::geteuid() != 0)
        return {.problem = QStringLiteral("only root hands a document to another user")};
    const std::optional<UserAccount> account = FindUserAccount(userId);
    if (!account)
        return {.problem = QStringLiteral("user id %1 has no account").arg(userId)};
    const int document = ::open(QFile::encodeName(documentPath).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat facts {};
    if (document < 0 || ::fstat(document, &facts) != 0 || !S_ISREG(facts.st_mode)) {
        const QString why = document < 0 ? HandOverErrorText(errno) : QStringLiteral("no regular file");
        if (document >= 0)
            ::close(document);
        return {.problem = QStringLiteral("cannot read %1: %2").arg(documentPath, why)};
    }
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0) {
        ::close(document);
        return {.problem = QStringLiteral("no pipe: ") + HandOverErrorText(errno)};
    }
    // Everything the child needs is made before the fork: it only makes system calls.
    const QByteArray programBytes = QFile::encodeName(program);
    const QByteArray name = QFile::encodeName(QFileInfo(documentPath).fileName());
    const QByteArray dataRoot = "ZANDREX_DATA_ROOT=" + QFile::encodeName(DataRoots::dataRoot());
    char* arguments[] = {const_cast<char*>(programBytes.constData()), const_cast<char*>(kTakeDocumentSwitch),
                         const_cast<char*>(name.constData()), nullptr};
    char* environment[] = {const_cast<char*>("PATH=/usr/bin:/bin"),
                           DataRoots::dataRoot().isEmpty() ? nullptr : const_cast<char*>(dataRoot.constData()), nullptr};
    const uid_t user = account->userId;
    const gid_t group = account->groupId;
    const pid_t child = ::fork();
    if (child == 0) {
        if (::dup2(document, STDIN_FILENO) < 0 || ::dup2(output[1], STDOUT_FILENO) < 0 || ::setgroups(0, nullptr) != 0 ||
            ::setresgid(group, group, group) != 0 || ::setresuid(user, user, user) != 0)
            ::_exit(126);
        ::execve(arguments[0], arguments, environment);
        ::_exit(127);
    }
    ::close(output[1]);
    ::close(document);
    if (child < 0) {
        ::close(output[0]);
        return {.problem = QStringLiteral("cannot start the taking process: ") + HandOverErrorText(errno)};
    }
    bool timedOut = false;
    const QByteArray printed = ReadUntilClosed(output[0], std::chrono::steady_clock::now() + kTakeWait, timedOut);
    ::close(output[0]);
    if (timedOut)
        ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const QString path = QFile::decodeName(printed).trimmed();
    if (timedOut || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || path.isEmpty())
        return {.problem = timedOut ? QStringLiteral("the taking process did not end")
                                    : QStringLiteral("the taking process failed (status %1)").arg(status)};
    QFile::remove(documentPath);
    return {.path = path};
}

HandedDocument TakeHandedDocument(int source, const QString& name) {
    if (!OpenedFolder::isSingleName(name))
        return {.problem = QStringLiteral("not a file name: ") + name};
    QString error;
    const OpenedFolder folder = PreparePrivateFolder(DataRoots::tempFolder(), HandedDocumentFolderName(::geteuid()), error);
    if (!folder.valid())
        return {.problem = error};
    const QString path = CopyToNewPrivateFile(folder, name, source, error);
    return path.isEmpty() ? HandedDocument{.problem = error} : HandedDocument{.path = path};
}

void RemoveHandedDocument(const QString& path) {
    const QFileInfo document(path);
    const OpenedFolder folder = OpenedFolder::open(document.absolutePath(), false);
    if (folder.valid() && OpenedFolder::isSingleName(document.fileName()))
        ::unlinkat(folder.descriptor(), QFile::encodeName(document.fileName()).constData(), 0);
}
