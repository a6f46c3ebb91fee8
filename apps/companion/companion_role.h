#pragma once
// Which companion this program plays. An installation starts it from a folder named after the
// companion it stands for; "--role=" chooses one by hand.

#include <QString>
#include <optional>

enum class CompanionRole { FileViewer, Inbox, Chat, PrintPreview, PipeBridge, Printer, DesktopViewer };

namespace CompanionRoles {

// The role of a program file started from `folderName` ("ZandrexChat" -> Chat); nothing for others.
std::optional<CompanionRole> fromFolderName(const QString& folderName);
// The role of a "--role=" value: a client word ("CLIREW", "ZRPRINT", ...) or "DESKVIEWER", any case.
std::optional<CompanionRole> fromWord(const QString& word);
// The word the role registers with ("CLIREW", ...) and names its records after; "DESKVIEWER" for
// the desktop-viewer end, which does not register.
QString word(CompanionRole role);
// Roles that connect to the main program's pipe: all but the desktop-viewer end.
bool connectsToMainPipe(CompanionRole role);

}  // namespace CompanionRoles
