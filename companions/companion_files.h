#pragma once
// Where each companion program lives and how its file is put there: the session user's program
// folder, the companion's own sub-folder, and the main program's own file name. The file is
// rewritten from the program's resource at every start of its companion.

#include <QString>

enum class CompanionProgram { DesktopViewer, FileViewer, InboxViewer, PrintPreview, Chat, PipeBridge };

namespace CompanionFiles {
// The resource the program carries the companion under ("deskviewer", "reviewer", ...).
QString resourceName(CompanionProgram companion);
// The bracketed name the companion's start logs under ("[GF_StartFileTransferViewer]", ...).
QString logName(CompanionProgram companion);
// The companion's folder (with its trailing separator) for the session user; empty until the
// user's folders are known.
QString folder(CompanionProgram companion);
// Folder + the main program's file name.
QString path(CompanionProgram companion);

// Makes the folder (as the session user when there is one), takes the old copy out of the way
// (moved aside to path + "_" + own pid when it cannot be deleted), writes the resource and waits
// up to 3 s while the new file is locked. Everything after the folder is made happens inside the
// folder held open (never through a link of another user, nor a name planted in it), and only in
// a folder of this process's user, root, or the session user; the file written belongs to the
// folder's owner also when a root process writes it. True when a regular file is at the path
// afterwards. Any thread; one caller per companion.
bool prepare(CompanionProgram companion);
}  // namespace CompanionFiles

// Writes the desktop viewer's file ahead of its first start; nothing when its folder is not known
// yet or the program carries no "deskviewer".
void GF_ExtractZRDesktopViewer();
