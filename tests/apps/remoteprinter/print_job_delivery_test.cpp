#include "apps/remoteprinter/print_job_delivery.h"

#include "foundation/ini_file.h"
#include "foundation/pipe_json.h"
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

}  // namespace
