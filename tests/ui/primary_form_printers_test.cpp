// Remote printing in a real main window: the progress window a print job opens on the host (only
// with a controller connected), its texts and bar, "Abort" stopping the component's printing, the
// controller a job goes to, and the progress a desktop viewer reports on the
// controlling side, which never warns about missing controllers.

#include "desktopcontrol/zrtc_desktop_control.h"
#include "tests/support/qt_pump_until.h"
#include "tests/ui/window_at_local_service_fixture.h"
#include "ui/kit/circled_progress_bar.h"
#include "ui/procedures_info_form.h"
#include "ui/remote_printer_window.h"

#include "tests/ui/sample_controller.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <thread>

namespace {

using namespace std::chrono_literals;

const QString kNoControllers = QStringLiteral("There are no computers connected to which to send the document to print");

class PrimaryFormPrinters : public WindowAtLocalServiceTest {
protected:
    void SetUp() override {
        WindowAtLocalServiceTest::SetUp();
        Window = std::make_unique<TPrimaryForm>();
        PrimaryFormCreateSeams seams;
        seams.otherInstances.otherInstances = [] { return QStringList(); };
        seams.endProcess = [] {};
        Window->FormCreate(seams);
        Window->setCloseSeams({.endProcess = [] {}});
        Window->setPrinterWarning([this](const QString& title, const QString& text) { Warnings << title + ": " + text; });
    }
    void TearDown() override {
        Window.reset();
        WindowAtLocalServiceTest::TearDown();
    }

    // As the pipe server and the component call: from a thread of their own, while this (main)
    // thread keeps the window's events running.
    void FromAnotherThread(const std::function<void()>& Call) {
        std::atomic<bool> done{false};
        std::thread caller([&] {
            Call();
            done = true;
        });
        EXPECT_TRUE(PumpQtUntil([&] { return done.load(); }, 20s));
        caller.join();
    }

    void ConnectController(const QString& id) {
        Window->desktopControl()->GetControls().AddOrReplace(SampleController(id));
    }

    TFHideProceduresInfo* Progress() const { return Window->remotePrinter()->form(); }
    QString Message() const { return Progress() ? Progress()->MessageLabel->text() : QString(); }

    std::unique_ptr<TPrimaryForm> Window;
    QStringList Warnings;
};

TEST(PrintTarget, TheControllerOfTheLastActionWhileConnectedElseTheFirst) {
    const QStringList two{QStringLiteral("111111111"), QStringLiteral("222222222")};
    struct Case {
        QStringList controllers;
        QString last;
        QString target;
    } cases[] = {
        {two, QStringLiteral("222222222"), QStringLiteral("222222222")},
        {two, QStringLiteral("333333333"), QStringLiteral("111111111")},  // the last one has left
        {two, QString(), QStringLiteral("111111111")},                    // nobody acted yet
        {{}, QStringLiteral("222222222"), QString()},                     // nobody connected
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrintTarget(c.controllers, c.last), c.target) << c.last.toStdString();
}

TEST_F(PrimaryFormPrinters, WithoutAControllerTheHostWarnsAndShowsNoProgress) {
    FromAnotherThread([&] { Window->ShowRemotePrinterWindow(1, 0, 0, 0); });
    EXPECT_EQ(Warnings, QStringList{QStringLiteral("Warning: ") + kNoControllers});
    EXPECT_EQ(Progress(), nullptr);
    EXPECT_TRUE(Captured.text().contains(QStringLiteral("[TPrimaryForm.ShowRemotePrinterWindow] Synchronize ")));
}

TEST_F(PrimaryFormPrinters, TheHostsProgressWindowFollowsTheJobAndAbortStopsPrintingToTheControllers) {
    ConnectController(QStringLiteral("123456789"));
    // An earlier "Abort" left printing stopped: the next progress window starts it again.
    Window->StopRemotePrinter();
    EXPECT_TRUE(Window->IsSendFileControlPrinterStopped());

    FromAnotherThread([&] { Window->ShowRemotePrinterWindow(0, 0, 0, 0); });
    ASSERT_NE(Progress(), nullptr);
    EXPECT_TRUE(Warnings.isEmpty());
    EXPECT_FALSE(Window->IsSendFileControlPrinterStopped());
    EXPECT_TRUE(Progress()->isVisible());
    EXPECT_EQ(Progress()->size(), QSize(604, 122));
    EXPECT_EQ(Progress()->TitleText(), QStringLiteral("Zandrex Remote"));
    EXPECT_EQ(Message(), QStringLiteral("Creating document to print"));

    // The component's progress: the same window, the sending text with its suffix.
    FromAnotherThread([&] { Window->ShowRemotePrinterWindow(1, 40, 2, 3); });
    EXPECT_EQ(Message(), QStringLiteral("Sending document to print  40%  2/3"));
    EXPECT_TRUE(PumpQtUntil([&] { return Progress()->cPb->Value() == 40; }, 5s));
    FromAnotherThread([&] { Window->ShowRemotePrinterWindow(1, 0, 0, 0); });
    EXPECT_EQ(Message(), QStringLiteral("Sending document to print "));
    // A further "document being made" changes nothing.
    FromAnotherThread([&] { Window->ShowRemotePrinterWindow(0, 0, 0, 0); });
    EXPECT_EQ(Message(), QStringLiteral("Sending document to print "));

    QTest::mouseClick(Progress()->btnAnnulla, Qt::LeftButton);
    EXPECT_TRUE(PumpQtUntil([&] { return Progress() == nullptr; }, 5s));
    EXPECT_TRUE(Window->IsSendFileControlPrinterStopped());

    // Shown again with the controller connected, printing goes on.
    FromAnotherThread([&] { Window->ShowRemotePrinterWindow(1, 0, 0, 0); });
    EXPECT_FALSE(Window->IsSendFileControlPrinterStopped());
    EXPECT_EQ(Message(), QStringLiteral("Creating document to print"));
}

TEST_F(PrimaryFormPrinters, TheFirstReportOpensTheWindowAsCreatingEvenWithAPercentage) {
    ConnectController(QStringLiteral("123456789"));
    Window->ShowRemotePrinterWindow(1, 40, 0, 0);
    ASSERT_NE(Progress(), nullptr);
    EXPECT_EQ(Message(), QStringLiteral("Creating document to print 40%"));
    // The component's "Complete" closes it, from the component's thread.
    FromAnotherThread([&] {
        Window->desktopControl()->Events()->Raise(control_event::OnSendingfileToPrint{
            QStringLiteral("123456789"), QStringLiteral("F1"), TFileToPrintStatus::Complete, 0, 0, 0});
    });
    EXPECT_TRUE(PumpQtUntil([&] { return Progress() == nullptr; }, 5s));
}

TEST_F(PrimaryFormPrinters, AViewersProgressOnTheControllingSideShowsWithoutAWarning) {
    // No controller is connected to this side: it is the one controlling.
    FromAnotherThread([&] { Window->SendingfileToPrint(QStringLiteral("OPSHOW"), 0, 0, 0); });
    ASSERT_NE(Progress(), nullptr);
    EXPECT_EQ(Message(), QStringLiteral("Creating document to print"));
    FromAnotherThread([&] { Window->SendingfileToPrint(QStringLiteral("OPSHOWP"), 40, 2, 3); });
    EXPECT_EQ(Message(), QStringLiteral("Sending document to print  40%  2/3"));
    EXPECT_TRUE(PumpQtUntil([&] { return Progress()->cPb->Value() == 40; }, 5s));
    for (const char* other : {"SEND", "opclose", ""}) {
        Window->SendingfileToPrint(QString::fromLatin1(other), 90, 3, 3);
        EXPECT_EQ(Message(), QStringLiteral("Sending document to print  40%  2/3")) << other;
    }
    FromAnotherThread([&] { Window->SendingfileToPrint(QStringLiteral("OPCLOSE"), 0, 0, 0); });
    EXPECT_TRUE(PumpQtUntil([&] { return Progress() == nullptr; }, 5s));
    EXPECT_TRUE(Warnings.isEmpty()) << Warnings.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
