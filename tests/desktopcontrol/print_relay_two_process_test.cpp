// The print relay between two processes over the real library on loopback: the helper's session
// component offers a spooled file, this process's component fetches it chunk by chunk over the
// real data channel, hands the document to its program and tells the host, which deletes its
// spool file and reports the end of printing.

#include "tests/desktopcontrol/print_relay_two_process.h"
#include "tests/support/file_helpers.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using namespace print_relay_two_process;

class PrintRelayBetweenProcesses : public ::testing::Test, public PrintReceiver {
protected:
    void SetUp() override {
        ASSERT_TRUE(Spool.isValid());
        ASSERT_TRUE(HostLogs.isValid());
        ASSERT_TRUE(Open(QStringLiteral(ZR_PRINT_RELAY_PEER_HELPER), HostLogs.path()));
    }
    void TearDown() override { EXPECT_EQ(Close(), ""); }

    static QByteArray Content(qsizetype size) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = char(i * 31 + i / 997);
        return bytes;
    }

    QTemporaryDir Spool;
    QTemporaryDir HostLogs;
};

TEST_F(PrintRelayBetweenProcesses, ASpooledFileArrivesWholeAndTheHostCleansUp) {
    const QByteArray content = Content(250000);
    const QString path = Spool.filePath(QStringLiteral("job.prn"));
    ASSERT_TRUE(WriteWholeFile(path, content));
    ASSERT_TRUE(Print(path));

    ASSERT_TRUE(WaitFor([&] { return !ReceptionsOf(TFileToPrintStatus::Complete).empty(); }));
    const Reception done = ReceptionsOf(TFileToPrintStatus::Complete).front();
    EXPECT_EQ(done.id, HelperId);
    EXPECT_EQ(done.idFile.size(), 18);
    EXPECT_TRUE(done.document == content) << "document of " << done.document.size() << " bytes differs";
    ASSERT_EQ(ReceptionsOf(TFileToPrintStatus::Sending).size(), 1u);
    EXPECT_EQ(ReceptionsOf(TFileToPrintStatus::Sending).front().idFile, done.idFile);

    // "ERFTP" 'O' ends the job on the host: the spool file goes, and the empty list is reported.
    ASSERT_TRUE(WaitFor([&] {
        const auto sendings = Sendings();
        return !sendings.empty() && sendings.back().status == int(TFileToPrintStatus::Complete);
    }));
    EXPECT_FALSE(QFileInfo::exists(path));
    const std::vector<Sending> sendings = Sendings();
    const Sending& last = sendings.back();
    EXPECT_EQ(last.idFile, done.idFile.toStdString());
    EXPECT_EQ(last.progress, 0);
    EXPECT_EQ(last.toSend, 0);
    EXPECT_EQ(last.sending, 0);
    EXPECT_EQ(HostCounters(), "0 0 0");
    // Before it: the offer, then one report per chunk, the last at 100 percent.
    ASSERT_EQ(sendings.size(), 5u);
    EXPECT_EQ(sendings.front().status, int(TFileToPrintStatus::Queded));
    EXPECT_EQ(sendings.front().toSend, 1);
    for (size_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(sendings[i].status, int(TFileToPrintStatus::Sending));
        EXPECT_EQ(sendings[i].sending, 1);
    }
    EXPECT_EQ(sendings[3].progress, 100);
    EXPECT_EQ(Control->Printing().Jobs().Count(), 0);
}

}  // namespace
