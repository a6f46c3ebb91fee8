#include "apps/remoteprinter/print_job_delivery.h"

#include "foundation/ini_file.h"
#include "foundation/pipe_json.h"
#include "tests/support/line_child_process.h"
#include "tests/support/main_program_pipe_end.h"

#include <future>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

const QString kReceived = QStringLiteral(R"({"command":"RECIVED"})");

QString Command(const QString& line) { return PipeJsonReader(line).textOr("$.command"); }

TEST(PrintJobDelivery, TheMainProgramsRecordedPerSessionAreTriedInTheFilesOrder) {
    QTemporaryDir folder;
    const QString ini = folder.filePath(QStringLiteral("ini_pid.ini"));
    EXPECT_TRUE(RecordedMainPrograms(ini).isEmpty());
    IniFile file(ini);
    file.WriteString(QStringLiteral("PIDS"), QStringLiteral("3"), QStringLiteral("4100"));
    file.WriteString(QStringLiteral("PIDS"), QStringLiteral("1"), QStringLiteral("not a pid"));
    file.WriteString(QStringLiteral("PIDS"), QStringLiteral("2"), QStringLiteral("-5"));
    file.WriteString(QStringLiteral("PIDS"), QStringLiteral("4"), QStringLiteral("977"));
    file.WriteString(QStringLiteral("PIDS"), QStringLiteral("5"), QStringLiteral("4100"));
    file.WriteString(QStringLiteral("OTHER"), QStringLiteral("1"), QStringLiteral("12"));
    EXPECT_EQ(RecordedMainPrograms(ini), (QList<qint64>{4100, 977}));
}

// Each command waits for its RECIVED: lines that are not that answer (text, other commands, the
// word under another key, nesting deeper than a pipe message may go) move nothing on.
TEST(PrintJobDelivery, EachCommandWaitsForItsReceiptWhateverElseTheMainProgramSends) {
    MainProgramPipeEnd main;
    ASSERT_TRUE(main.listening());
    const QString document = QStringLiteral("/tmp/job7-0123.pdf");
    // A program that went leaves a pid whose pipe is gone: the next one recorded is taken.
    const QList<qint64> pids{999999999, ::getpid()};
    auto delivery = std::async(std::launch::async, [&] { return DeliverPrintJob(pids, document, {.receiptWait = 60s}); });

    const QStringList first = main.awaitCompanion(2, 30s);
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0], QStringLiteral(R"({"command":"WHOIAM","clienttype":"ZRPRINT"})"));
    EXPECT_EQ(Command(first[1]), QStringLiteral("SPOOLERSTART"));
    const QStringList noise{QStringLiteral("RECIVED"), QStringLiteral(R"({"command":"PRTHIFI","file":"/x"})"),
                            QStringLiteral(R"({"answer":"RECIVED"})"), QString(200, QLatin1Char('[')) + QString(200, QLatin1Char(']')),
                            QStringLiteral(R"({"command":["RECIVED"]})")};
    for (const QString& line : noise)
        ASSERT_TRUE(main.tell(line));
    // Nothing moved on: the noise is read before the next line could come.
    EXPECT_FALSE(MainProgramPipeEnd::pumpUntil([&] { return main.lines().size() > 2; }, 500ms));
    ASSERT_TRUE(main.tell(kReceived));

    const QString print = main.lineAfter(2, 30s);
    EXPECT_EQ(print, QStringLiteral(R"({"command":"PRINT","PATH":"/tmp/job7-0123.pdf"})"));
    ASSERT_TRUE(main.tell(kReceived));
    EXPECT_EQ(Command(main.lineAfter(3, 30s)), QStringLiteral("SPOOLEREND"));
    ASSERT_TRUE(main.tell(kReceived));
    const PrintDelivery result = delivery.get();
    EXPECT_TRUE(result.delivered) << result.problem.toStdString();
}

TEST(PrintJobDelivery, AMainProgramThatGoesOrNoneAtAllIsReported) {
    const PrintDelivery none = DeliverPrintJob({}, QStringLiteral("/tmp/a.pdf"));
    EXPECT_FALSE(none.delivered);
    EXPECT_EQ(none.problem, QStringLiteral("no main program is recorded"));

    const PrintDelivery gone = DeliverPrintJob({999999999}, QStringLiteral("/tmp/a.pdf"));
    EXPECT_FALSE(gone.delivered);
    EXPECT_TRUE(gone.problem.startsWith(QStringLiteral("no main program answers"))) << gone.problem.toStdString();

    MainProgramPipeEnd main;
    ASSERT_TRUE(main.listening());
    auto delivery = std::async(std::launch::async, [] { return DeliverPrintJob({::getpid()}, QStringLiteral("/tmp/a.pdf"), {.receiptWait = 60s}); });
    ASSERT_EQ(main.awaitCompanion(2, 30s).size(), 2);
    main.close();
    // The closed pipe ends the wait at once, long before the receipt's time is up.
    ASSERT_EQ(delivery.wait_for(30s), std::future_status::ready);
    const PrintDelivery result = delivery.get();
    EXPECT_FALSE(result.delivered);
    EXPECT_TRUE(result.problem.startsWith(QStringLiteral("no RECIVED after"))) << result.problem.toStdString();
}

// Anyone may serve a pipe under the name of a recorded main program: the printer program sends
// nothing to a process that is not the one recorded, and no document goes anywhere.
TEST(PrintJobDelivery, APipeServedByAnotherProcessThanTheRecordedOneGetsNothing) {
    LineChildProcess recorded(std::vector<std::string>{"/bin/cat"}, {});
    ASSERT_GT(recorded.pid(), 0);
    PipeEventRecorder events;
    PipeServer impostor(PipeServerOptions{.pipeName = QStringLiteral("clientremotepipeipworks%1").arg(recorded.pid()),
                                          .events = events.serverEvents()});
    ASSERT_TRUE(impostor.listen());
    bool handedOver = false;
    const PrintDelivery result = DeliverPrintJob({recorded.pid()}, QStringLiteral("/tmp/a.pdf"), {.connectWait = 5s},
                                                 [&handedOver](uint32_t, QString&) {
                                                     handedOver = true;
                                                     return QStringLiteral("/tmp/a.pdf");
                                                 });
    EXPECT_FALSE(result.delivered);
    EXPECT_TRUE(result.problem.contains(QStringLiteral("served by another process"))) << result.problem.toStdString();
    EXPECT_FALSE(handedOver);
    EXPECT_TRUE(result.reportedPath.isEmpty());
    // Whatever it connected, it said nothing there.
    EXPECT_FALSE(MainProgramPipeEnd::pumpUntil([&] { return !events.lines(events.connectionId()).isEmpty(); }, 300ms));
}

// Once a main program took the connection, the hand-over learns whose it is and says what PRINT
// names; a hand-over that cannot be made sends nothing at all.
TEST(PrintJobDelivery, TheHandOverNamesWhatPrintOffersAndARefusedOneSendsNothing) {
    {
        MainProgramPipeEnd main;
        ASSERT_TRUE(main.listening());
        std::optional<uint32_t> askedFor;
        const PrintDelivery nothing =
            DeliverPrintJob({::getpid()}, QStringLiteral("/tmp/job1-aa.pdf"), {.receiptWait = 60s}, [&](uint32_t user, QString& problem) {
                askedFor = user;
                problem = QStringLiteral("no folder");
                return QString();
            });
        EXPECT_FALSE(nothing.delivered);
        EXPECT_TRUE(nothing.problem.endsWith(QStringLiteral("no folder"))) << nothing.problem.toStdString();
        EXPECT_EQ(askedFor, uint32_t(::geteuid()));
        EXPECT_TRUE(main.awaitCompanion(1, 1s).isEmpty());
    }
    MainProgramPipeEnd main;
    ASSERT_TRUE(main.listening());
    auto handed = std::async(std::launch::async, [] {
        return DeliverPrintJob({::getpid()}, QStringLiteral("/tmp/job2-bb.pdf"), {.receiptWait = 60s},
                               [](uint32_t, QString&) { return QStringLiteral("/tmp/theirs/job2-bb.pdf"); });
    });
    const QStringList first = main.awaitCompanion(2, 30s);
    ASSERT_EQ(first.size(), 2);
    ASSERT_TRUE(main.tell(kReceived));
    EXPECT_EQ(main.lineAfter(2, 30s), QStringLiteral(R"({"command":"PRINT","PATH":"/tmp/theirs/job2-bb.pdf"})"));
    ASSERT_TRUE(main.tell(kReceived));
    EXPECT_EQ(Command(main.lineAfter(3, 30s)), QStringLiteral("SPOOLEREND"));
    ASSERT_TRUE(main.tell(kReceived));
    const PrintDelivery result = handed.get();
    EXPECT_TRUE(result.delivered) << result.problem.toStdString();
    EXPECT_EQ(result.reportedPath, QStringLiteral("/tmp/theirs/job2-bb.pdf"));
}

}  // namespace
