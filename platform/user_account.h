#pragma once
// Local accounts as the program needs them to act for a session's user: who they are (ids,
// groups, home, shell), where their folders are, and the credentials a running process holds.
// Plays the role of the Windows user tokens, profiles and known folders of another user.

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

struct UserAccount {
    QString name;
    uint32_t userId = 0;
    uint32_t groupId = 0;
    std::vector<uint32_t> groups;  // every group the account belongs to, its primary one included
    QString home;
    QString shell;
};

// The account of that name from the password database; none when unknown. Any thread.
std::optional<UserAccount> FindUserAccount(const QString& name);
// The account of that user id; none when unknown. Any thread.
std::optional<UserAccount> FindUserAccount(uint32_t userId);

// A user's folders by the program's folder map, each without a trailing separator: desktop (the
// XDG desktop folder named in the user's ~/.config/user-dirs.dirs, else ~/Desktop), profile (the
// home), local application data (the folder holding the user's data folder, ~/.local/share) and
// roaming application data (the configuration home, ~/.config). Under a data root the desktop,
// local and roaming folders move there as they do for the own user. The user's files are read
// with this process's rights. Any thread.
struct UserFolders {
    QString desktop;
    QString profile;
    QString localAppData;
    QString roamingAppData;
};
UserFolders FoldersOfUser(const UserAccount& account);
// The same folders for this process's own user, from its environment (XDG_DATA_HOME,
// XDG_CONFIG_HOME) where the user set them. Any thread.
UserFolders FoldersOfCurrentUser();

// The credentials a process holds (plays the role of its token): effective user and group, the
// supplementary groups, and whether it carries the system-account mark (ZANDREX_AS_SYSTEM=1 in
// its environment). None when the process does not exist or its status cannot be read; the mark
// is false when its environment cannot be read. Any thread.
struct ProcessCredentials {
    uint32_t userId = 0;
    uint32_t groupId = 0;
    std::vector<uint32_t> groups;
    bool systemAccountMark = false;
};
std::optional<ProcessCredentials> ReadProcessCredentials(uint32_t processId);
