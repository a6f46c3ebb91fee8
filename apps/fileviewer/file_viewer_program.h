#pragma once
// The file-transfer viewer ("CLIREW"): registers on the main program's pipe, carries out what the
// main program tells it (the transfer list, a peer's clipboard text and files, the sharing switch,
// the language, debug logging) and reports what the local user copies while sharing is on. It
// ends when the main program's pipe closes. Main thread only.

#include "apps/companion/companion_command_line.h"
#include "apps/companion/main_pipe_link.h"
#include "apps/fileviewer/clipboard_fetch.h"
#include "apps/fileviewer/clipboard_share.h"
#include "apps/fileviewer/file_viewer_messages.h"
#include "apps/fileviewer/file_viewer_window.h"
#include "apps/fileviewer/transfer_table.h"

#include <QString>
#include <functional>
#include <memory>

struct FileViewerProgramParts {
    // Opens a local folder for the user (xdg-open by default).
    std::function<void(const QString& folder)> openFolder{};
    // The pipe ended: the program ends (QCoreApplication::quit by default).
    std::function<void()> ended{};
};

class FileViewerProgram {
public:
    FileViewerProgram(const CompanionCommandLine& commandLine, FileViewerProgramParts parts = {});
    ~FileViewerProgram();

    // Connects and registers; false when the main program's pipe never answered.
    bool start(qint64 mainPid);

    FileViewerWindow& window() { return *FWindow; }
    TransferTable& transfers() { return FTransfers; }

private:
    void received(const QString& line);
    void apply(const FileViewerWords::Message& message);
    void transfer(const FileViewerWords::TransferEvent& event);
    void fetch(const FileViewerWords::PrepareClipboardFiles& list);
    void cancel(int row);
    void openFolder(int row);

    FileViewerProgramParts FParts;
    QString FLanguage;
    TransferTable FTransfers;
    ClipboardFetch FFetch;
    std::unique_ptr<MainPipeLink> FLink;
    std::unique_ptr<ClipboardShare> FClipboard;
    std::unique_ptr<FileViewerWindow> FWindow;
};
