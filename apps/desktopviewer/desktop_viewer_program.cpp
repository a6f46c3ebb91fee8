#include "apps/desktopviewer/desktop_viewer_program.h"

#include "apps/companion/companion_language.h"
#include "apps/desktopviewer/host_clipboard_request.h"
#include "apps/desktopviewer/host_data_reply.h"
#include "apps/desktopviewer/remote_file_drop_list.h"
#include "apps/desktopviewer/replace_question.h"
#include "apps/desktopviewer/viewer_host_session.h"
#include "apps/desktopviewer/viewer_main_window.h"
#include "apps/desktopviewer/viewer_menus.h"
#include "apps/desktopviewer/viewer_request_lines.h"
#include "platform/private_folder.h"
#include "apps/desktopviewer/viewer_screen_drops.h"
#include "desktopcontrol/chat_message_for_chat_program.h"
#include "desktopcontrol/zrtc_desktop_control.h"
#include "foundation/language_lookup.h"
#include "foundation/pipe_json.h"
#include "foundation/program_log.h"
#include "foundation/system_folders.h"
#include "server/peer_message_reader.h"
#include "ui/viewer/paint_panel.h"
#include "ui/viewer/zrtc_win_viewer.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>
#include <cmath>

namespace {

// How long the end waits for the main program to take the thumbnail before leaving anyway.
constexpr int kThumbnailTakenWaitMs = 10000;
// How long the end gives the host to close the call on "|Exec|CCall|" before leaving anyway.
constexpr int kHostClosesWaitMs = 5000;
// How long the end waits for the session's threads to let go of the viewer.
constexpr std::chrono::milliseconds kViewerReleaseWait{10000};
// How long the end waits for the main program's reply to the connection's registration, which
// names the session the end report closes, before reporting without it.
constexpr int kSessionIdWaitMs = 10000;
// The route of a new connection is asked for once a second until the report names it.
constexpr int kRouteAttempts = 10;
// Reconnection attempts to a lost host before the viewer gives up: as many as the watchdog makes
// for a connection that timed out.
constexpr int32_t kReconnectAttempts = 3;
// How often the window's recording indication looks at the viewer (a recording also starts by
// itself on the first frame).
constexpr int kRecordingLookMs = 250;

// The user's videos folder (xdg-user-dir VIDEOS, else ~/Videos), ending with a separator.
QString UserVideosFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/Videos");
    return QDir::cleanPath(folder) + QLatin1Char('/');
}

}  // namespace

DesktopViewerProgram::DesktopViewerProgram(DesktopViewerCommandLine commandLine, qint64 ownPid)
    : FLine(std::move(commandLine)), FOwnPid(ownPid),
      FPipe(ViewerPipeEnd::Events{.lineIn = [this](const QString& line) { LineIn(line); },
                                  .mainProgramGone =
                                      [this] {
                                          FMainProgramGone = true;
                                          GF_WriteLog(QStringLiteral("[DesktopViewer] the main program's pipe closed"),
                                                      false);
                                          End();
                                      }}) {
    // The temporary folder of the program's own (under its data root when one is set), beside its
    // clipboard folder.
    FTempPath = GetTempFolder() + ViewerTempFolderName() + QLatin1Char('/');
    FHandlers = {
        {QStringLiteral("HELLO"), [this](const PipeJsonReader& m) { Hello(m); }},
        {QStringLiteral("GOFOGRD"), [this](const PipeJsonReader&) { FWindow->BringToFront(); }},
        {QStringLiteral("TABADD"),
         [](const PipeJsonReader&) { GF_WriteLog(QStringLiteral("[DesktopViewer] the host is in the address book"), false); }},
        {QStringLiteral("DISEXT"), [this](const PipeJsonReader&) { End(); }},
        {QStringLiteral("RECLFI"), [this](const PipeJsonReader& m) { FileToClipboard(m); }},
        {QStringLiteral("STOPFILE"),
         [this](const PipeJsonReader& m) {
             if (FSession)
                 FSession->StopFile(m.textOr("$.idfile"));
         }},
        {QStringLiteral("CONTOHOST"), [this](const PipeJsonReader& m) { HostData(m); }},
        {QStringLiteral("ACTDONE"), [this](const PipeJsonReader& m) { ActionDone(m); }},
        // What this side's user copied (the main program sends it only while sharing is on).
        {QStringLiteral("SECLTXT"),
         [this](const PipeJsonReader& m) {
             if (FSession && !FEnding)
                 FSession->ShareClipboardText(m.textOr("$.txt"));
         }},
        {QStringLiteral("SECLFIL"),
         [this](const PipeJsonReader& m) {
             if (FSession && !FEnding)
                 FSession->ShareClipboardFiles(m.textOr("$.values"));
         }},
        {QStringLiteral("SENDCHATMSG"), [this](const PipeJsonReader& m) { ChatToHost(m); }},
        // The service answered a reconnection that the host is offline.
        {QStringLiteral("HOSTOFF"),
         [this](const PipeJsonReader&) {
             if (FSession)
                 GiveUpReconnecting(LF_TradStr(QStringLiteral("The host is offline: the connection has ended.")));
         }},
    };
}

DesktopViewerProgram::~DesktopViewerProgram() {
    FRightsRequests.close();  // waits for a request under way; those queued behind it are dropped
    if (FViewer)
        FViewer->Disconnect();  // its watchdog leaves at its next look
    FSession.reset();
    FScreenDrops = nullptr;
    if (FViewer)
        FViewer->SetFileExplorer(nullptr);  // the list goes with the window
    FWindow.reset();
    // The viewer is a widget: it goes on this (the main) thread once no frame or status thread of
    // the ended session holds it any more.
    if (FViewer) {
        FViewer.reset();
        if (!FViewerRelease.waitUntilDestroyed(kViewerReleaseWait))
            GF_WriteLog(QStringLiteral("[DesktopViewer] a thread of the session still holds the viewer"), true);
    }
}

bool DesktopViewerProgram::Start() {
    if (!FPipe.listen(FOwnPid)) {
        GF_WriteLog(QStringLiteral("[DesktopViewer] cannot serve the pipe: ") + FPipe.errorText(), true);
        return false;
    }
    LoadCompanionLanguage(FLine.language);  // before the window: its texts are made in that language
    FViewer = FViewerRelease.share(new TZRTCWinViewer(nullptr, true));
    FViewer->setObjectName(QStringLiteral("DViewer"));
    FWindow = std::make_unique<ViewerMainWindow>(FViewer);
    NameTheWindow();
    FWindow->SetCloseRequested([this] { End(); });
    FWindow->Menus().SetChatOpener([this] { Send(ViewerRequestLines::openChat(FLine.idHost)); });
    FWindow->Menus().SetNotice([this](const QString& text) { FWindow->ShowNotice(text); });
    auto* recordingLook = new QTimer(FWindow.get());
    QObject::connect(recordingLook, &QTimer::timeout, FWindow.get(),
                     [this] { FWindow->ShowRecording(FViewer->IsRecording()); });
    recordingLook->start(kRecordingLookMs);
    GF_WriteLog(QStringLiteral("[DesktopViewer] serving ") + FPipe.pipeName() +
                    (FLine.idHost.isEmpty() ? QStringLiteral(", kept warm for the next host") : QString()),
                false);
    return true;
}

void DesktopViewerProgram::NameTheWindow() { FWindow->setWindowTitle(FLine.name.isEmpty() ? FLine.idHost : FLine.name); }

bool DesktopViewerProgram::TakeTheHost() {
    if (!FLine.idHost.isEmpty())
        return true;  // named on the command line: a greeting does not change it
    if (FSettings->hostId.isEmpty()) {
        GF_WriteLog(QStringLiteral("[DesktopViewer] a greeting without a host for a viewer kept warm"), true);
        return false;
    }
    FLine.idHost = FSettings->hostId;
    FLine.device = FSettings->device;
    NameTheWindow();
    GF_WriteLog(QStringLiteral("[DesktopViewer] taken for ") + FLine.idHost, false);
    return true;
}

bool DesktopViewerProgram::Send(const QString& line) { return !FMainProgramGone && FPipe.Send(line); }

void DesktopViewerProgram::LineIn(const QString& line) {
    const PipeJsonReader message(line);
    if (!message.isObject())
        return;
    const std::optional<QString> verb = message.text("$.command");
    if (verb) {
        if (const auto handler = FHandlers.constFind(*verb); handler != FHandlers.cend())
            handler.value()(message);
        return;
    }
    // The host's frames come as the signalling service delivered them.
    if (!FSession || FEnding)
        return;
    if (const std::optional<ReceivedPeerMessage> frame = ReadPeerMessage(line))
        FSession->HostFrame(*frame);
}

void DesktopViewerProgram::Hello(const PipeJsonReader& message) {
    FSettings = ViewerHelloSettingsReader::read(message);
    if (FSession || !FSettings || !TakeTheHost())
        return;  // the session is made once; a second greeting only updates the settings
    PrepareTempFolder();
    FSession = std::make_unique<ViewerHostSession>(ViewerHostSessionParts{
        .ownId = FLine.id,
        .hostId = FLine.idHost,
        .tempPath = FTempPath,
        .send = [this](const QString& line) { FPipe.Send(line); }});
    const bool started = FSession->Start(
        FSettings->servers,
        ViewerHostSessionEvents{
            .connected = [this] { HostConnected(); },
            .rights = [this](bool control,
                             bool files) { Send(ViewerRequestLines::rights(control, files, FLine.shareClipboard)); },
            .printFileReady = [this](const QByteArray& document, const QString& title) { PrintDocument(document, title); },
            .printProgress =
                [this](TFileToPrintStatus status) {
                    const bool coming = status == TFileToPrintStatus::Queded || status == TFileToPrintStatus::Sending;
                    Send(ViewerRequestLines::printProgress(coming ? QStringLiteral("OPSHOW") : QStringLiteral("OPCLOSE"), 0, 0, 0));
                },
            .clipboard = [this](const QString& format, const QString& values) { HostClipboard(format, values); },
            .chat =
                [this](const QString& message) {
                    if (const QString line = ChatMessageForChatProgram(message); !line.isEmpty())
                        Send(line);
                }});
    if (!started)
        return;
    HookViewerEvents();
    if (FLine.debug)
        FSession->LogTo(FTempPath);
    FSession->AttachViewer(FViewer);
    HookFileDrops();
    FViewer->SetLock1To1MAX(!FSettings->fitToWindowAtConnection);
    FViewer->SetVideoQuality(FSettings->videoQuality);
    // A folder the user chose in the main program, else the user's own videos folder.
    FViewer->SetRecordingPath(FSettings->recordingPath.isEmpty() ? UserVideosFolder() : FSettings->recordingPath);
    FViewer->SetAutoStartRecording(FSettings->autoRecordingSession);
    FViewer->Connect(FLine.idHost, ViewerStatus::Connecting);
    FViewer->SetActive(true);
    FWindow->show();
}

void DesktopViewerProgram::HookViewerEvents() {
    MainThreadPost* mainThread = &FMainThread;
    TWinViewerEvents events;
    // The watchdog has no rule for a failed connection: it is retried like a lost one, so that a
    // killed host is reconnected whichever of the two reports comes first.
    events.OnStatusChanging = [mainThread, viewer = std::weak_ptr<TZRTCWinViewer>(FViewer), this](
                                  IWinViewer*, ViewerStatus, ViewerStatus next, bool& canChange) {
        if (next != ViewerStatus::ConnectionFailed || FGaveUpFlag.load())
            return;
        canChange = false;
        mainThread->Post([viewer] {
            if (const auto held = viewer.lock())
                held->SetStatus(ViewerStatus::TryToReconnect);
        });
    };
    events.OnReceiveMonitorsInfo = [mainThread, this](IWinViewer*, int32_t count, int32_t active, int32_t, int32_t) {
        mainThread->Post([this, count, active] { FWindow->Menus().SetMonitors(count, active); });
    };
    events.OnReceiveMonitorResolution = [mainThread, this](IWinViewer*, const TZRTCScreenResolutions& resolutions) {
        mainThread->Post([this, resolutions] { FWindow->Menus().SetResolutions(resolutions); });
    };
    events.OnReconnection = [mainThread, this](IWinViewer*, int32_t attempt) {
        mainThread->Post([this, attempt] { Reconnection(attempt); });
    };
    events.OnPrivateModeEvent = [mainThread, this](IWinViewer*, bool active) {
        mainThread->Post([this, active] { FWindow->Menus().SetPrivacy(active); });
    };
    // The host's answer to a drop on its screen: the folder under the drop.
    events.OnMouseTrap = [mainThread, this](const QString& folder) {
        mainThread->Post([this, folder] {
            if (FScreenDrops)
                FScreenDrops->DropFolderArrived(folder);
        });
    };
    FViewer->SetEvents(std::move(events));
}

void DesktopViewerProgram::HookFileDrops() {
    RemoteFileDropList& files = FWindow->FileList();
    files.SetIdHost(FLine.idHost);
    files.SetDevice(FLine.device);
    files.SetDesktopControl(FSession->Control());
    files.SetOnFilesDropped([this](const QStringList& local, const QString& folder) { SendFiles(local, folder); });
    files.SetOnFetch([this](const QStringList& entries) { FetchFiles(entries); });
    // A file of the host is replaced only when the user answered so: the listing of the folder a
    // send goes into tells which names it holds.
    FHostFolderSends.emplace(HostFolderSendsParts{
        .askListing = [&files](const QString& folder) { files.GetDir(folder); },
        .choose =
            [this](const QStringList& local, const QSet<QString>& taken, const QString& folder) {
                return EntriesAllowedToReplace(
                    local, ReplaceCheck{.folder = folder,
                                        .nameOf = LocalEntryName,
                                        .taken = [&taken](const QString& name) { return taken.contains(name); },
                                        .ask = [this](const QString& name, const QString& in) {
                                            return AskReplaceInBox(FWindow.get(), name, in);
                                        }});
            },
        .transfer =
            [this](const QStringList& local, const QString& folder) {
                if (FSession && !FEnding)
                    FSession->SendFiles(local, folder, FLine.device);
            },
        .after = [this](int ms, std::function<void()> expire) { After(ms, std::move(expire)); },
        .unanswered =
            [this](const QStringList& local, const QString& folder) {
                FilesNotSent(local, LF_TradStrArgs(QStringLiteral("The host did not list \"@1\" in time: the files were not sent."),
                                                   {folder}));
            }});
    files.SetOnListing([this](const QString& folder, const QStringList& entries) {
        if (FHostFolderSends)
            FHostFolderSends->ListingArrived(folder, entries);
    });
    FViewer->SetFileExplorer(&files);
    TFD2DPaintPanel* panel = FViewer->Panel();
    if (!panel)
        return;
    FScreenDrops = new ViewerScreenDrops(
        *panel, ViewerScreenDropsParts{
                    .hostPositionOf = [panel](QPointF at) -> std::optional<QPoint> {
                        // As the panel maps the mouse: nothing before the first picture is fitted.
                        const double zoom = panel->View().Zoom;
                        if (zoom <= 0 || panel->DesktopWidth() <= 0)
                            return std::nullopt;
                        return QPoint(int(std::floor(at.x()) / zoom), int(std::floor(at.y()) / zoom));
                    },
                    .askDropFolder =
                        [viewer = FViewer.get()](QPoint host) {  // the panel and this go with the viewer
                            viewer->SendMouseMove(host.x(), host.y());
                            viewer->TrapMouseClickPath(host);
                        },
                    .transfer = [this](const QStringList& local, const QString& folder) { SendFiles(local, folder); },
                    .after = [this](int ms, std::function<void()> expire) { After(ms, std::move(expire)); },
                    .unanswered =
                        [this](const QStringList& local) {
                            FilesNotSent(local, LF_TradStr(QStringLiteral(
                                                    "The host did not tell the folder under the drop in time: the files were not sent.")));
                        }});
}

void DesktopViewerProgram::After(int ms, std::function<void()> expire) {
    // The window's timer: it goes with the window, before the waits it would end.
    QTimer::singleShot(ms, FWindow.get(), std::move(expire));
}

void DesktopViewerProgram::FilesNotSent(const QStringList& localFiles, const QString& why) {
    GF_WriteLog(QStringLiteral("[DesktopViewer] %1 file(s) not sent: ").arg(localFiles.size()) + why, false);
    if (!FEnding)
        FWindow->ShowNotice(why);
}

void DesktopViewerProgram::SendFiles(const QStringList& localFiles, const QString& hostFolder) {
    if (FSession && !FEnding && FHostFolderSends)
        FHostFolderSends->Send(localFiles, hostFolder);
}

void DesktopViewerProgram::FetchFiles(const QStringList& hostEntries) {
    if (!FSession || FEnding || hostEntries.isEmpty())
        return;
    const QString folder = QFileDialog::getExistingDirectory(
        FWindow.get(), LF_TradStr(QStringLiteral("Choose the folder for the files of the host")),
        QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    if (folder.isEmpty())
        return;
    const QDir here(folder);
    const QStringList allowed = EntriesAllowedToReplace(
        hostEntries, ReplaceCheck{.folder = QDir::toNativeSeparators(folder),
                                  .nameOf = HostEntryName,
                                  .taken = [&here](const QString& name) {
                                      const QFileInfo there(here.filePath(name));
                                      return there.exists() || there.isSymLink();
                                  },
                                  .ask = [this](const QString& name, const QString& in) {
                                      return AskReplaceInBox(FWindow.get(), name, in);
                                  }});
    // The answer took a while: the session may have ended meanwhile.
    if (!allowed.isEmpty() && FSession && !FEnding)
        FSession->FetchFiles(allowed, folder, FLine.device);
}

void DesktopViewerProgram::HostConnected() {
    if (FEnding)
        return;
    if (!FConnectedFor.isValid()) {
        FConnectedFor.start();
        // The chat program keeps a room for the host from the first connection on.
        Send(ViewerRequestLines::createChat(FLine.idHost));
    }
    if (FGaveUp) {
        // The host came back by itself: the viewer watches the connection again.
        FGaveUp = false;
        FGaveUpFlag = false;
        FViewer->Connect(FLine.idHost, ViewerStatus::Connecting);
        FWindow->ShowNotice(QString());
    }
    FViewer->SetStatus(ViewerStatus::Connected);
    FSessionIdDue = Send(ViewerRequestLines::controlConnectToHost(FLine.idHost));
    AskRoute(kRouteAttempts);
    // The host tells its rights on request ("|CORIGHTS|", reported as "RIGHTS"); the secured send
    // waits for its channel, so it goes from an executor of its own, each connection's requests
    // after the last one's.
    // The menus list the host's monitors and their modes, and tick the host's privacy state.
    FRightsRequests.post([viewer = FViewer] {
        viewer->RequestControlRights();
        viewer->RequestInfoMonitor();
        viewer->RequestMonitorResolutions();
        viewer->GetPrivacyModeStatus();
    });
}

void DesktopViewerProgram::AskRoute(int attemptsLeft) {
    if (!FSession || FEnding || attemptsLeft <= 0)
        return;
    FSession->RequestRoute();
    QTimer::singleShot(1000, FWindow.get(), [this, attemptsLeft] { AskRoute(attemptsLeft - 1); });
}

void DesktopViewerProgram::Reconnection(int32_t attempt) {
    if (FEnding || !FSettings || FGaveUp)
        return;
    if (attempt > kReconnectAttempts) {
        GiveUpReconnecting(LF_TradStrArgs(QStringLiteral("The host did not answer @1 attempts to reconnect: the connection has ended."),
                                          {QString::number(kReconnectAttempts)}));
        return;
    }
    // The main program sends the host "init" again; the host's new offer replaces the peer.
    Send(ViewerRequestLines::answer(FLine.idHost, FSettings->videoQuality));
}

void DesktopViewerProgram::GiveUpReconnecting(const QString& why) {
    if (FGaveUp || FEnding)
        return;
    FGaveUp = true;
    FGaveUpFlag = true;
    GF_WriteLog(QStringLiteral("[DesktopViewer] reconnection ended: ") + why, false);
    FViewer->StopWatchdog();
    FViewer->SetStatus(ViewerStatus::Disconnected);
    FWindow->ShowNotice(why);
}

void DesktopViewerProgram::HostData(const PipeJsonReader& message) {
    std::optional<HostDataReply> reply = ReadHostDataReply(message);
    if (!reply)
        return;
    reply->host._id_remote = FLine.idHost;
    FSessionId = reply->sessionId;
    FSessionIdDue = false;
    FViewer->SetHostPC(reply->host);
    if (FEnding)
        ReportTheEnd();
}

void DesktopViewerProgram::ActionDone(const PipeJsonReader& message) {
    if (FEnding && message.textOr("$.OP") == QLatin1String("UPDSST"))
        Finish();
}

// A file of the host's clipboard that the file-transfer viewer asks for: the path is the host's,
// never one of this side's; the file is fetched, and the file-transfer viewer places it.
void DesktopViewerProgram::FileToClipboard(const PipeJsonReader& message) {
    if (!FSession || FEnding)
        return;
    bool sized = false;
    const int64_t size = message.textOr("$.filesize").toLongLong(&sized);
    FSession->FetchClipboardFile(message.textOr("$.namefile"), sized ? size : 0);
}

void DesktopViewerProgram::HostClipboard(const QString& format, const QString& values) {
    // This side's user keeps the host's clipboard out while sharing is off here.
    if (FEnding || !FLine.shareClipboard)
        return;
    if (const std::optional<QString> line = HostClipboardRequest({format, values}, FLine.idHost, FLine.device))
        Send(*line);
}

// The chat program's message for the host, as the main program passed it on: the host reads the
// message's own keys, so the pipe's verb stays here.
void DesktopViewerProgram::ChatToHost(const PipeJsonReader& message) {
    const PipeJson::Object* whole = message.find("$");
    if (!FSession || FEnding || !whole || !whole->is_object())
        return;
    PipeJson::Object chat = *whole;
    chat.erase("command");
    if (const QString text = PipeJson::write(chat); !text.isEmpty())
        FSession->SendChat(text);
}

QString DesktopViewerProgram::ViewerTempFolderName() const {
    return QStringLiteral("ZandrexRemoteControlViewer%1").arg(FOwnPid);
}

bool DesktopViewerProgram::PrepareTempFolder() {
    if (FTempFolder.valid())
        return true;
    QString error;
    FTempFolder = PreparePrivateFolder(GetTempFolder(), ViewerTempFolderName(), error);
    if (!FTempFolder.valid())
        GF_WriteLog(QStringLiteral("[DesktopViewer] no folder of its own: ") + error, true);
    return FTempFolder.valid();
}

void DesktopViewerProgram::PrintDocument(const QByteArray& document, const QString& title) {
    QString error;
    const QString path = PrepareTempFolder() ? WriteNewPrivateFile(FTempFolder, QStringLiteral("print_%1.pdf").arg(QDateTime::currentMSecsSinceEpoch()),
                                                                    document, error)
                                             : QString();
    if (path.isEmpty()) {
        GF_WriteLog(QStringLiteral("[DesktopViewer] cannot write the print document: ") + error, true);
        return;
    }
    Send(ViewerRequestLines::printFile(path, title));
}

void DesktopViewerProgram::End() {
    if (FEnding)
        return;
    FEnding = true;
    FEndingFor.start();
    GF_WriteLog(QStringLiteral("[DesktopViewer] ending the session"), false);
    if (FViewer)
        FViewer->Disconnect();
    TellHostTheControllerGoes();
    FEndSeconds = FConnectedFor.isValid() ? FConnectedFor.elapsed() / 1000 : 0;
    // A window closed right after the connection came about may come before the session's id:
    // the report waits for it (HostData), for a while.
    if (FSessionIdDue && !FMainProgramGone) {
        QTimer::singleShot(kSessionIdWaitMs, FWindow.get(), [this] { ReportTheEnd(); });
        return;
    }
    ReportTheEnd();
}

// The session's end and its thumbnail to the main program, once.
void DesktopViewerProgram::ReportTheEnd() {
    if (FEndReported)
        return;
    FEndReported = true;
    const int64_t seconds = FEndSeconds;
    if (!Send(ViewerRequestLines::disconnectedFromHost(FLine.idHost, seconds, FSessionId))) {
        Finish();
        return;
    }
    QString section;
    if (FSettings)
        section = FThumbnail.publish(FViewer->getImage(), FSettings->thumbnailWidth, FSettings->thumbnailHeight, FOwnPid);
    if (section.isEmpty()) {
        Send(ViewerRequestLines::sessionThumbnail(FLine.idHost, seconds, QString(), 0, 0));
        Finish();
        return;
    }
    Send(ViewerRequestLines::sessionThumbnail(FLine.idHost, seconds, section, FSettings->thumbnailWidth,
                                              FSettings->thumbnailHeight));
    // The section must outlive the main program's reading of it: its "ACTDONE" ends the wait.
    QTimer::singleShot(kThumbnailTakenWaitMs, FWindow.get(), [this] { Finish(); });
}

void DesktopViewerProgram::TellHostTheControllerGoes() {
    if (!FSession || FSession->CloseCall() || !FSession->CallStands())
        return;
    // A channel that refuses the command (busy, or not yet open on this side) is asked again for
    // as long as the end waits for the host.
    if (FEndingFor.elapsed() < kHostClosesWaitMs)
        QTimer::singleShot(50, FWindow.get(), [this] { TellHostTheControllerGoes(); });
    else
        GF_WriteLog(QStringLiteral("[DesktopViewer] the host was not told that the controller goes"), false);
}

void DesktopViewerProgram::Finish() {
    if (FFinished)
        return;
    // Leaving closes the connection: the host's own close of the call on "|Exec|CCall|" goes first.
    if (FSession && FSession->CallStands() && FEndingFor.elapsed() < kHostClosesWaitMs) {
        QTimer::singleShot(50, FWindow.get(), [this] { Finish(); });
        return;
    }
    FFinished = true;
    if (FWindow)
        FWindow->hide();
    QCoreApplication::exit(0);
}
