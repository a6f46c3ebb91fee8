#include "ui/hostsession/host_session_events.h"

#include "companions/companion_message_sender.h"
#include "companions/chat_messages.h"
#include "companions/pipe_server_functions.h"
#include "companions/tray_messages.h"
#include "desktopcontrol/zrtc_desktop_control.h"
#include "foundation/date_time_utils.h"
#include "foundation/db_user.h"
#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/language_lookup.h"
#include "foundation/program_log.h"
#include "foundation/rebranding_values.h"
#include "foundation/resource_extraction.h"
#include "foundation/session_log_lines.h"
#include "foundation/string_utils.h"
#include "platform/clock.h"
#include "server/rest_thread.h"
#include "desktopcontrol/chat_message_for_chat_program.h"
#include "ui/main_thread_sync_calls.h"
#include "ui/wallpaper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QThread>

namespace {

SessionPeer SessionPeerOf(const IControlPC& control) {
    return {.role = QStringLiteral("controller"), .id = control.GetIdRemote(), .name = control.GetComputer_name()};
}

QString EndReasonText(TControlEndReason reason) {
    switch (reason) {
    case TControlEndReason::EndedOnThisComputer: return QStringLiteral("ended on this computer");
    case TControlEndReason::ControllerLeft: return QStringLiteral("ended by the controller");
    case TControlEndReason::NoAnswer: return QStringLiteral("the controller stopped answering");
    case TControlEndReason::ConnectionFailed: return QStringLiteral("the connection to the controller failed");
    case TControlEndReason::Unknown: break;
    }
    return QStringLiteral("the connection closed");
}

constexpr int32_t kArrivalBalloonIcon = 3;
constexpr char kPrintPreviewResource[] = "VUDaridudAdurova";

// The program's version as major.minor.release.
QString ShortVersion() { return GV_VersionFull.get().section(QLatin1Char('.'), 0, 2); }

bool OnMainThread(const QObject& object) { return QThread::currentThread() == object.thread(); }

// Each handler is reached through the lifetime keeper, so an event raised after this object went
// calls nothing.
template <class Kind>
void Hook(TZRTCDesktopControlEvents& events, const MainFormHandle<HostSessionEvents>& self,
          void (HostSessionEvents::*handler)(const Kind&)) {
    events.on<Kind>(
        [self, handler](const Kind& event) { self.with([&](HostSessionEvents& e) { (e.*handler)(event); }); });
}

}  // namespace

HostSessionEvents::HostSessionEvents(HostSessionEventsParts parts, QObject* parent)
    : QObject(parent), FParts(std::move(parts)), FSyncCalls(std::make_unique<MainThreadSyncCalls>()) {}

HostSessionEvents::~HostSessionEvents() { FLifetime.end(); }

void HostSessionEvents::Bind(TZRTCDesktopControl& control) {
    const MainFormHandle<HostSessionEvents> self(FLifetime.weak(), this);
    control.EditEvents([&](TZRTCDesktopControlEvents& events) {
        Hook(events, self, &HostSessionEvents::RTCDesktopControlAddControl);
        Hook(events, self, &HostSessionEvents::RTCDesktopControlDeleteControl);
        Hook(events, self, &HostSessionEvents::RTCDesktopControlPeerEvent);
        Hook(events, self, &HostSessionEvents::RTCDesktopControlActiveMonitorChange);
        Hook(events, self, &HostSessionEvents::RTCDesktopControlStopStreaming);
        Hook(events, self, &HostSessionEvents::RTCDesktopControlReceiveChatMessage);
        Hook(events, self, &HostSessionEvents::RTCDesktopControlReceiveCMDAppMessage);
        Hook(events, self, &HostSessionEvents::RTCDesktopControlReceiveFileToPrint);
        Hook(events, self, &HostSessionEvents::RTCDesktopControlSendingfileToPrint);
        Hook(events, self, &HostSessionEvents::RTCDesktopControlReceiveClipboard);
    });
}

// The hand-over waits in a list of ours and the event loop carries only a wake-up, so the thread
// sanitizer sees the hand-over (it cannot see inside Qt's own queue).
void HostSessionEvents::Post(std::function<void()> Work) {
    {
        std::lock_guard lock(FPostedLock);
        FPosted.push_back(std::move(Work));
    }
    QMetaObject::invokeMethod(this, "Drain", Qt::QueuedConnection);
}

void HostSessionEvents::Drain() {
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(FPostedLock);
            if (FPosted.empty())
                return;
            work = std::move(FPosted.front());
            FPosted.pop_front();
        }
        work();
    }
}

int32_t HostSessionEvents::ControlsCount() const {
    return FParts.links.controls ? int32_t(FParts.links.controls().size()) : 0;
}

void HostSessionEvents::WriteControlAction(const IControlPC& control, const QString& description) {
    TDBUser* database = FParts.userDatabase ? FParts.userDatabase() : GV_UserDB.load();
    if (!database)
        return;
    database->InsertControlAction({.Control_id = control.GetIdRemote(),
                                   .Control_username = QString(),
                                   .Control_computername = control.GetComputer_name(),
                                   .Control_computerdescr = control.GetComputer_descr(),
                                   .Control_companyorganization = control.GetOrganizzation(),
                                   .Control_ip = control.GetIp(),
                                   .Control_lanip = control.GetIpLan(),
                                   .Control_country = QString(),
                                   .Control_versionremote = control.GetVersion_remote(),
                                   .Action_datetime = Clock::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")),
                                   .Action_description = description});
}

void HostSessionEvents::GetControlInfo(const IControlPCPtr& control) {
    if (FParts.getControlInfo) {
        FParts.getControlInfo(control);
        return;
    }
    TRestThread whois(oWhois);
    whois.SetIdRemote(control->GetIdRemote());
    whois.Start();
    whois.WaitWithoutBlockingApp();
    // Whatever the outcome: a failed call leaves the fields empty.
    control->SetIp(whois.GetIpaddressPublic());
    control->SetIpLan(whois.GetIpaddressLan());
    control->SetComputer_name(whois.GetComputerName());
    control->SetComputer_descr(whois.GetComputerDescr());
    control->SetOrganizzation(whois.GetOrganizationName());
}

void HostSessionEvents::RTCDesktopControlAddControl(const control_event::OnAddControl& E) {
    if (!E.ControlConnected)
        return;
    if (!OnMainThread(*this)) {
        Post([this, control = E.ControlConnected] { Arrived(control); });
        return;
    }
    Arrived(E.ControlConnected);
}

void HostSessionEvents::Arrived(const IControlPCPtr& control) {
    try {
        if (control->GetIpLan().isEmpty())
            GetControlInfo(control);
        const int32_t count = ControlsCount();
        GF_WriteLog(QStringLiteral("[TPrimaryForm.RTCDesktopControlAddControl] ControlConnected ") + QString::number(count),
                    false);
        GF_WriteLog(SessionStartLine(SessionPeerOf(*control), control->GetIp(), control->GetIpLan()), false);
        HideWallpaper(false, count);
        GF_ShowTrayIconBalloon(GF_GetProgramName() + QLatin1Char(' ') + ShortVersion(),
                               LF_TradStr(QStringLiteral("Remote control session started by")) + QStringLiteral("*") +
                                   QStringLiteral("ID: ") + FormatIDRemote(control->GetIdRemote()),
                               kArrivalBalloonIcon, QStringLiteral("bi_none"));
        WriteControlAction(*control, QStringLiteral("CONNECT"));
        FParts.list->AddControlsToVisibleList();
        FParts.list->AttachMenu(ControlsCount() > 0);
        GF_CreateNewChatRoom(control->GetIdRemote(), false);
    } catch (...) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.RTCDesktopControlAddControl] EX ") + CurrentExceptionText(), false);
    }
}

void HostSessionEvents::RTCDesktopControlDeleteControl(const control_event::OnDeleteControl& E) {
    if (!E.ControlConnected)
        return;
    if (!OnMainThread(*this)) {
        FSyncCalls->RunAndWait([&] { RTCDesktopControlDeleteControl(E); },
                               [this] { return FLifetime.weak().lock() && FLifetime.weak().lock()->alive(); });
        return;
    }
    try {
        const QString id = E.ControlConnected->GetIdRemote();
        GF_WriteLog(QStringLiteral("[RTCDesktopControlDeleteControl]  InsertControlAction ") + id, false);
        GF_WriteLog(SessionEndLine(SessionPeerOf(*E.ControlConnected), E.ControlConnected->GetConnectionTimeMs() / 1000,
                                   EndReasonText(E.ControlConnected->GetEndReason())),
                    false);
        WriteControlAction(*E.ControlConnected, QStringLiteral("DISCONNECT"));
        if (FParts.controllerLeft)
            FParts.controllerLeft(id);
    } catch (...) {
        GF_WriteLog(QStringLiteral("[RTCDesktopControlDeleteControl] EX ") + CurrentExceptionText(), false);
    }
}

void HostSessionEvents::RTCDesktopControlPeerEvent(const control_event::OnPeerEvent& E) {
    try {
        GV_LastMessageTime = NowDateTime();
        switch (E.EventType) {
        case TPerrEvent::TPE_Msg:
        case TPerrEvent::TPE_DeskEvent:
            if (const IControlPCPtr control = FParts.links.findControl ? FParts.links.findControl(E.id) : nullptr) {
                control->SetLastContactDateTime(NowDateTime());
                control->SetAttemptToContact(0);
            }
            break;
        case TPerrEvent::TPE_DropPath:
            GF_WriteLog(QStringLiteral("[TPrimaryForm.RTCDesktopControlPeerEvent] DRAGDROP 2  GF_GetDropPath"), false);
            if (FParts.dropPath)
                FParts.dropPath(E.id);
            else
                GF_GetDropPath(E.id);
            break;
        case TPerrEvent::TPE_Frame:
            break;
        }
    } catch (...) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.RTCDesktopControlPeerEvent] EX ") + CurrentExceptionText(), false);
    }
}

void HostSessionEvents::ApplyMonitor(int32_t index, const std::vector<ZRTCMonitor>& monitors) {
    if (index >= 0 && index < int32_t(monitors.size())) {
        GV_ScreenWidth = monitors[size_t(index)].wdith;
        GV_ScreenHeight = monitors[size_t(index)].height;
    }
    GV_ActiveMonitor = index;
}

void HostSessionEvents::RTCDesktopControlActiveMonitorChange(const control_event::OnActiveMonitorChange& E) {
    try {
        GF_WriteLog(
            QStringLiteral("[TPrimaryForm.RTCDesktopControlActiveMonitorChange] ") + QString::number(E.ActiveMonitor),
            false);
        ApplyMonitor(E.ActiveMonitor, FParts.monitors ? FParts.monitors() : std::vector<ZRTCMonitor>{});
        if (FParts.updateDisplaySettings)
            FParts.updateDisplaySettings();
    } catch (...) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.RTCDesktopControlActiveMonitorChange] EX ") + CurrentExceptionText(), true);
    }
}

void HostSessionEvents::RTCDesktopControlStopStreaming(const control_event::OnStopStreaming& E) {
    try {
        GF_WriteLog(QStringLiteral("[RTCDesktopControlStopStreaming] "), false);
        const std::vector<ZRTCMonitor> monitors = FParts.monitors ? FParts.monitors() : std::vector<ZRTCMonitor>{};
        int32_t primary = 0;
        for (int32_t index = 0; index < int32_t(monitors.size()); ++index)
            if (monitors[size_t(index)].Primary)
                primary = index;
        if (E.ActiveMonitor == primary)
            return;
        ApplyMonitor(primary, monitors);
        GF_WriteLog(QStringLiteral("[RTCDesktopControlStopStreaming]: UpdateDisplaySettings "), false);
        if (FParts.updateDisplaySettings)
            FParts.updateDisplaySettings();
    } catch (...) {
        GF_WriteLog(QStringLiteral("[RTCDesktopControlStopStreaming] EX ") + CurrentExceptionText(), true);
    }
}

void HostSessionEvents::RTCDesktopControlReceiveChatMessage(const control_event::OnReceiveChatMessage& E) {
    const QString line = ChatMessageForChatProgram(E.Msg);
    if (line.isEmpty())
        return;
    if (TPipeServer* pipe = CompanionMessagePipe())
        pipe->SendMSgToClient(TCT_Chat, line);
}

void HostSessionEvents::RTCDesktopControlReceiveCMDAppMessage(const control_event::OnReceiveCMDAppMessage& E) {
    try {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.RTCDesktopControlReceiveCMDAppMessage] : ") + E.Msg, false);
        if (E.Msg == QLatin1String("CAutoUpdate")) {
            if (FParts.autoUpdate)
                FParts.autoUpdate();
        } else if (E.Msg == QLatin1String("CReboot")) {
            if (FParts.reboot)
                FParts.reboot();
        } else if (E.Msg == QLatin1String("CRebPC")) {
            GF_WriteLog(QStringLiteral("[TPrimaryForm.RTCDesktopControlReceiveCMDAppMessage] : "
                                       "GF_CreateZandrexRemoteStartAtStartupTask"),
                        false);
            if (FParts.rebootPCinSafeMode)
                FParts.rebootPCinSafeMode();
        }
    } catch (...) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.RTCDesktopControlReceiveCMDAppMessage] EX ") + CurrentExceptionText(),
                    false);
    }
}

void HostSessionEvents::RTCDesktopControlReceiveFileToPrint(const control_event::OnReceiveFileToPrint& E) {
    if (E.Status != TFileToPrintStatus::Complete)
        return;
    try {
        // The file's name comes from the peer: only its last part counts, so it stays in the folder.
        const QString name = QFileInfo(QString(E.idFile).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
        if (name.isEmpty() || name == QLatin1String("..") || name == QLatin1String("."))
            return;
        const QDir folder(GV_TempFolder.get());
        const QString document = folder.filePath(name + QStringLiteral(".pdf"));
        GF_WriteLog(QStringLiteral("[RTCDesktopControlReciveFileToPrint] receive file to print and saving in ") + document,
                    false);
        QFile out(document);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(E.fileToPrint) != E.fileToPrint.size())
            return;
        out.close();
        GF_ExtractResource(QLatin1String(kPrintPreviewResource), QLatin1String(kPrintPreviewResource), folder.absolutePath());
        const QString program = folder.filePath(QLatin1String(kPrintPreviewResource));
        if (!QFile::exists(program))
            return;
        const QStringList arguments{QString::number(QCoreApplication::applicationPid()), document, E.TitleDoc};
        GF_WriteLog(QStringLiteral("[RTCDesktopControlReciveFileToPrint] launch  ") + program + QLatin1Char(' ') +
                        arguments.join(QLatin1Char(' ')),
                    false);
        if (FParts.startProgram)
            FParts.startProgram(program, arguments, folder.absolutePath());
        else
            QProcess::startDetached(program, arguments, folder.absolutePath());
    } catch (...) {
        GF_WriteLog(QStringLiteral("[RTCDesktopControlReciveFileToPrint] EX ") + CurrentExceptionText(), false);
    }
}

void HostSessionEvents::RTCDesktopControlSendingfileToPrint(const control_event::OnSendingfileToPrint& E) {
    switch (E.Status) {
    case TFileToPrintStatus::Queded:
        if (FParts.showRemotePrinterWindow)
            FParts.showRemotePrinterWindow(0, 0, 0, 0);
        break;
    case TFileToPrintStatus::Sending:
        if (FParts.showRemotePrinterWindow)
            FParts.showRemotePrinterWindow(1, E.Progress, E.Sending, E.ToSend);
        break;
    case TFileToPrintStatus::Complete:
        if (FParts.closeRemotePrinterWindow)
            FParts.closeRemotePrinterWindow();
        break;
    case TFileToPrintStatus::Error:
    case TFileToPrintStatus::Aborted:
        break;
    }
}

void HostSessionEvents::RTCDesktopControlReceiveClipboard(const control_event::OnReceiveClipboard& E) {
    if (FParts.receiveClipboard)
        FParts.receiveClipboard(E.Sender, E.ClipbrdFormat, E.Values);
}
