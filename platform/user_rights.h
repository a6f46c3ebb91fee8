#pragma once
// The rights questions the program asks before it decides how to start, elevate or install
// itself, and the two actions that need rights: keeping a folder to its owner and checking a local
// account's password. Plays the role of the Windows token queries, the Administrators group,
// access lists and network logons. Every call leaves LastError for its thread.

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

class IUserRights {
public:
    virtual ~IUserRights() = default;
    // The process's user counts as an administrator: real user root, or a member of "sudo",
    // "wheel" or "admin" through any of the process's groups (real, effective, supplementary).
    // Any thread.
    virtual bool processIsAdministrator() const = 0;
    // The process runs with the effective user root. Any thread.
    virtual bool processIsElevated() const = 0;
    // The user id of a local account; none when the name is unknown. Any thread.
    virtual std::optional<uint32_t> userId(const QString& userName) const = 0;
    // The account is root or belongs to "sudo", "wheel" or "admin" (its primary group or a group
    // listing it). Any thread.
    virtual bool userIsAdministrator(const QString& userName) const = 0;
    // Folders only (a symbolic link or a file is refused), and only one this process's user owns;
    // root also takes over a folder of another account (root's group then). The mode keeps only
    // the bits of `mode` it already had (a folder is narrowed, never widened), and every
    // access-list entry beyond the mode goes, the default list included, so that nothing made
    // inside later is opened to others either. A file system without access lists counts as
    // done. Any thread.
    virtual bool keepFolderToOwner(const QString& folder, uint32_t mode) const = 0;
    // Whether password opens that local account: PAM when the process is root (its failure delay
    // skipped), else su on a pseudo-terminal. Any thread; blocks while the check runs.
    virtual bool checkPassword(const QString& userName, const QString& password) const = 0;
    static std::unique_ptr<IUserRights> create();  // the Linux implementation
};
