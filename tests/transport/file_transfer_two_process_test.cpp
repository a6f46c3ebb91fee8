// File transfer end to end between two real peers in two processes: this process is the
// controller, a helper program the host, each a session component over a real-time client of the
// real library with an engine bound to it; the harness carries the signalling on loopback.

#include "tests/support/file_helpers.h"
#include "tests/support/sanitizer_slowdown.h"
#include "foundation/file_digest.h"
#include "foundation/wire_path.h"
#include "tests/transport/file_transfer_endpoint.h"
#include "tests/support/two_client_harness.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>
#include <mutex>

namespace {

using namespace two_clients;

constexpr int64_t kBigFile = (int64_t(1) << 30) + 12345;  // over 1 GiB, mostly a hole
constexpr int32_t kOldVersion = 40301001;

class FileTransferTwoProcessTest : public ::testing::Test, public TwoClientHarness {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        KeepChunkPayloads = false;
        ASSERT_TRUE(StartHarness(QStringLiteral(ZR_FILE_TRANSFER_PEER_HELPER)));
        {
            auto endpoint = std::make_unique<FileTransferEndpoint>(*Client, OwnId, Dir.filePath(QStringLiteral("temp/")));
            std::lock_guard lock(EndpointLock);
            Endpoint = std::move(endpoint);
        }
        if (qEnvironmentVariableIsSet("ZR_TRANSFER_LOG")) {  // a look at what happened
            Dir.setAutoRemove(false);
            Endpoint->Engine().SetLogPath(Dir.path() + QLatin1Char('/'));
            Endpoint->Engine().SetDebugOn(true);
            Endpoint->Engine().SetLogActive(true);
        }
    }
    void TearDown() override {
        // Taken out under the lock, so that no event of the library's threads still uses it, and
        // destroyed outside it.
        std::unique_ptr<FileTransferEndpoint> ending;
        {
            std::lock_guard lock(EndpointLock);
            ending = std::move(Endpoint);
        }
        ending.reset();
        EXPECT_EQ(StopHarness(), "");
    }
    void Received(const std::string& event, const QByteArray& payload, const TWebRtcClientVcl::TPeerRef& peer) override {
        std::lock_guard lock(EndpointLock);
        if (Endpoint)
            Endpoint->Forward(event, payload, peer);
    }

    int HostEnded(const std::string& status, size_t from) {
        int count = 0;
        for (size_t i = from; i < HelperLines.size(); ++i)
            count += HelperLines[i].rfind("end ", 0) == 0 && HelperLines[i].substr(HelperLines[i].size() - status.size()) == status;
        return count;
    }

    // The host's folder: nested files, an empty one and one over 1 GiB with data at both ends.
    QStringList MakeHostFolder(const QString& top) {
        QStringList files;
        const auto add = [&](const QString& relative, const QByteArray& bytes) {
            const QString path = top + QLatin1Char('/') + relative;
            QDir().mkpath(QFileInfo(path).absolutePath());
            EXPECT_TRUE(WriteWholeFile(path, bytes));
            files.append(relative);
        };
        QByteArray random(3 * kFileTransferChunkLength + 17, Qt::Uninitialized);
        for (char& c : random)
            c = char(QRandomGenerator::global()->bounded(256));
        add(QStringLiteral("a.txt"), "alpha");
        add(QStringLiteral("empty.dat"), QByteArray());
        add(QStringLiteral("sub/random.bin"), random);
        add(QStringLiteral("sub/deeper/photo.jpg"), random.left(1000));
        add(QStringLiteral("big.bin"), random.left(4096));
        QFile big(top + QStringLiteral("/big.bin"));
        EXPECT_TRUE(big.open(QIODevice::ReadWrite));
        EXPECT_TRUE(big.resize(kBigFile));
        EXPECT_TRUE(big.seek(kBigFile - 4096));
        EXPECT_EQ(big.write(random.right(4096)), 4096);
        return files;
    }
    // The copy of the big file takes its whole size on disk; on a machine short of room it would
    // fill the disk under the other tests that run beside this one.
    bool RoomForTheBigCopy() const {
        constexpr int64_t kLeftForOthers = int64_t(4) << 30;
        const int64_t available = QStorageInfo(Dir.path()).bytesAvailable();
        if (available >= kBigFile + kLeftForOthers)
            return true;
        std::cerr << "the big file is left out: " << available << " bytes free\n";
        return false;
    }
    void ExpectSameFolder(const QString& from, const QString& to, const QStringList& files) {
        for (const QString& relative : files) {
            const QString copy = to + QLatin1Char('/') + relative;
            ASSERT_TRUE(QFileInfo::exists(copy)) << copy.toStdString();
            EXPECT_EQ(QFileInfo(copy).size(), QFileInfo(from + QLatin1Char('/') + relative).size()) << copy.toStdString();
            EXPECT_EQ(GetFileMD5(copy), GetFileMD5(from + QLatin1Char('/') + relative)) << copy.toStdString();
        }
    }

    QTemporaryDir Dir;
    // Set and cleared by the test's thread; the events of the library's threads read it under the
    // lock.
    std::mutex EndpointLock;
    std::unique_ptr<FileTransferEndpoint> Endpoint;
};

TEST_F(FileTransferTwoProcessTest, FolderPushedByTheHostAndPulledBackFromAnOldPeerArrivesIdentical) {
    const auto peer = Connect(40800001);
    ASSERT_TRUE(peer);
    peer->UpdateInfo([&](TPeerInfo& info) { info.PeerType = TPType_Host; });
    const QString top = Dir.filePath(QStringLiteral("host/top"));
    QStringList files = MakeHostFolder(top);
    if (qEnvironmentVariableIsSet("ZR_TRANSFER_SKIP_BIG") || !RoomForTheBigCopy()) {
        QFile::remove(top + QStringLiteral("/big.bin"));
        files.removeAll(QStringLiteral("big.bin"));
    }
    const int count = int(files.size());

    // Host -> controller, pushed (our version on both sides).
    const QString in = Dir.filePath(QStringLiteral("controller/in"));
    size_t from = HelperLines.size();
    Endpoint->Engine().AcceptFilesInto(HelperId, in);  // the controller chose where the host's files go
    Send("push " + Base64(top.toUtf8()) + " " + Base64(LocalPathToWire(in).toUtf8()));
    ASSERT_TRUE(RunUntil([&] { return Endpoint->Completed() == count && HostEnded(" 1", from) == count; }, 420s))
        << "controller completed " << Endpoint->Completed() << ", host " << HostEnded(" 1", from);
    ExpectSameFolder(top, in + QStringLiteral("/top"), files);

    // The big file has shown its offsets once; the pull goes by the same sender and receiver, so it is
    // left out of the second leg to keep the test within its time on a busy machine.
    if (files.removeAll(QStringLiteral("big.bin")) > 0)
        ASSERT_TRUE(QFile::remove(top + QStringLiteral("/big.bin")));
    const int pulled = int(files.size());

    // Controller <- host again, pulled: both sides claim a version without push transfers.
    peer->UpdateInfo([&](TPeerInfo& info) { info.FullversionRemote = kOldVersion; });
    Send("version " + std::to_string(kOldVersion));
    Endpoint->ResetEnds();
    from = HelperLines.size();
    const QString back = Dir.filePath(QStringLiteral("controller/back"));
    Endpoint->Engine().PrepareToRequestRemoteFiles({QStringLiteral(".") + LocalPathToWire(top) + QStringLiteral("|0")}, HelperId,
                                        back, QStringLiteral("PC"), true, false, 1);
    ASSERT_TRUE(RunUntil([&] { return Endpoint->Completed() == pulled && HostEnded(" 1", from) == pulled; }, 150s))
        << "controller completed " << Endpoint->Completed() << ", host " << HostEnded(" 1", from);
    ExpectSameFolder(top, back + QStringLiteral("/top"), files);
}

}  // namespace
