#pragma once
// The printer-job monitor the main window starts when it runs elevated as the system account: it
// reports every new, changed and completed job of every printer of the system, the printer named
// by its description. The system's print spooler is reached through this interface only; a
// machine without a reachable spooler has no monitor to activate (Activate fails), and the window
// then runs without one.
//
// Threads: Activate on the main thread; the jobs may be reported on any thread.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

enum class PrinterJobEvent { New, Changed, Completed };

struct PrinterJob {
    QString printerName;
    int32_t id = 0;
    PrinterJobEvent event = PrinterJobEvent::New;
};

class IPrinterJobMonitor {
public:
    virtual ~IPrinterJobMonitor() = default;
    // Starts reporting every job to `onJob`; false when the spooler cannot be watched.
    virtual bool Activate(std::function<void(const PrinterJob&)> onJob) = 0;
};

// The monitor of this system's spooler (CUPS, as its clients find it: CUPS_SERVER, the client
// configuration, the default socket), polled every second on a thread of its own; the jobs
// already there when it starts are not reported.
std::unique_ptr<IPrinterJobMonitor> MakeSystemPrinterJobMonitor();

// The descriptions of this system's print queues; none when the spooler cannot be reached.
// Any thread.
QStringList SystemPrinterDescriptions();

// The printer the remote printing installs; its jobs are the ones the window follows.
inline constexpr char kRemotePrinterName[] = "DUVARE DERIDO VADERAV";
