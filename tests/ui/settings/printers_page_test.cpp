// The printers page against a print spooler of the test's own: what it says with no remote
// printer queue, with one and a current printer program, and with one and an old or missing one.

#include "ui/settings/printers_page.h"

#include "foundation/exe_version.h"
#include "platform/data_roots.h"
#include "tests/support/private_cups.h"
#include "tests/support/scoped_environment.h"

#include <QCoreApplication>
#include <cups/cups.h>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(RemotePrinterStatusText, TheQueueDescriptionAndTheProgramVersionDecide) {
    const QStringList remote{QStringLiteral("Office Laser"), QStringLiteral("Duvare Derido Vaderav")};
    struct Case {
        QStringList printers;
        int32_t version;
        const char* text;
    } cases[] = {
        {{}, 20200002, "The Remote printer is not installed"},
        {{QStringLiteral("Office Laser"), QStringLiteral("Duvare Derido Vaderav 2")}, 20200002,
         "The Remote printer is not installed"},
        {remote, 20200002, "The Remote printer is installed"},
        {remote, 40704006, "The Remote printer is installed"},
        {remote, 20200001, "The Remote printer should be updated"},
        {remote, 0, "The Remote printer should be updated"},  // no printer program
        {{QStringLiteral("DUVARE DERIDO VADERAV")}, 20200002, "The Remote printer is installed"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RemotePrinterStatusText(c.printers, c.version), QLatin1String(c.text))
            << c.printers.join(QLatin1Char(',')).toStdString() << ' ' << c.version;
}

TEST(PrintersPage, ShowsWhatTheSpoolersQueuesAndThePrinterProgramSay) {
    PrivateCups cups;
    ASSERT_TRUE(cups.started());
    const ScopedEnvironment server("CUPS_SERVER", cups.socketPath().toStdString());
    // A real version block: this test program's own, well above the least version; and a file
    // that is not there.
    const QString current = QCoreApplication::applicationFilePath();
    ASSERT_GT(PF_GetVersionNumber(current), kRemotePrinterMinVersion);
    QString program = current;

    QWidget page;
    PrintersPage printers(&page, {});
    printers.setParts({.programVersion = [&] { return PF_GetVersionNumber(program); }});
    EXPECT_EQ(printers.scGPButton_DownloadAndIstallPrinterSetup->text(), QStringLiteral("Install remote printer driver"));

    ASSERT_TRUE(cups.addCaptureQueue(QStringLiteral("office"), QStringLiteral("Office Laser")));
    printers.Refresh();
    EXPECT_EQ(printers.scGPLabel_PrinterStatus->text(), QStringLiteral("The Remote printer is not installed"));
    EXPECT_FALSE(printers.scGPLabel_PrinterStatus->font().underline());

    ASSERT_TRUE(cups.addCaptureQueue(QStringLiteral("DuvareDeridoVaderav"), QStringLiteral("Duvare Derido Vaderav")));
    printers.Refresh();
    EXPECT_EQ(printers.scGPLabel_PrinterStatus->text(), QStringLiteral("The Remote printer is installed"));
    EXPECT_TRUE(printers.scGPLabel_PrinterStatus->font().underline());

    program = current + QStringLiteral(".missing");
    printers.Refresh();
    EXPECT_EQ(printers.scGPLabel_PrinterStatus->text(), QStringLiteral("The Remote printer should be updated"));
}

// The driver as its setup installs it: its queue and its printer program, read where the page
// looks for them.
TEST(PrintersPage, TheInstalledDriverReadsAsInstalled) {
    QTemporaryDir root;
    DataRoots::setDataRoot(root.path());
    const auto restore = qScopeGuard([] { DataRoots::setDataRoot(QString()); });
    PrivateCups cups{{QStringLiteral("ZANDREX_DATA_ROOT=") + root.path()}};
    ASSERT_TRUE(cups.started());
    const ScopedEnvironment server("CUPS_SERVER", cups.socketPath().toStdString());
    // The spooler's library keeps the server it read first for its thread: an earlier test's.
    cupsSetServer(nullptr);
    QWidget page;
    PrintersPage printers(&page, {});
    printers.Refresh();
    EXPECT_EQ(printers.scGPLabel_PrinterStatus->text(), QStringLiteral("The Remote printer is not installed"));

    ASSERT_EQ(cups.installRemotePrinterDriver(QStringLiteral(ZR_REMOTE_PRINTER_PACKAGE), root.path()), "");
    EXPECT_EQ(PF_GetVersionNumber(RemotePrinterProgramPath()), kRemotePrinterMinVersion);
    printers.Refresh();
    EXPECT_EQ(printers.scGPLabel_PrinterStatus->text(), QStringLiteral("The Remote printer is installed"));
}

TEST(PrintersPage, WithoutAReachableSpoolerTheRemotePrinterIsNotInstalled) {
    const ScopedEnvironment server("CUPS_SERVER", "/nonexistent/cups.sock");
    QWidget page;
    PrintersPage printers(&page, {.programVersion = [] { return kRemotePrinterMinVersion; }});
    printers.Refresh();
    EXPECT_EQ(printers.scGPLabel_PrinterStatus->text(), QStringLiteral("The Remote printer is not installed"));
}

}  // namespace
