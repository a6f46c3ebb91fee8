#pragma once
// The last password used for each host, kept for one further connection within two hours: a
// successful where-is-host and the automatic connection put it in, the connect button and the
// history and computer lists take it out. Always kept as a SHA-256 digest under the machine key,
// so a reader connects with the hashed flag "1". Any thread (GV_LastPasswords has its own lock).

#include <QString>

// How long an entry may be read after it was stored.
inline constexpr int kLastPasswordLifetimeSeconds = 7200;

// Adds or replaces the entry of HostId. Hashed_password "0": Password is plain and is digested
// first; any other value: Password already is the digest.
void SetLastHostPwd(const QString& HostId, const QString& Password, const QString& Hashed_password);
// Takes the entry of hostid out (it is gone after this call in any case) and gives its digest,
// or empty when there was none or it has expired.
QString GetLastHostPwd(const QString& hostid);
