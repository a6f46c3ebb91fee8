#include "apps/remoteprinter/backend_arguments.h"
#include "apps/remoteprinter/job_document.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ArgumentCase {
    const char* name;
    QStringList arguments;
    BackendRequest request;
    QString jobId;
    QString documentFile;
};

// Only the job id goes into a file name: anything but a plain number of at most ten digits, from
// the spooler or from whoever printed, is refused before a file is made.
TEST(BackendArguments, TheSpoolersCallsAreReadAndAnythingElseRefused) {
    const QString nul(QChar(0));
    const std::vector<ArgumentCase> cases{
        {"device list", {}, BackendRequest::ListDevices, {}, {}},
        {"job on standard input", {"17", "ann", "Letter", "1", ""}, BackendRequest::PrintJob, "17", {}},
        {"job with its file", {"4", "ann", "Report", "2", "sides=one", "/spool/d4-001"}, BackendRequest::PrintJob, "4", "/spool/d4-001"},
        {"ten digits", {"4294967295", "u", "t", "1", ""}, BackendRequest::PrintJob, "4294967295", {}},
        {"eleven digits", {"42949672950", "u", "t", "1", ""}, BackendRequest::Invalid, {}, {}},
        {"climbing job id", {"../../etc/x", "u", "t", "1", ""}, BackendRequest::Invalid, {}, {}},
        {"job id with a separator", {"1/2", "u", "t", "1", ""}, BackendRequest::Invalid, {}, {}},
        {"negative job id", {"-3", "u", "t", "1", ""}, BackendRequest::Invalid, {}, {}},
        {"empty job id", {"", "u", "t", "1", ""}, BackendRequest::Invalid, {}, {}},
        {"other script's digits", {QStringLiteral("\u0661\u0662"), "u", "t", "1", ""}, BackendRequest::Invalid, {}, {}},
        {"empty file name", {"5", "u", "t", "1", "", ""}, BackendRequest::Invalid, {}, {}},
        {"file name with a zero", {"5", "u", "t", "1", "", "/a" + nul + "b"}, BackendRequest::Invalid, {}, {}},
        {"too few", {"5", "u", "t", "1"}, BackendRequest::Invalid, {}, {}},
        {"too many", {"5", "u", "t", "1", "", "/f", "x"}, BackendRequest::Invalid, {}, {}},
    };
    for (const ArgumentCase& c : cases) {
        SCOPED_TRACE(c.name);
        const BackendCall call = ReadBackendArguments(c.arguments);
        EXPECT_EQ(call.request, c.request);
        EXPECT_EQ(call.jobId, c.jobId);
        EXPECT_EQ(call.documentFile, c.documentFile);
        EXPECT_EQ(call.problem.isEmpty(), c.request != BackendRequest::Invalid);
    }
}

TEST(JobDocument, EachJobGetsANewPrivateFileAndAnEmptyOneNone) {
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("machine/RemotePrinter"));
    const QByteArray pdf = QByteArray("%PDF-1.4\n") + QByteArray(200000, 'x') + "\n%%EOF\n";
    QBuffer first;
    first.setData(pdf);
    first.open(QIODevice::ReadOnly);
    QBuffer second;
    second.setData(pdf);
    second.open(QIODevice::ReadOnly);
    const StoredJobDocument a = StoreJobDocument(first, folder, QStringLiteral("7"));
    const StoredJobDocument b = StoreJobDocument(second, folder, QStringLiteral("7"));
    ASSERT_FALSE(a.path.isEmpty()) << a.problem.toStdString();
    ASSERT_FALSE(b.path.isEmpty()) << b.problem.toStdString();
    EXPECT_NE(a.path, b.path);
    EXPECT_EQ(QFileInfo(a.path).absolutePath(), QDir(folder).absolutePath());
    QFile stored(a.path);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), pdf);
    EXPECT_EQ(stored.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup), 0);

    QBuffer empty;
    empty.open(QIODevice::ReadOnly);
    const StoredJobDocument none = StoreJobDocument(empty, folder, QStringLiteral("8"));
    EXPECT_TRUE(none.path.isEmpty());
    EXPECT_TRUE(none.problem.isEmpty());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);

    // A day later a document nobody took goes; a fresh one stays.
    EXPECT_EQ(RemoveStaleJobDocuments(folder, QDateTime::currentDateTime().addSecs(-60)), 0);
    EXPECT_EQ(RemoveStaleJobDocuments(folder, QDateTime::currentDateTime().addSecs(60)), 2);
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}

}  // namespace
