#pragma once
// The access-account file of earlier versions: an INI file in the program folder whose section
// "ACCESS_ACCOUNTS" marks it, and whose section "SETTINGS" held the former remote GUID ("GUID")
// and the former custom password ("HP", under the fixed migration pass phrase). The program only
// reads it, to take those settings over once.
//
// The file is outside input: only a regular file of at most kMaxAccessAccountsFileBytes is read
// (once, into memory); anything else reads as no file.

#include <QString>
#include <optional>

inline constexpr qint64 kMaxAccessAccountsFileBytes = 1024 * 1024;

// What the migration takes from the file.
struct OldAccessSettings {
    QString Guid;               // "SETTINGS"/"GUID"
    QString EncryptedPassword;  // "SETTINGS"/"HP"
};

// The file's settings when `Path` is a readable access-account file (it has the section
// "ACCESS_ACCOUNTS"); none otherwise. Any thread.
std::optional<OldAccessSettings> ReadOldAccessSettings(const QString& Path);

// The file's name inside the program folder: the program's name without blanks + ".ini"; in a
// rebranded build the "*.ini" file of the folder with the section "ACCESS_ACCOUNTS" and the newest
// modification time (the first in name order among equals), the default name when there is none.
QString GF_GetAccessAccountsIniName(const QString& ProgramFolder);
