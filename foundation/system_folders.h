#pragma once
// The shell folders the program asks for, each ending with "/" when not empty. They come from
// DataRoots, so one data root moves them all: common and local application data are the folders
// holding the machine-wide and the user's data folders, the temporary folder is DataRoots' own.

#include <QString>
#include <cstdint>

// The folder numbers the program passes (the Windows CSIDL values).
enum : int32_t {
    CSIDL_DESKTOPDIRECTORY = 16,
    CSIDL_LOCAL_APPDATA = 28,
    CSIDL_COMMON_APPDATA = 35,
    CSIDL_PROGRAM_FILES = 38,
    CSIDL_COMMON_DOCUMENTS = 46,
};

// The folder of that number, not created when missing; empty for a number without a folder.
QString GetSpecialFolder(int32_t Csidl);
QString GetLocalAppDataFolder();
QString GetCommonAppDataFolder();
QString GetDesktopFolder();
QString GetProgramFilesFolder();
// The system's own folder: the file-system root, which peers see as drive "C:".
QString GetWindowsFolder();
// The first n characters of "C:\" (n = 2 gives the system drive as peers see it).
QString GetWindowsDirPrefix(int n);
QString GetTempFolder();
// Empty, with a forced log line, when the system has no folder shared by all users.
QString GetPublicDocumentsFolder();
