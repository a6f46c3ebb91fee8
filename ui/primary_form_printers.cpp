// The printer-job monitor of the host side: started by the creation when the program runs
// elevated as the system account, it follows the jobs of the remote printer and opens the
// progress window for a new one; the progress window of remote printing on both sides.

#include "companions/companion_starts.h"
#include "desktopcontrol/zrtc_desktop_control.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "ui/main_thread_sync_calls.h"
#include "ui/message_functions.h"
#include "ui/primary_form.h"
#include "ui/printer_job_monitor.h"
#include "ui/remote_printer_window.h"

#include <QThread>

void TPrimaryForm::StartPrintersMonitor(const std::function<std::unique_ptr<IPrinterJobMonitor>()>& Make) {
    std::unique_ptr<IPrinterJobMonitor> monitor = Make ? Make() : MakeSystemPrinterJobMonitor();
    if (!monitor)
        return;
    // The window's handle: a job reported after the window has gone reaches nothing.
    const auto window = interfaceHandle<IPrintingRole>();
    const bool active = monitor->Activate([window](const PrinterJob& job) { JobPrinterNotification(window, job); });
    // Without a spooler to watch the window has no monitor; nothing is reported.
    if (active)
        FPrintersMonitor = std::move(monitor);
}

void TPrimaryForm::JobPrinterNotification(const MainFormHandle<IPrintingRole>& Window, const PrinterJob& Job) {
    if (Job.printerName.toUpper() != QLatin1String(kRemotePrinterName))
        return;
    switch (Job.event) {
    case PrinterJobEvent::New:
        GF_WriteLog(QStringLiteral("[JobPrinterNotification] jsNew: ") + QString::number(Job.id), false);
        Window.with([](IPrintingRole& form) { form.ShowRemotePrinterWindow(1, 0, 0, 0); });
        break;
    case PrinterJobEvent::Completed:
        GF_WriteLog(QStringLiteral("[JobPrinterNotification] jsCompleted: ") + QString::number(Job.id), false);
        break;
    case PrinterJobEvent::Changed:
        break;
    }
}

void TPrimaryForm::CreateRemotePrinter() {
    FRemotePrinter = std::make_unique<RemotePrinterWindow>(RemotePrinterWindowParts{
        .owner = this,
        .controllersConnected = [this] { return ControllersConnected(); },
        .startSending = [this] {
            if (RTCDesktopControl)
                RTCDesktopControl->StartSendFileToControlPrinter();
        },
        .stopSending = [this] {
            if (RTCDesktopControl)
                RTCDesktopControl->StopSendFileToControlPrinter();
        },
        .warn = [this](const QString& title, const QString& text) {
            if (FPrinterWarn)
                FPrinterWarn(title, text);
            else
                MU_ShowWarning(title, text);
        },
        .bringToFront = [this] { BringAppToFront(false); },
    });
}

void TPrimaryForm::OnMainThread(const QString& Caller, const std::function<void()>& Work) {
    if (QThread::currentThread() != thread())
        GF_WriteLog(QStringLiteral("[TPrimaryForm.") + Caller + QStringLiteral("] Synchronize "), false);
    FSyncCalls->RunAndWait(Work, [this] { return Alive(); });
}

void TPrimaryForm::SendFileToControlPrinter(const QString& nf) {
    if (!RTCDesktopControl)
        return;
    QStringList controllers;
    for (const IControlPCPtr& control : RTCDesktopControl->GetControls().ToArray())
        if (control)
            controllers << control->GetIdRemote();
    const QString target = PrintTarget(controllers, RTCDesktopControl->IDControlLastAction());
    if (!target.isEmpty())
        RTCDesktopControl->SendFileToControlPrinter(target, nf);
}

bool TPrimaryForm::IsSendFileControlPrinterStopped() {
    return RTCDesktopControl && RTCDesktopControl->SendFileControlPrinterStopped();
}

void TPrimaryForm::ShowRemotePrinterWindow(int32_t MessageType, int32_t Perc, int32_t SendingFileN,
                                           int32_t TotalFileToSend) {
    OnMainThread(QStringLiteral("ShowRemotePrinterWindow"), [=, this] {
        if (FRemotePrinter)
            FRemotePrinter->Show(MessageType, Perc, SendingFileN, TotalFileToSend);
    });
}

void TPrimaryForm::CloseRemotePrinterWindow() {
    OnMainThread(QStringLiteral("CloseRemotePrinterWindow"), [this] {
        if (FRemotePrinter)
            FRemotePrinter->Close();
    });
}

void TPrimaryForm::StopRemotePrinter() {
    if (FRemotePrinter)
        FRemotePrinter->Stop();
}

// A desktop viewer's progress of a file it receives for printing: on this, the controlling side,
// no controller is connected, so the host's warning is not given here.
void TPrimaryForm::SendingfileToPrint(const QString& op, int32_t Progress, int32_t Sending, int32_t ToSend) {
    OnMainThread(QStringLiteral("SendingfileToPrint"), [=, this] {
        if (FRemotePrinter)
            FRemotePrinter->ViewerProgress(op, Progress, Sending, ToSend);
    });
}

void TPrimaryForm::PrintRecivedFile(const QString& TitleDoc, const QString& FileName) {
    Q_UNUSED(TitleDoc);
    GF_WriteLog(QStringLiteral("[TPrimaryForm.PrintRecivedFile] GF_StartVUDaridudAdurova"), false);
    GF_StartVUDaridudAdurova(FileName, GV_IsElevatedAsSystem.load());
}
