#pragma once
// The user behind a session or a process: the session user's folders (the program, started by
// its service as the system account, keeps its per-user data in the folders of the user logged
// on to the session it serves) and the identifier text of a process's user.

#include "platform/session_directory.h"
#include "platform/user_account.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

struct TSessionInfo {
    int32_t ID = 0;               // session id (input)
    QString StationName;          // not filled here
    QString user;                 // the session's user; looked up when empty
    QString domain;               // that user's domain (the computer name for a local account)
    int32_t ConnectState = 0;     // not filled here
    QString Desktop_Path;         // without a trailing "/"
    QString Temp_Path;            // LocalAppData_Path + "Temp/"
    QString LocalAppData_Path;    // with a trailing "/"
    QString RoamingAppData_Path;  // with a trailing "/"
    QString Profile_Path;         // with a trailing "/"
};

// Fills user, domain and the five folders of session Info.ID. 0 on success; 87 (and the five
// folders cleared) for an ID of 0 or less; 1008 (no token) when nobody owns the session, 1332
// when its owner has no account here, the record then unchanged. User and domain are looked up
// only when user is empty. No impersonation: the owner's files are read with this process's
// rights. Main thread (start-up).
int32_t PU_GetSessionUserFoldersPath(TSessionInfo& Info);
int32_t PU_GetSessionUserFoldersPath(TSessionInfo& Info, const ISessionDirectory& Sessions);

// A security identifier as the program writes it: revision, six bytes of authority (big-endian),
// up to 15 sub-authorities.
struct SecurityIdentifier {
    uint8_t revision = 1;
    std::array<uint8_t, 6> authority{};
    std::vector<uint32_t> subAuthorities;
};
// Reads "S-1-5-21-..." (the identifier texts of the rights functions); none when malformed.
std::optional<SecurityIdentifier> SidFromText(const QString& Text);
// "[S-1-" + authority + "-" + each sub-authority + "]": the authority in decimal from its last
// four bytes, or as twelve upper-case hexadecimal digits when one of its first two bytes is not
// zero. Empty for an invalid identifier (another revision, more than 15 sub-authorities).
QString PU_SidToString(const SecurityIdentifier& Sid);
// The identifier text of the process's user by the rights functions' rules ("[S-1-5-18]" for a
// root process carrying the system-account mark); empty when the process cannot be read.
QString PU_GetProcessUserSid(uint32_t ProcessId);
// The credentials the process holds; throws std::runtime_error "Unable to get token information"
// when they cannot be read.
ProcessCredentials PU_GetTokenInformation(uint32_t ProcessId);

// The known folders the program asks for.
enum class KnownFolder { Desktop, Profile, LocalAppData, RoamingAppData };
// That folder of this process's user by the folder map, without a trailing separator.
QString PU_GetKnownFolderPath(KnownFolder Folder);
