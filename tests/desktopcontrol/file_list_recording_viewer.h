#pragma once
// The file manager's viewer in the tests: it records, one line a call, what the session component
// passes it: "list <items joined by ;>", "removed <names joined by ;>", "removed one <name>",
// "created <name>". Any thread.

#include "tests/support/null_win_viewer.h"

#include <QStringList>
#include <mutex>

class FileListRecordingViewer final : public NullWinViewer {
public:
    void SetFileList(const QStringList& Value) override { Note(QStringLiteral("list ") + Value.join(QLatin1Char(';'))); }
    void RemovedFiles(const QStringList& Files) override { Note(QStringLiteral("removed ") + Files.join(QLatin1Char(';'))); }
    void RemovedFile(const QString& Name) override { Note(QStringLiteral("removed one ") + Name); }
    void AddDirectoryToFileBrowser(const QString& Name) override { Note(QStringLiteral("created ") + Name); }
    QStringList Calls() {
        std::lock_guard lock(FLock);
        return FCalls;
    }

private:
    void Note(const QString& Line) {
        std::lock_guard lock(FLock);
        FCalls.append(Line);
    }
    std::mutex FLock;
    QStringList FCalls;
};
