#pragma once
// The program's folders: the machine-wide data folder with its "Logs/" and "Lang/", and the
// per-user data folder inside an application-data folder. The folders are those of DataRoots, so
// one data root moves them all.

#include <QString>

// Computes and creates the machine-wide folders into GV_RemotePrinterFolder (not created),
// GV_ProgramDataFolder, GV_ProgramLogPath ("Logs/", or "Logs/NNN/" for session NNN with
// -MULTIUSER) and GV_LangFolder, then the process user's data folder into GV_UserFolder. A folder
// that exists is taken as it is; one created here inside the machine-wide data folder is opened to
// everyone, since every user's instance writes there. False when a folder cannot be created: its
// variable keeps its value, the folders inside it are not tried, nor is the user folder. Main
// thread (start-up).
bool GF_CreateProgramFolders();

// The machine-wide log folder, DataFolder + "Logs/": created 0750 whatever the umask, an existing
// one of this process's user (or, for root, of anyone) narrowed to 0750 and cleared of every
// access-list entry for others, the default list included. False when it cannot be made.
bool PrepareMachineLogFolder(const QString& DataFolder);

// The program's data folder inside an application-data folder, ending with "/": the process
// user's local application data gives DataRoots' user folder, the common application data the
// machine-wide folder, any other user's local application data the folder of the same name in it.
QString UserDataFolderIn(const QString& ApplicationDataFolder);

// The folder the program writes its language files to (GV_LangFolder once created): the
// machine-wide data folder's "Lang/". The companion programs read the same files from it.
QString ProgramLanguageFolder();

// The folder ending with one "/", cleaned; empty stays empty.
QString FolderWithSeparator(const QString& Folder);
