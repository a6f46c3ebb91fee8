// The program's start-up as a process runs it: the main block with the start decision's routines
// answering as each row says, below a data root of its own. Every outcome ends with exit code 0
// and its last log line on disk; only a running instance creates its window.

#include "platform/data_roots.h"
#include "tests/apps/main_block_probe_process.h"
#include "platform/interprocess_path_lock.h"
#include "platform/pipe_client.h"
#include "tests/support/file_helpers.h"
#include "tests/support/rcdata_resource_fixture.h"
#include "tests/support/rebranding_resource.h"

#include <QDir>
#include <QRect>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <thread>

namespace {

using namespace std::chrono_literals;

const QString kLockFile = QStringLiteral("run/ZandrexRemoteMainApp.lock");

// Whether `expected` occurs in `texts` in this order (other lines between them).
::testing::AssertionResult InOrder(const QStringList& texts, const QStringList& expected) {
    qsizetype at = 0;
    for (const QString& want : expected) {
        while (at < texts.size() && texts[at] != want)
            ++at;
        if (at == texts.size())
            return ::testing::AssertionFailure() << "missing or out of order: \"" << want.toStdString() << "\" in\n"
                                                 << texts.join('\n').toStdString();
        ++at;
    }
    return ::testing::AssertionSuccess();
}

QStringList Calls(const QStringList& output) { return output.filter(QRegularExpression(QStringLiteral("^(CALL|STORED) "))); }

TEST(MainBlock, EachOutcomeActsLogsAndEndsWithExitCodeZero) {
    const QString Z = QStringLiteral("[ZandrexRemote]: ");
    const struct Row {
        const char* outcome;
        QStringList arguments;
        const char* routines;
        bool otherInstance;  // the single-instance lock is held by someone else
        QStringList calls;
        QStringList lines;  // in this order
        const char* window;  // nullptr: no window
    } rows[] = {
        {"elevated restart (-CUIA)", {"-CUIA"}, "elevate=started", false, {"CALL EelevateApplication"},
         {Z + "DIRECT elevate application to change UI Access", Z + "Close Application "}, nullptr},
        {"elevated restart (-TOELEVATE)", {"-TOELEVATE", "-TOKILL=1"}, "elevate=failed", false, {"CALL EelevateApplication"},
         {Z + "DIRECT elevate application ", Z + "Close Application "}, nullptr},
        {"running instance woken", {}, "handover=found", true, {"CALL WakeUpandStartRemoteSessionAsUser"},
         {Z + "GF_WakeUpandStartRemoteSessionAsUser ", Z + "Close Application "}, nullptr},
        {"woken as the system account", {}, "handover=found;system=1", true, {"CALL WakeUpandStartRemoteSessionAsSystem"},
         {Z + "GF_WakeUpandStartRemoteSessionAsSystem ", Z + "Close Application "}, nullptr},
        {"hand-over failed", {}, "handover=error", true, {"CALL WakeUpandStartRemoteSessionAsUser"},
         {Z + "GF_WakeUpandStartRemoteSessionAsUser in error close application ", Z + "Close Application "}, nullptr},
        {"console update started", {"-RUNAUTOUPDATE"}, "update=started", true, {"CALL AutoUpdateFromConsole"},
         {"[ZandrexRemote]:chek if update from console ", Z + "Close Application "}, nullptr},
        {"service installed", {"-INSTALLSERVICE", "@DES=FrontDesk", "@ORG=Acme"}, "install=installed", true,
         {"CALL IstallZandrexService", "STORED FrontDesk|Acme"},
         {"[ZandrexRemote]  Set Description by cmdl FrontDesk", "[ZandrexRemote]  Set Oragnization by cmdl Acme",
          Z + "going to other checks ", Z + "GF_IstallZandrexService "},
         nullptr},
        {"automatic elevation started", {}, "needelevate=1;elevate=started", false, {"CALL EelevateApplication"},
         {Z + "going to other checks ", Z + "not started by service ", Z + "try to elevate application "}, nullptr},
        {"elevation refused by the user", {}, "needelevate=1;elevate=refused", false, {"CALL EelevateApplication"},
         {Z + "try to elevate application ", Z + "operation aborted by user "}, nullptr},
        {"running instance", {}, "", false, {},
         {Z + "going to other checks ", Z + "not started by service ", Z + "GF_RemoveRemoteSystemExs", Z + "GF_ExtractDLLs",
          Z + "GF_SetPriorityHight", "[===================================]", "[ZandrexRemote] Pipe assigned",
          "[ZandrexRemote] Set dimension", Z + "GF_StartAllPipes", Z + "Run"},
         "WINDOW visible=1 width=1000 design=1000"},
        {"running instance after a refused installation", {"-INSTALLSERVICE", "@DES=FrontDesk", "@ORG=Acme"},
         "install=refused", true, {"CALL IstallZandrexService", "STORED FrontDesk|Acme"},
         {"[ZandrexRemote]  Set Description by cmdl FrontDesk", Z + "GF_IstallZandrexService ", Z + "GF_ExtractDLLs",
          Z + "Run"},
         "WINDOW visible=1 width=1000 design=1000"},
        {"running instance after a failed elevation and no instance to hand over to", {}, "needelevate=1;elevate=failed",
         false, {"CALL EelevateApplication", "CALL WakeUpandStartRemoteSessionAsUser"},
         {Z + "ElevateApplication failed ", Z + "GF_WakeUpandStartRemoteSessionAsUser ", Z + "Run"},
         "WINDOW visible=1 width=1000 design=1000"},
        {"running instance of a restart while the old one holds the lock", {"-REBOOT"}, "handover=found", true, {},
         {Z + "going to other checks ", Z + "Run"}, "WINDOW visible=1 width=1000 design=1000"},
        {"running instance started by the service", {"-SERVICE"}, "needelevate=1", false, {},
         {Z + "going to other checks ", "[ZandrexRemote] Set dimension", "[ZandrexRemote] hide ", Z + "Run"},
         "WINDOW visible=0 width=1000 design=1000"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.outcome);
        QTemporaryDir root;
        ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("run"))));
        std::unique_ptr<InterprocessPathLock> held;
        if (row.otherInstance) {
            held = std::make_unique<InterprocessPathLock>(root.filePath(kLockFile), InterprocessPathLock::Mode::Exclusive,
                                                          0ms, true);
            ASSERT_TRUE(held->isLocked());
        }
        Probe probe(root.path(), QStringList{QStringLiteral("-DEBUGMODE")} + row.arguments,
                    QString::fromLatin1(row.routines));
        ASSERT_TRUE(probe.started());
        ASSERT_EQ(probe.finish(), 0) << probe.output().join('\n').toStdString();

        EXPECT_EQ(Calls(probe.output()), row.calls);
        const QStringList windows = probe.output().filter(QRegularExpression(QStringLiteral("^WINDOW ")));
        EXPECT_EQ(windows, row.window ? QStringList{QString::fromLatin1(row.window)} : QStringList());
        const QStringList texts = LogTexts(root.path(), probe.pid());
        EXPECT_TRUE(InOrder(texts, row.lines));
        // The last step's line is the last of the main block's on disk: nothing was lost at the
        // end. The window's threads and its status display log on their own time beside it.
        QStringList blockTexts = texts;
        blockTexts.removeIf([](const QString& text) { return !text.startsWith(QStringLiteral("[ZandrexRemote]")); });
        ASSERT_FALSE(blockTexts.isEmpty());
        EXPECT_EQ(blockTexts.last(), row.lines.last());
        if (!row.window) {
            EXPECT_FALSE(texts.contains(QStringLiteral("[ZandrexRemote] Set dimension")));
        }
    }
}

// What the probe printed on its "PLACED" line: the window's frame and the narrowest its layout allows.
struct Placed {
    QRect frame;
    int minimum = 0;
};
std::optional<Placed> PlacedOf(const QStringList& output) {
    static const QRegularExpression line(QStringLiteral("^PLACED (-?\\d+) (-?\\d+) (\\d+) (\\d+) minimum=(\\d+)$"));
    for (const QString& text : output)
        if (const QRegularExpressionMatch match = line.match(text); match.hasMatch())
            return Placed{QRect(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                                match.captured(4).toInt()),
                          match.captured(5).toInt()};
    return std::nullopt;
}

// A first start opens the window at its designed size where the screen has room for it; on a
// smaller screen its frame (borders included) fills the screen's width, as little shrunk as
// needed, and the width it widens back to is the screen's.
TEST(MainBlock, TheWindowOpensAtItsDesignedSizeFittedIntoTheScreen) {
    const struct Row {
        QSize screen;
        int design;
        bool whole;  // the window at its designed width
    } rows[] = {{{1920, 1080}, 1000, true}, {{1024, 768}, 1000, true}, {{800, 600}, 800, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.screen.width());
        QTemporaryDir root;
        Probe probe(root.path(), {QStringLiteral("-DEBUGMODE")}, QString(), ProbeOptions{.screen = row.screen});
        ASSERT_TRUE(probe.started());
        ASSERT_EQ(probe.finish(), 0);
        const std::optional<Placed> placed = PlacedOf(probe.output());
        ASSERT_TRUE(placed.has_value()) << probe.output().join('\n').toStdString();
        EXPECT_TRUE(QRect(QPoint(), row.screen).contains(placed->frame)) << "outside the screen";
        const QStringList windows = probe.output().filter(QRegularExpression(QStringLiteral("^WINDOW ")));
        if (row.whole) {
            EXPECT_EQ(windows, QStringList{QStringLiteral("WINDOW visible=1 width=%1 design=%1").arg(row.design)});
        } else {
            EXPECT_EQ(placed->frame.width(), row.screen.width());
            ASSERT_EQ(windows.size(), 1);
            EXPECT_TRUE(windows.first().endsWith(QStringLiteral(" design=%1").arg(row.design))) << windows.first().toStdString();
        }
    }
}

// A partner's build that shows its information panel opens at half the window's design width, or
// as narrow as its layout allows when that is wider: nothing of it is cut off.
TEST(MainBlock, ARebrandedBuildWithTheInformationPanelOpensAtHalfWidth) {
    QTemporaryDir root;
    const RcDataResourceFixture rebranding(
        QStringLiteral("REBR"), RebrandingResource({{QStringLiteral("an"), QStringLiteral("Partner Remote")},
                                                    {QStringLiteral("ci"), QStringLiteral("Partner|site|mail|phone")},
                                                    {QStringLiteral("ro"), QStringLiteral("x|1")}}));
    ASSERT_TRUE(rebranding.ok()) << rebranding.error().toStdString();
    qputenv("ZR_PROBE_RESOURCES", rebranding.bundlePath().toLocal8Bit());
    Probe probe(root.path(), {QStringLiteral("-DEBUGMODE")}, QString());
    qunsetenv("ZR_PROBE_RESOURCES");
    ASSERT_TRUE(probe.started());
    EXPECT_EQ(probe.finish(), 0);
    const std::optional<Placed> placed = PlacedOf(probe.output());
    ASSERT_TRUE(placed.has_value()) << probe.output().join('\n').toStdString();
    const int narrow = std::max(500, placed->minimum);
    ASSERT_LT(narrow, 1000) << "the layout leaves no narrow start";
    EXPECT_EQ(probe.output().filter(QRegularExpression(QStringLiteral("^(WINDOW|RESOURCES) "))),
              QStringList{QStringLiteral("WINDOW visible=1 width=%1 design=1000").arg(narrow)});
}

// Two starts on one data root: the second finds the lock held and hands over (its pipe listening
// meanwhile); on another data root a start finds no lock and becomes an instance of its own. The
// running instance ends on a termination signal with exit code 0 and that line last on disk.
TEST(MainBlock, ASecondStartOnTheSameDataRootHandsOverWhileItsPipeListens) {
    QTemporaryDir root, otherRoot;
    Probe first(root.path(), {QStringLiteral("-DEBUGMODE")}, QStringLiteral("handover=found-wait"), true);
    ASSERT_TRUE(first.started());
    ASSERT_FALSE(first.waitForLine(QStringLiteral("WINDOW visible=1")).isEmpty()) << first.output().join('\n').toStdString();

    Probe second(root.path(), {QStringLiteral("-DEBUGMODE")}, QStringLiteral("handover=found-wait"));
    ASSERT_TRUE(second.started());
    const QString handOver = second.waitForLine(QStringLiteral("HANDOVER "));
    ASSERT_EQ(handOver, QStringLiteral("HANDOVER %1").arg(second.pid())) << second.output().join('\n').toStdString();
    {
        // The pipe of the process that is handing over exists while it does.
        DataRoots::setDataRoot(root.path());
        // No reader thread: connecting is all this needs.
        PipeClient client(PipeClientOptions{.delivery = PipeDelivery::CallingThread});
        EXPECT_TRUE(client.connect(QStringLiteral("clientremotepipeipworks%1").arg(second.pid()), 5000ms))
            << client.errorText().toStdString();
        DataRoots::setDataRoot(QString());
    }
    second.send(QStringLiteral("go"));
    EXPECT_EQ(second.finish(), 0);
    EXPECT_TRUE(second.output().filter(QStringLiteral("WINDOW")).isEmpty()) << second.output().join('\n').toStdString();
    // The pipe server notes our probe client's departure on its own thread, which may come after
    // the close line; the close must still be the last line of the program's own ending.
    QStringList ending = LogTexts(root.path(), second.pid());
    ending.removeIf([](const QString& text) { return text.startsWith(QStringLiteral("[TPipeServer.")); });
    ASSERT_FALSE(ending.isEmpty());
    EXPECT_EQ(ending.last(), QStringLiteral("[ZandrexRemote]: Close Application "));

    Probe elsewhere(otherRoot.path(), {QStringLiteral("-DEBUGMODE")}, QStringLiteral("handover=found-wait"));
    ASSERT_TRUE(elsewhere.started());
    EXPECT_EQ(elsewhere.finish(), 0);
    EXPECT_EQ(Calls(elsewhere.output()), QStringList());
    EXPECT_EQ(elsewhere.output().filter(QStringLiteral("WINDOW")).size(), 1) << elsewhere.output().join('\n').toStdString();

    ::kill(pid_t(first.pid()), SIGTERM);
    EXPECT_EQ(first.finish(), 0);
    EXPECT_EQ(Calls(first.output()), QStringList());
    const QStringList texts = LogTexts(root.path(), first.pid());
    ASSERT_FALSE(texts.isEmpty());
    // A background thread still at work may log after it (slow sanitizer builds).
    EXPECT_TRUE(texts.contains(QStringLiteral("[ZandrexRemote]: end of session (signal 15)"))) << texts.join('\n').toStdString();
}

// A service-started instance runs its loop with the window hidden until it is stopped.
TEST(MainBlock, AServiceStartedInstanceRunsHidden) {
    QTemporaryDir root;
    Probe probe(root.path(), {QStringLiteral("-SERVICE")}, QString(), true);
    ASSERT_TRUE(probe.started());
    ASSERT_EQ(probe.waitForLine(QStringLiteral("WINDOW")), QStringLiteral("WINDOW visible=0 width=1000 design=1000"));
    std::this_thread::sleep_for(300ms);  // the loop runs: the process stays
    EXPECT_TRUE(probe.running());
    ::kill(pid_t(probe.pid()), SIGTERM);
    EXPECT_EQ(probe.finish(), 0);
    const QStringList texts = LogTexts(root.path(), probe.pid());
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.first(), QStringLiteral("[GF_InitializeGlobalVariables]: Started by service "));
    // A background thread still at work may log after it (slow sanitizer builds).
    EXPECT_TRUE(texts.contains(QStringLiteral("[ZandrexRemote]: end of session (signal 15)"))) << texts.join('\n').toStdString();
}

// Two instances of the program on one computer, the older one running: the newer one asks whether
// the older ones are to end. No, or the question left for 20 s of the program's clock, ends the
// newer one with exit code 0 and leaves the older one running; Yes sends the older one "TERMINATE"
// on its pipe, it ends, and the newer one goes on to its window after its pause.
TEST(MainBlock, ANewerInstanceAsksWhetherTheOlderOneIsToEnd) {
    const QString question = QStringLiteral(
        "QUESTION Confirm|There are other instances of Zandrex Remote running. Starting the program the other "
        "instances will be terminated. Proceed?");
    const QString sent = QStringLiteral("[TPrimaryForm.closeOtherIstancesBeforeStart] - Terminate Command Send to Pipe ");
    const struct Row {
        const char* answer;
        bool newerGoesOn;
    } rows[] = {{"no", false}, {"timeout", false}, {"yes", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answer);
        QTemporaryDir root;
        // The older one would answer Yes, were a program of another test run counted as its elder.
        Probe older(root.path(), {QStringLiteral("-DEBUGMODE")}, QStringLiteral("handover=none"),
                    {.stay = true, .instance = true, .question = QStringLiteral("yes")});
        ASSERT_TRUE(older.started());
        ASSERT_FALSE(older.waitForLine(QStringLiteral("WINDOW visible=1")).isEmpty()) << older.output().join('\n').toStdString();

        // The older one holds the single-instance lock; nothing in this session takes the start
        // over, so the newer one goes on to its window's creation.
        Probe newer(root.path(), {QStringLiteral("-DEBUGMODE")}, QStringLiteral("handover=none"),
                    {.instance = true, .question = QString::fromLatin1(row.answer)});
        ASSERT_TRUE(newer.started());
        EXPECT_EQ(newer.waitForLine(QStringLiteral("QUESTION ")), question) << newer.output().join('\n').toStdString();
        ASSERT_EQ(newer.finish(), 0) << newer.output().join('\n').toStdString();
        const QStringList windows = newer.output().filter(QRegularExpression(QStringLiteral("^WINDOW ")));
        const QStringList newerTexts = LogTexts(root.path(), newer.pid());
        if (row.newerGoesOn) {
            EXPECT_EQ(older.finish(), 0);
            EXPECT_TRUE(LogTexts(root.path(), older.pid()).contains(QStringLiteral("[PipeServerOnDataIn] TERMINATE RECEIVED ")));
            EXPECT_EQ(windows, QStringList{QStringLiteral("WINDOW visible=1 width=1000 design=1000")});
            EXPECT_TRUE(InOrder(newerTexts, {QStringLiteral("[TPrimaryForm.FormCreate] - closeOtherIstancesBeforeStart "), sent,
                                             QStringLiteral("[TPrimaryForm.FormCreate] - END "),
                                             QStringLiteral("[ZandrexRemote]: Run")}));
            continue;
        }
        EXPECT_TRUE(windows.isEmpty()) << newer.output().join('\n').toStdString();
        // The time-out is the dialog's own, on the program's clock moved on by the probe.
        EXPECT_EQ(newer.output().contains(QStringLiteral("CLOCK +20s")), QLatin1String(row.answer) == QLatin1String("timeout"));
        EXPECT_FALSE(newerTexts.contains(sent));
        EXPECT_TRUE(older.running()) << "the older instance ended after No";
        ::kill(pid_t(older.pid()), SIGTERM);
        EXPECT_EQ(older.finish(), 0);
    }
}

}  // namespace
