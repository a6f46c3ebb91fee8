#include "ui/settings/printers_page.h"

#include "foundation/exe_version.h"
#include "foundation/language_lookup.h"
#include "foundation/program_log.h"
#include "ui/download_printer_driver_form.h"
#include "ui/printer_job_monitor.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QVBoxLayout>

QString RemotePrinterStatusText(const QStringList& PrinterDescriptions, int32_t ProgramVersion) {
    // Queue names cannot hold blanks: the remote printer is known by its description.
    bool installed = false;
    for (const QString& description : PrinterDescriptions)
        installed = installed || description.toUpper() == QLatin1String(kRemotePrinterName);
    if (!installed)
        return QStringLiteral("The Remote printer is not installed");
    if (ProgramVersion >= kRemotePrinterMinVersion)
        return QStringLiteral("The Remote printer is installed");
    if (ProgramVersion > 0)
        GF_WriteLog(QStringLiteral("ZR Printer not updated"), false);
    return QStringLiteral("The Remote printer should be updated");
}

PrintersPage::PrintersPage(QWidget* Page, PrintersPageParts Parts)
    : QObject(Page), scGPLabel_PrinterStatus(new QLabel(Page)),
      scGPButton_DownloadAndIstallPrinterSetup(new QPushButton(LF_TradStr(QStringLiteral("Install remote printer driver")), Page)),
      FParts(std::move(Parts)) {
    scGPLabel_PrinterStatus->setObjectName(QStringLiteral("scGPLabel_PrinterStatus"));
    scGPButton_DownloadAndIstallPrinterSetup->setObjectName(QStringLiteral("scGPButton_DownloadAndIstallPrinterSetup"));
    QLayout* layout = Page->layout() ? Page->layout() : new QVBoxLayout(Page);
    layout->addWidget(scGPLabel_PrinterStatus);
    layout->addWidget(scGPButton_DownloadAndIstallPrinterSetup);
    connect(scGPButton_DownloadAndIstallPrinterSetup, &QPushButton::clicked, this, [this] {
        if (FParts.installDriver)
            FParts.installDriver();
        else
            DownloadAndInstallPrinterDriver(scGPButton_DownloadAndIstallPrinterSetup->window());
    });
}

void PrintersPage::Refresh() {
    const QStringList printers = FParts.printerDescriptions ? FParts.printerDescriptions() : SystemPrinterDescriptions();
    const int32_t version =
        FParts.programVersion ? FParts.programVersion() : PF_GetVersionNumber(RemotePrinterProgramPath());
    const QString text = RemotePrinterStatusText(printers, version);
    QFont font = scGPLabel_PrinterStatus->font();
    font.setUnderline(text != QLatin1String("The Remote printer is not installed"));
    scGPLabel_PrinterStatus->setFont(font);
    scGPLabel_PrinterStatus->setText(LF_TradStr(text));
}
