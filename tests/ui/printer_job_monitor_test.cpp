#include "ui/printer_job_monitor.h"

#include "tests/support/file_helpers.h"
#include "tests/support/poll_until.h"
#include "tests/support/private_cups.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/scoped_environment.h"

#include <QTemporaryDir>
#include <QThread>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

namespace {

// What the monitor reported, from its thread.
class JobJournal {
public:
    void add(const PrinterJob& job) {
        const std::lock_guard lock(FLock);
        FJobs.push_back(job);
        FChanged.notify_all();
    }
    // Waits up to `limit` for a report of `event` for job `id`.
    std::optional<PrinterJob> waitFor(int id, PrinterJobEvent event, std::chrono::seconds limit) {
        std::unique_lock lock(FLock);
        std::optional<PrinterJob> found;
        FChanged.wait_for(lock, limit, [&] {
            for (const PrinterJob& job : FJobs)
                if (job.id == id && job.event == event)
                    found = job;
            return found.has_value();
        });
        return found;
    }
    std::vector<PrinterJob> all() {
        const std::lock_guard lock(FLock);
        return FJobs;
    }

private:
    std::mutex FLock;
    std::condition_variable FChanged;
    std::vector<PrinterJob> FJobs;
};

// The job id lp printed ("request id is Queue-7 (1 file(s))").
int JobIdOf(const std::string& lpOutput) {
    const QString text = QString::fromStdString(lpOutput);
    const qsizetype dash = text.lastIndexOf(QLatin1Char('-'), text.indexOf(QLatin1String(" (")));
    return text.mid(dash + 1, text.indexOf(QLatin1String(" (")) - dash - 1).toInt();
}

}  // namespace

TEST(PrinterJobMonitor, ReportsANewJobOfTheSpoolerByItsQueueDescriptionAndItsCompletion) {
    PrivateCups cups;
    ASSERT_TRUE(cups.started());
    const ScopedEnvironment server("CUPS_SERVER", cups.socketPath().toStdString());
    ASSERT_TRUE(cups.addCaptureQueue("DuvareDeridoVaderav", "Duvare Derido Vaderav"));
    // A job that ended before the monitor starts is not reported. The backend writes its capture
    // before the spooler marks the job completed, so the spooler's own list is waited for.
    QTemporaryDir temp;
    ASSERT_TRUE(WriteWholeFile(temp.filePath("before.pdf"), "%PDF-1.4 before\n"));
    const int before = JobIdOf(cups.run("lp", {"-d", "DuvareDeridoVaderav", temp.filePath("before.pdf")}).output);
    const QString beforeName = QStringLiteral("DuvareDeridoVaderav-%1 ").arg(before);
    const bool beforeEnded = PollUntil(
        [&] {
            return QString::fromStdString(cups.run("lpstat", {"-W", "completed", "-o", "DuvareDeridoVaderav"}).output)
                .contains(beforeName);
        },
        [] { QThread::msleep(25); }, std::chrono::seconds(10));
    ASSERT_TRUE(beforeEnded) << cups.errorLog();

    JobJournal journal;
    auto monitor = MakeSystemPrinterJobMonitor();
    ASSERT_TRUE(monitor->Activate([&](const PrinterJob& job) { journal.add(job); }));
    QThread::msleep(1500);  // the first reading, which takes the jobs already there as known

    const QByteArray document = "%PDF-1.4\n" + SeededRandomBytes(20000, 9);
    ASSERT_TRUE(WriteWholeFile(temp.filePath("doc.pdf"), document));
    const FinishedChild lp = cups.run("lp", {"-d", "DuvareDeridoVaderav", temp.filePath("doc.pdf")});
    ASSERT_EQ(lp.exitCode, 0) << lp.errors;
    const int id = JobIdOf(lp.output);
    ASSERT_GT(id, before);

    const std::optional<PrinterJob> completed = journal.waitFor(id, PrinterJobEvent::Completed, std::chrono::seconds(30));
    ASSERT_TRUE(completed.has_value());
    EXPECT_EQ(completed->printerName, "Duvare Derido Vaderav");
    EXPECT_TRUE(journal.waitFor(id, PrinterJobEvent::New, std::chrono::seconds(0)).has_value());
    EXPECT_EQ(ReadWholeFile(cups.capturedPath(id)), document);
    for (const PrinterJob& job : journal.all())
        EXPECT_NE(job.id, before);
}

TEST(PrinterJobMonitor, WithoutAReachableSpoolerItDoesNotActivate) {
    QTemporaryDir temp;
    const ScopedEnvironment server("CUPS_SERVER", temp.filePath("no-such.sock").toStdString());
    EXPECT_FALSE(MakeSystemPrinterJobMonitor()->Activate([](const PrinterJob&) {}));
}
