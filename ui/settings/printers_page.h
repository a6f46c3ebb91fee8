#pragma once
// The settings' printers page: whether the remote printer is installed, as the system's print
// queues and the version of its printer program say, and the button that installs its driver.
//
// Main thread.

#include "foundation/remote_printer_files.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QLabel;
class QPushButton;
class QWidget;

// The printer program must be at least this version (2.2.0.2) to print to a controller.
inline constexpr int32_t kRemotePrinterMinVersion = 20200002;

// The untranslated text of the page: "not installed" without a queue described as the remote
// printer, "installed" with one and a printer program of at least kRemotePrinterMinVersion,
// "should be updated" with one and an older or missing program (version 0).
QString RemotePrinterStatusText(const QStringList& PrinterDescriptions, int32_t ProgramVersion);

struct PrintersPageParts {
    // The descriptions of the system's print queues; empty: the spooler's (none when unreachable).
    std::function<QStringList()> printerDescriptions{};
    // The printer program's version number, 0 when missing; empty: read from the file.
    std::function<int32_t()> programVersion{};
    // "Install remote printer driver"; empty: the driver's download window opens.
    std::function<void()> installDriver{};
};

class PrintersPage final : public QObject {
public:
    PrintersPage(QWidget* Page, PrintersPageParts Parts);

    void setParts(PrintersPageParts Parts) { FParts = std::move(Parts); }
    // Reads the queues and the program again and shows the text (scGPCharGlyphButton_PrintersClick).
    void Refresh();

    QLabel* scGPLabel_PrinterStatus;
    QPushButton* scGPButton_DownloadAndIstallPrinterSetup;

private:
    PrintersPageParts FParts;
};
