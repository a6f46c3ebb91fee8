#pragma once
// A folder held by its descriptor. What is done in it through this object happens in that very
// folder even when its path changes meanwhile (a component renamed away, a symbolic link put in
// its place): the path is resolved once, when the folder is opened, and every name given later is
// one component, never a path, under which a symbolic link is never followed.

#include <QString>
#include <sys/stat.h>
#include <sys/types.h>

class OpenedFolder {
public:
    OpenedFolder() = default;
    ~OpenedFolder();
    OpenedFolder(OpenedFolder&& other) noexcept;
    OpenedFolder& operator=(OpenedFolder&& other) noexcept;
    OpenedFolder(const OpenedFolder&) = delete;
    OpenedFolder& operator=(const OpenedFolder&) = delete;

    // Opens the absolute folder `path`, creating its missing components (0755 less the umask)
    // when `create`. A symbolic link on the way is followed only when root or the running user
    // owns it (the system's own layout, links the user made); a link of anyone else fails with
    // ELOOP, as does a path that loops. Invalid on failure, systemError telling why. Any thread.
    static OpenedFolder open(const QString& path, bool create, int* systemError = nullptr);

    bool valid() const { return FFd >= 0; }
    int descriptor() const { return FFd; }
    // The path it was opened by, for logs and events; never used to reach it again.
    QString path() const { return FPath; }
    QString pathOf(const QString& name) const;

    // A name may be used in a folder: one component, not "." or "..", no "/" or NUL.
    static bool isSingleName(const QString& name);

    // Makes the folder `name` in it with exactly `mode` and opens it; fails (EEXIST) when the name
    // is taken, whatever it is.
    OpenedFolder makeFolder(const QString& name, mode_t mode, int* systemError = nullptr) const;
    // The folder itself belongs to the running user and nobody else may write in it.
    bool isPrivate() const;
    // What `name` is in it, the link itself for a symbolic link; false when there is nothing.
    bool entryInfo(const QString& name, struct stat& info) const;
    // open(2) of `name` in it that never follows a symbolic link there (ELOOP) nor leaves the
    // folder; -1 with errno set on failure.
    int openEntry(const QString& name, int flags, mode_t mode = 0) const;

private:
    OpenedFolder(int fd, QString path) : FFd(fd), FPath(std::move(path)) {}
    int FFd = -1;
    QString FPath;
};
