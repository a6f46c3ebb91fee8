#include "apps/zandrex_updater/program_session.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// An environment larger than this is not one a desktop session gives; it is not carried over.
constexpr qint64 kMostEnvironmentBytes = 1 << 20;

std::vector<char*> Pointers(std::vector<QByteArray>& words) {
    std::vector<char*> pointers;
    for (QByteArray& word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

// In the child of the child: the user's groups, then its group and id; false when any fails,
// so that nothing runs with rights it was not meant to keep.
bool BecomeUser(const ProgramSession& session) {
    const passwd* user = ::getpwuid(session.uid);
    if (user ? ::initgroups(user->pw_name, session.gid) != 0 : ::setgroups(0, nullptr) != 0)
        return false;
    return ::setgid(session.gid) == 0 && ::setuid(session.uid) == 0 && ::getuid() == session.uid;
}

}  // namespace

std::optional<ProgramSession> SessionOfProcess(pid_t pid) {
    struct stat owner {};
    const QByteArray folder = "/proc/" + QByteArray::number(pid);
    if (::stat(folder.constData(), &owner) != 0)
        return std::nullopt;
    QFile environ(QString::fromLatin1(folder + "/environ"));
    if (!environ.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = environ.read(kMostEnvironmentBytes + 1);
    if (bytes.size() > kMostEnvironmentBytes)
        return std::nullopt;
    ProgramSession session{.uid = owner.st_uid, .gid = owner.st_gid, .environment = {}};
    for (const QByteArray& entry : bytes.split('\0'))
        if (entry.contains('='))
            session.environment << QString::fromLocal8Bit(entry);
    return session;
}

bool StartProgramIn(const QString& program, const QString& folder, const std::optional<ProgramSession>& session, qint64& pid) {
    if (!session || session->uid == ::geteuid())
        return QProcess::startDetached(program, {}, folder, &pid);
    std::vector<QByteArray> argv{QFile::encodeName(program)};
    std::vector<QByteArray> envp;
    for (const QString& entry : session->environment)
        envp.push_back(entry.toLocal8Bit());
    std::vector<char*> argvPointers = Pointers(argv);
    std::vector<char*> envpPointers = Pointers(envp);
    const QByteArray where = QFile::encodeName(folder);
    // Two forks, so that the program is nobody's child here and the updater can end at once.
    // The grandchild's id comes back through the pipe, then either nothing (the pipe closed by a
    // successful exec) or one byte telling that it could not become the user or start.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (child == 0) {
        ::close(report[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            if (BecomeUser(*session) && ::chdir(where.constData()) == 0)
                ::execve(argvPointers[0], argvPointers.data(), envpPointers.data());
            const char failed = 1;
            (void)!::write(report[1], &failed, 1);
            ::_exit(127);
        }
        const qint64 started = grandchild;
        (void)!::write(report[1], &started, sizeof started);
        ::_exit(grandchild > 0 ? 0 : 1);
    }
    ::close(report[1]);
    qint64 started = -1;
    const bool told = ::read(report[0], &started, sizeof started) == ssize_t(sizeof started);
    char failed = 0;
    ssize_t more;
    while ((more = ::read(report[0], &failed, 1)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!told || started <= 0 || more != 0)
        return false;
    pid = started;
    return true;
}
