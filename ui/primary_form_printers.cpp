// The printer-job monitor of the host side: started by the creation when the program runs
// elevated as the system account, it follows the jobs of the remote printer and opens the
// progress window for a new one.

#include "foundation/program_log.h"
#include "ui/primary_form.h"
#include "ui/printer_job_monitor.h"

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
