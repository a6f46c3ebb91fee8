#pragma once
// The desktop viewer as a whole: its pipe to the main program, the session with the host and the
// window, and the end of it all. Started without a host on its command line, it is kept warm: its
// real-time library, pipe and hidden window made, it waits for a greeting that names its host,
// and shows nothing until then. What the main program sends is handled by verb (one handler
// each); a line without a verb is a frame the host's relay sent, handed to the session. The end
// (the window closed, "DISEXT", or the main program gone) tells the host the controller goes,
// then reports the session's duration and its thumbnail and leaves with status 0.
//
// Main thread only.

#include "apps/desktopviewer/desktop_viewer_command_line.h"
#include "apps/desktopviewer/host_folder_sends.h"
#include "apps/desktopviewer/main_thread_post.h"
#include "apps/desktopviewer/main_thread_release.h"
#include "apps/desktopviewer/session_thumbnail.h"
#include "apps/desktopviewer/viewer_hello_settings.h"
#include "apps/desktopviewer/viewer_pipe_end.h"
#include "platform/opened_folder.h"
#include "platform/sequenced_executor.h"

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class PipeJsonReader;
class TZRTCWinViewer;
class ViewerHostSession;
class ViewerMainWindow;
class ViewerScreenDrops;

class DesktopViewerProgram {
public:
    DesktopViewerProgram(DesktopViewerCommandLine commandLine, qint64 ownPid);
    ~DesktopViewerProgram();

    // Serves the pipe and makes the window; false when the pipe's name is taken (the caller
    // leaves with status 5).
    bool Start();

private:
    using Handler = std::function<void(const PipeJsonReader& message)>;

    void LineIn(const QString& line);
    void NameTheWindow();
    // A viewer kept warm takes the greeting's host; false, logged, when it names none.
    bool TakeTheHost();
    void Hello(const PipeJsonReader& message);
    void HostData(const PipeJsonReader& message);
    void ActionDone(const PipeJsonReader& message);
    void FileToClipboard(const PipeJsonReader& message);
    void ChatToHost(const PipeJsonReader& message);
    void HostClipboard(const QString& format, const QString& values);
    void HostConnected();
    void AskRoute(int attemptsLeft);
    void Reconnection(int32_t attempt);
    // Ends the reconnection attempts with the message why; the window stays for the user.
    void GiveUpReconnecting(const QString& why);
    void PrintDocument(const QByteArray& document, const QString& title);
    QString ViewerTempFolderName() const;
    // The viewer's own folder made or checked (see platform/private_folder.h); false, logged, when
    // none can be had.
    bool PrepareTempFolder();
    void End();
    void ReportTheEnd();
    void TellHostTheControllerGoes();
    void Finish();
    bool Send(const QString& line);
    void HookViewerEvents();
    void HookFileDrops();
    void SendFiles(const QStringList& localFiles, const QString& hostFolder);
    // A wait for the host's answer ends on the window's timer.
    void After(int ms, std::function<void()> expire);
    // Files that wait no longer for the host: the user reads why in the window.
    void FilesNotSent(const QStringList& localFiles, const QString& why);
    // The files and folders of the host's file list the user asked for, into a folder the user
    // chooses here; a name taken there goes only when the user lets it replace what is there.
    void FetchFiles(const QStringList& hostEntries);

    DesktopViewerCommandLine FLine;
    MainThreadPost FMainThread;  // the viewer's events, from its threads
    qint64 FOwnPid;
    QHash<QString, Handler> FHandlers;
    ViewerPipeEnd FPipe;
    MainThreadRelease FViewerRelease;  // before the viewer: its last holder may be a worker thread
    std::shared_ptr<TZRTCWinViewer> FViewer;
    std::unique_ptr<ViewerMainWindow> FWindow;
    std::unique_ptr<ViewerHostSession> FSession;
    ViewerScreenDrops* FScreenDrops = nullptr;  // owned by the viewer's panel
    std::optional<HostFolderSends> FHostFolderSends;  // sends waiting for their folder's listing
    std::optional<ViewerHelloSettings> FSettings;
    SessionThumbnail FThumbnail;
    QString FSessionId;           // from the "CONTOHOST" reply
    bool FSessionIdDue = false;   // the registration went out, its reply has not come
    int64_t FEndSeconds = 0;      // how long the session lasted, taken when it ended
    QElapsedTimer FConnectedFor;  // from the first connection on
    QElapsedTimer FEndingFor;     // from the start of the end on
    QString FTempPath;
    OpenedFolder FTempFolder;
    // The requests for the host's state (rights, monitors, privacy), one connection's after another's.
    SequencedExecutor FRightsRequests{QStringLiteral("DesktopViewer.RightsRequest")};
    bool FGaveUp = false;         // the reconnection attempts ended
    std::atomic<bool> FGaveUpFlag{false};  // the same, for the viewer's threads
    bool FMainProgramGone = false;
    bool FEnding = false;
    bool FEndReported = false;
    bool FFinished = false;
};
