#pragma once
// The running processes as the program sees them (plays the role of the system's process
// snapshot): the instance search, the companion checks and the kill by name all walk this list.

#include <QList>
#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>

struct ProcessEntry {
    uint32_t processId = 0;
    uint32_t parentId = 0;
    // The executable's full path with a trailing " (deleted)" cut; empty when unreadable.
    QString fullPath;
    // The name as listed: the executable's file name; when the executable is unreadable, the file
    // name of the command line's first argument, else the kernel's short name (comm).
    QString name;
    // X display number + 1 of the DISPLAY in the process's environment, 0 without one; empty when
    // the environment cannot be read (such a process matches no session).
    std::optional<uint32_t> sessionId;
    // ZANDREX_DATA_ROOT of the process's environment: the installation it belongs to (empty for
    // the system locations, or when the environment cannot be read).
    QString dataRoot;
    // Ended but not yet reaped by its parent.
    bool zombie = false;

    // The file name or the whole text of the listed name or of the full path equals exeName
    // without regard to case; a name ending ".exe" also matches without that ending
    // ("ZandrexRemoteSystem.exe" matches "ZandrexRemoteSystem").
    bool matchesName(const QString& exeName) const;
};

// Every process under procFolder (the system's /proc unless a test builds its own tree), in
// ascending id order; a process that ends during the walk is left out. Any thread.
QList<ProcessEntry> ListProcesses(const QString& procFolder = QStringLiteral("/proc"));

// One process; empty when it does not exist (or ended while it was read). Any thread.
std::optional<ProcessEntry> ReadProcess(uint32_t processId, const QString& procFolder = QStringLiteral("/proc"));

// The first process (lowest id) matching exeName (ProcessEntry::matchesName), and running in
// sessionId when one is given; empty when none. Any thread.
std::optional<ProcessEntry> FindProcess(const QString& exeName, std::optional<uint32_t> sessionId = std::nullopt);

// The executable's full path with a trailing " (deleted)" cut; empty when it cannot be read, the
// reason left as the thread's last error (2 when the process does not exist, 5 when it may not be
// read). Any thread.
QString ReadProcessImagePath(uint32_t processId, const QString& procFolder = QStringLiteral("/proc"));

// Waits until the process has ended (a zombie not yet reaped counts as ended), at most `limit`;
// true when it has, false when it still runs at the limit. Waits on the process itself, not on
// a clock: it returns as soon as the process ends. Any thread.
bool WaitForProcessEnd(uint32_t processId, std::chrono::milliseconds limit);
