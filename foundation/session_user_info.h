#pragma once
// The user of the program's session and that user's folders: found at start-up, and again when a
// user logs on to the session; a program started by its service as the system account keeps its
// per-user data in the folders of the user logged on to the session it serves.

#include <QString>

// Finds the session user and hands the user's name and folders to GF_SetUserInfo. As the system
// account: the user of session GV_SessionID and that user's folders; when the session has no user
// (logged, forced), this process's user with its own desktop and temporary folders, and its own
// local application data when the session named a user, the common one otherwise. Otherwise this
// process's user and folders. OnLogon only adds a log line. Main thread.
void GF_GetSessionInfo(bool OnLogon);

// Makes User the session user: GV_SessionUserName, the desktop and temporary folders (with the
// program's temporary and clipboard folders), GV_UserFolder in LocalAppData (UserDataFolderIn)
// with its snapshot, video and companion folders, the user database reopened there with its
// settings and the server endpoints, and the main window's components when the window exists.
// Folders are made as User, so that a root instance leaves nothing in the user's folders that
// the user's own instance could not write. GV_UserInfoSet is set last; an exception is logged
// and leaves it unchanged.
// From another thread the call runs on the main thread, and returns when it has: never call it
// from a thread the main thread waits for.
void GF_SetUserInfo(const QString& User, const QString& Desktop, const QString& Temp, const QString& LocalAppData);

// The six companion folders inside UserFolder; with the printer preview's too when
// WithPrinterPreview is set (only the start-up sets that one).
void SetCompanionFolders(const QString& UserFolder, bool WithPrinterPreview);
