// The host-side events the main window binds at its creation: the printer-job monitor (started
// only when elevated as the system account, and only kept when it can be activated) with its
// reaction to the remote printer's jobs, and the file-transfer component's two events.

#include "desktopcontrol/zrtc_desktop_control.h"
#include "foundation/global_vars.h"
#include "tests/support/qt_pump_until.h"
#include "tests/support/recording_main_form.h"
#include "tests/support/scoped_environment.h"
#include "tests/ui/window_at_local_service_fixture.h"
#include "transport/zrtc_file_transfer.h"
#include "ui/hostsession/primary_form_host_session.h"
#include "ui/primary_form.h"

#include "tests/ui/sample_controller.h"

#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// A spooler the test drives: its jobs go to whoever activated it.
class ScriptedPrinterJobMonitor final : public IPrinterJobMonitor {
public:
    explicit ScriptedPrinterJobMonitor(bool works, std::function<void(const PrinterJob&)>* report)
        : FWorks(works), FReport(report) {}
    bool Activate(std::function<void(const PrinterJob&)> onJob) override {
        if (FWorks)
            *FReport = std::move(onJob);
        return FWorks;
    }

private:
    bool FWorks;
    std::function<void(const PrinterJob&)>* FReport;
};

class PrimaryFormHostEvents : public WindowAtLocalServiceTest {
protected:
    void TearDown() override {
        GV_IsElevatedAsSystem = false;
        GV_PID_HostViewer = 0;
        WindowAtLocalServiceTest::TearDown();
    }

    std::unique_ptr<TPrimaryForm> CreatedWindow(bool monitorWorks) {
        auto window = std::make_unique<TPrimaryForm>();
        PrimaryFormCreateSeams seams;
        seams.otherInstances.otherInstances = [] { return QStringList(); };
        seams.endProcess = [this] { ++Ends; };
        seams.printerJobMonitor = [this, monitorWorks] {
            ++MonitorsMade;
            return std::make_unique<ScriptedPrinterJobMonitor>(monitorWorks, &Report);
        };
        window->FormCreate(seams);
        PrimaryFormCloseSeams close;
        close.endProcess = [this] { ++Ends; };
        window->setCloseSeams(std::move(close));
        return window;
    }

    std::function<void(const PrinterJob&)> Report;
    int MonitorsMade = 0;
    int Ends = 0;
};

TEST_F(PrimaryFormHostEvents, ThePrintersMonitorStartsOnlyElevatedAsSystemAndOnlyWhenItCanBeActivated) {
    struct Case {
        const char* name;
        bool elevatedAsSystem;
        bool monitorWorks;
        int made;
        bool held;
    };
    for (const Case& c : {Case{"not elevated", false, true, 0, false}, Case{"no spooler", true, false, 1, false},
                          Case{"elevated as system", true, true, 1, true}}) {
        SCOPED_TRACE(c.name);
        GV_IsElevatedAsSystem = c.elevatedAsSystem;
        MonitorsMade = 0;
        Report = nullptr;
        const auto window = CreatedWindow(c.monitorWorks);
        EXPECT_EQ(MonitorsMade, c.made);
        EXPECT_EQ(window->hasPrintersMonitor(), c.held);
        EXPECT_EQ(bool(Report), c.held);
    }
    // A job reported after the window has gone reaches nothing.
    ASSERT_TRUE(Report);
    Report({.printerName = QStringLiteral("Duvare Derido Vaderav"), .id = 9, .event = PrinterJobEvent::New});
    EXPECT_TRUE(Captured.text().contains(QStringLiteral("[JobPrinterNotification] jsNew: 9")));
    // Without a spooler to reach, the system's monitor cannot be activated.
    QTemporaryDir noSpooler;
    const ScopedEnvironment server("CUPS_SERVER", noSpooler.filePath("cups.sock").toStdString());
    TPrimaryForm bare;
    bare.StartPrintersMonitor();
    EXPECT_FALSE(bare.hasPrintersMonitor());
}

TEST_F(PrimaryFormHostEvents, OnlyTheRemotePrintersNewJobsOpenTheProgressWindow) {
    struct Case {
        const char* name;
        PrinterJob job;
        int windows;
        const char* logged;  // empty: nothing
    };
    const Case cases[] = {
        {"new job", {QStringLiteral("Duvare Derido Vaderav"), 11, PrinterJobEvent::New}, 1, "[JobPrinterNotification] jsNew: 11"},
        {"any case", {QStringLiteral("duvare derido vaderav"), 12, PrinterJobEvent::New}, 1, "[JobPrinterNotification] jsNew: 12"},
        {"completed", {QStringLiteral("DUVARE DERIDO VADERAV"), 13, PrinterJobEvent::Completed}, 0,
         "[JobPrinterNotification] jsCompleted: 13"},
        {"changed", {QStringLiteral("DUVARE DERIDO VADERAV"), 14, PrinterJobEvent::Changed}, 0, ""},
        {"another printer", {QStringLiteral("Office Laser"), 15, PrinterJobEvent::New}, 0, ""},
        {"a longer name", {QStringLiteral("Duvare Derido Vaderav 2"), 16, PrinterJobEvent::New}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMainForm form;
        TPrimaryForm::JobPrinterNotification(form.interfaceHandle<IPrintingRole>(), c.job);
        EXPECT_EQ(form.Journal.calls().count(QStringLiteral("ShowRemotePrinterWindow(1,0,0,0)")), c.windows)
            << form.Journal.calls().join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(form.Journal.calls().size(), c.windows);
        const QString id = QString::number(c.job.id);
        if (*c.logged) {
            EXPECT_TRUE(Captured.text().contains(QLatin1String(c.logged)));
        } else {
            EXPECT_FALSE(Captured.text().contains(QStringLiteral("[JobPrinterNotification] jsNew: ") + id));
            EXPECT_FALSE(Captured.text().contains(QStringLiteral("[JobPrinterNotification] jsCompleted: ") + id));
        }
    }
}

TEST_F(PrimaryFormHostEvents, TheFileTransferEventsAreBoundAtCreationAndSpeakOnlyToARunningViewer) {
    const auto window = CreatedWindow(false);
    TZRTCFileTransfer& transfer = *window->fileTransfer();
    ASSERT_TRUE(transfer.OnTrasnferFileHostEvent);
    ASSERT_TRUE(transfer.OnStopReceiveClipboardFiles);
    const QString line = QStringLiteral("[TPrimaryForm.ViewerTrasnferFileHostEvent] GF_SendInfoFileToViewer COMPLETED F7");
    const auto complete = [&] {
        transfer.OnTrasnferFileHostEvent(QStringLiteral("F7"), QStringLiteral("123456789"), 10, QStringLiteral("a.txt"),
                                         QStringLiteral("/tmp"), TTSend, FTS_Completed, 10, 10, TFT_Complete, false, false);
    };
    GV_PID_HostViewer = 0;
    complete();
    EXPECT_FALSE(Captured.text().contains(line)) << "no viewer runs";
    // A viewer was started but has not registered: the line is tried, and its failure survived.
    GV_PID_HostViewer = 4242;
    complete();
    transfer.OnStopReceiveClipboardFiles();
    EXPECT_TRUE(Captured.text().contains(line));
}

TEST_F(PrimaryFormHostEvents, AControllerArrivingWhileTheWindowIsHiddenGetsItsItemWhenTheWindowShows) {
    const auto window = CreatedWindow(false);
    ASSERT_NE(window->hostSession(), nullptr);
    const IControlPCPtr control = SampleController(QStringLiteral("123456789"));
    window->desktopControl()->GetControls().AddOrReplace(control);
    // The component raises the arrival on a thread of its own; the window takes it on its thread.
    std::thread component([&] { window->desktopControl()->Events()->Raise(control_event::OnAddControl{control}); });
    component.join();
    const QString arrived = QStringLiteral("[TPrimaryForm.RTCDesktopControlAddControl] ControlConnected 1");
    ASSERT_TRUE(PumpQtUntil([&] { return Captured.text().contains(arrived); }, 20s));
    const QString itemName = QStringLiteral("FR_LastConnControlItem_123456789");
    EXPECT_EQ(window->findChild<QWidget*>(itemName), nullptr);
    window->show();
    EXPECT_NE(window->findChild<QWidget*>(itemName), nullptr);

    // The departure, on the window's thread as the component raises it, takes the item away.
    window->desktopControl()->GetControls().Remove(control);
    window->desktopControl()->Events()->Raise(control_event::OnDeleteControl{control});
    EXPECT_EQ(window->findChild<QWidget*>(itemName), nullptr);
    window->hide();
}

}  // namespace
