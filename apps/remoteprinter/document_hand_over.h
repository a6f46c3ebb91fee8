#pragma once
// The printer program runs as root (the spooler's backend starts it), while the main program that
// takes a document may run as the session's user, who cannot read root's job folder. The document
// is then handed to that user alone: the printer program starts itself again with that user's
// identity and nothing of root's, gives it the document on a descriptor root opened, and that
// process copies it into a folder of that user alone in the temporary folder. Root never writes
// in a folder the user controls, and no link is followed; root's copy goes once the user has one.

#include <QString>
#include <cstdint>

struct HandedDocument {
    QString path{};     // the user's copy; empty when none was made
    QString problem{};  // why not, for the log
};

// The printer program's switch for the user's side; its argument is the copy's file name.
inline constexpr char kTakeDocumentSwitch[] = "--take-document";

// Root's side: runs `program` (the printer program) as `userId` with the switch and the document's
// file name, the document on its standard input, and waits for the path it prints. Root's
// document is removed once the copy is made.
HandedDocument HandDocumentToUser(const QString& documentPath, uint32_t userId, const QString& program);

// The user's side: copies `source` to its end into the new file `name` of this user's folder for
// handed documents (made, or taken when it is this user's alone).
HandedDocument TakeHandedDocument(int source, const QString& name);

// Root's side again, for a copy the main program never took: removes it from the user's folder,
// reached without following any link the user made.
void RemoveHandedDocument(const QString& path);

// The user's folder for handed documents, in the temporary folder.
QString HandedDocumentFolderName(uint32_t userId);
