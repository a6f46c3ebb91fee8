#pragma once
// Who ran the program the updater replaces, and in which environment, so that the new program
// starts as that user in that session. The updater itself runs with administrator rights, and
// the elevation that started it gave it an environment of its own (no display, no session bus):
// a program restarted from that would run as the administrator on no screen.

#include <QStringList>
#include <optional>
#include <sys/types.h>

struct ProgramSession {
    uid_t uid = 0;
    gid_t gid = 0;
    QStringList environment;  // NAME=VALUE, as the process had it
};

// The user and environment of a running process; nothing when it is gone or unreadable.
std::optional<ProgramSession> SessionOfProcess(pid_t pid);

// Starts `program` in `folder`, detached. With a session, as its user (groups included) and with
// its environment; else as this process, with its own. The new process's id in `pid`.
bool StartProgramIn(const QString& program, const QString& folder, const std::optional<ProgramSession>& session, qint64& pid);
