#pragma once
// The questions the program asks about its own rights before it decides how to start, elevate or
// install itself; the security identifiers it writes; keeping a data folder to its owner.

#include "platform/policy_values.h"

#include <QString>
#include <cstdint>

// The process's user is root or a member of "sudo", "wheel" or "admin".
bool WF_IsUserAdmin();
// The stored policy value "EnableLUA": 1 or missing (or unreadable) is on, anything else off.
bool WF_IsUACEnabled();
bool WF_IsUACEnabled(IPolicyValues& Policies);
// The process runs with the effective user root.
bool WF_IsElevated();
// Elevated, and the process's user is the system account (by name "SYSTEM" or by its
// identifier "S-1-5-18"): only a root process marked by the service manager is.
bool WF_IsElevatedAsSystem();
// Nothing to enable on this system; kept for the callers' order of calls.
void WF_EnableAllPrivileges();
// A 32-bit value of the policy key "SOFTWARE\Microsoft\Windows\CurrentVersion\Policies\System"
// (the only key the program reads this way); false when the key or the value cannot be read.
bool WF_ReadRegistryInteger(const QString& KeyPath, const QString& ValueName, int32_t& Value);
bool WF_ReadRegistryInteger(IPolicyValues& Policies, const QString& KeyPath, const QString& ValueName, int32_t& Value);
// The identifier text of an account: "S-1-5-18" for "SYSTEM", "S-1-1-0" for "Everyone",
// "S-1-5-32-544" for "Administrators", "S-1-5-21-a-b-c-<uid>" for a local user (a, b, c from
// the machine identifier); false for an unknown name.
bool WF_GetAccountSid(const QString& AccountName, QString& Sid);
// The identifier of the process's user: the system account's when it runs as one.
QString WF_GetProcessUserSid();
// The account name of S-1-1-0.
QString WF_GetEveryoneName();
// Keeps a folder of the program to its owner: at most the bits of Mode, no access-list entry for
// anyone else, none inherited by what is made inside (IUserRights::keepFolderToOwner). The
// Windows program opened its data folders to everyone; here every user's instance that cannot
// write the machine-wide folders keeps its own files in its own folder instead. Folders only;
// false on any failure.
bool KeepFolderToOwner(const QString& Folder, uint32_t Mode);
