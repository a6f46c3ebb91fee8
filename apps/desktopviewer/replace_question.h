#pragma once
// The question before files or folders go where their name is already taken: nothing there is
// replaced unless the user answered so. "Yes to all" and "No to all" answer the names still to
// come of the same transfer. Main thread.

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

enum class ReplaceAnswer { Replace, ReplaceAll, Keep, KeepAll };

struct ReplaceCheck {
    QString folder;                                        // the destination, as the user knows it
    std::function<QString(const QString& entry)> nameOf;   // an entry's name at the destination
    std::function<bool(const QString& name)> taken;        // whether that name is there already
    std::function<ReplaceAnswer(const QString& name, const QString& folder)> ask;
};

// The entries that go, in their order: those whose name is free at the destination, and those
// the user let replace what is there. An entry without a name does not go.
QStringList EntriesAllowedToReplace(const QStringList& entries, const ReplaceCheck& check);

// The name a local file or folder keeps at the host.
QString LocalEntryName(const QString& localPath);
// The name an entry of the host's file list ("path|size", or "." + a folder's path) takes here;
// empty for one that names nothing that could land in a folder (".." and the like).
QString HostEntryName(const QString& entry);

// The question as a box over `parent`'s window: "Confirm", "A file or folder named \"@1\" already
// exists in \"@2\". Replace it?" with Yes, Yes to all, No and No to all; closing the box answers No.
ReplaceAnswer AskReplaceInBox(QWidget* parent, const QString& name, const QString& folder);
