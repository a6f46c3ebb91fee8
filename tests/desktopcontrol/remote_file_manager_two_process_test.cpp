// The remote file manager between two real peers in two processes, over the real library on
// loopback: this process is the controller (a session component with its engine and a viewer of
// the host), the helper program the host (a session component with its engine, streaming a small
// private display). The controller lists a folder of the host, deletes a file of it with a delete
// list and fetches the folder with "SendMeDir" and the host's fetch list. Both processes see the
// same disk, so the test looks at the host's folder directly. Between current peers the transfer
// commands travel in their JSON forms; a host that claims 4.7.4.5 is spoken to in the text forms,
// and answers in them.

#include "foundation/file_digest.h"
#include "foundation/wire_path.h"
#include "tests/desktopcontrol/file_list_recording_viewer.h"
#include "tests/support/file_helpers.h"
#include "tests/support/two_client_harness.h"
#include "tests/support/xvfb_display.h"
#include "tests/transport/file_transfer_endpoint.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

using namespace two_clients;

constexpr int32_t kCurrentVersion = 40800001;
constexpr int32_t kTextOnlyVersion = 40704005;  // 4.7.4.5: the last one without the JSON forms

struct Forms {
    const char* Name;
    int32_t HostVersion;  // what each side claims to the other
    bool Json;
};

class RemoteFileManagerBetweenProcesses : public ::testing::TestWithParam<Forms>, public TwoClientHarness {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        ASSERT_TRUE(Logs.isValid());
        ASSERT_TRUE(Xvfb.started());
        KeepChunkPayloads = false;
        ASSERT_TRUE(StartHarness(QStringLiteral(ZR_FILE_MANAGER_HOST_PEER_HELPER),
                                 {{"DISPLAY", Xvfb.name().toStdString()},
                                  {"ZR_HOST_LOG_FOLDER", Logs.path().toStdString()}}));
        {
            auto endpoint = std::make_unique<FileTransferEndpoint>(*Client, OwnId, Dir.filePath(QStringLiteral("temp/")));
            std::lock_guard lock(EndpointLock);
            Endpoint = std::move(endpoint);
        }
        ASSERT_TRUE(Endpoint->Control().AddDViewer(HelperId, Viewer));
        Host = ConnectToHost(0, GetParam().HostVersion);
        ASSERT_TRUE(Host);
        const size_t from = HelperLines.size();
        Send("version " + std::to_string(GetParam().HostVersion));
        ASSERT_EQ(WaitForLine("version ", from), "version " + std::to_string(GetParam().HostVersion));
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
        Host.reset();
        EXPECT_EQ(StopHarness(), "");
    }
    void Received(const std::string& event, const QByteArray& payload, const TWebRtcClientVcl::TPeerRef& peer) override {
        std::lock_guard lock(EndpointLock);
        if (Endpoint)
            Endpoint->Forward(event, payload, peer);
    }

    // The host's folder: files at two depths, an empty one, a name with a space and non-ASCII
    // letters, and one of several chunks. Their paths relative to top.
    QStringList MakeHostFolder(const QString& top) {
        QByteArray random(3 * 60000 + 17, Qt::Uninitialized);
        for (char& c : random)
            c = char(QRandomGenerator::global()->bounded(256));
        const QList<std::pair<QString, QByteArray>> files = {
            {QStringLiteral("a.txt"), "alpha"},
            {QStringLiteral("empty.dat"), QByteArray()},
            {QStringLiteral("gone.txt"), "deleted before the fetch"},
            {QStringLiteral("Grüße dir.txt"), "umlauts"},
            {QStringLiteral("sub/random.bin"), random},
            {QStringLiteral("sub/deeper/photo.jpg"), random.left(1000)},
        };
        QStringList relative;
        for (const auto& [name, bytes] : files) {
            const QString path = top + QLatin1Char('/') + name;
            EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
            EXPECT_TRUE(WriteWholeFile(path, bytes));
            relative.append(name);
        }
        return relative;
    }
    // Runs Call on a thread of its own (as the viewer's actions do), pumping meanwhile.
    void OffMainThread(const std::function<void()>& Call) {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            Call();
            done = true;
        });
        EXPECT_TRUE(RunUntil([&] { return done.load(); }, 20s));
        worker.join();
    }
    bool ViewerGot(const QString& start) {
        return RunUntil(
            [&] {
                for (const QString& call : Viewer->Calls())
                    if (call.startsWith(start))
                        return true;
                return false;
            },
            20s);
    }
    int HostEnded(size_t from) {
        int count = 0;
        for (size_t i = from; i < HelperLines.size(); ++i)
            count += HelperLines[i].rfind("end ", 0) == 0 && HelperLines[i].substr(HelperLines[i].size() - 2) == " 1";
        return count;
    }
    // The host engine's log (where its dispatcher writes) once it holds Text.
    bool HostTransferLogShows(const QString& Text) {
        return PumpUntil([&] {
            for (const QFileInfo& log : QDir(Logs.path()).entryInfoList({QStringLiteral("ZRTC_FileTr_*.log")})) {
                QFile file(log.filePath());
                if (file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()).contains(Text))
                    return true;
            }
            return false;
        });
    }

    QTemporaryDir Dir;
    QTemporaryDir Logs;
    XvfbDisplay Xvfb{320, 240};
    std::shared_ptr<FileListRecordingViewer> Viewer = std::make_shared<FileListRecordingViewer>();
    std::shared_ptr<TPeer> Host;
    // Set and cleared by the test's thread; the events of the library's threads read it under the
    // lock.
    std::mutex EndpointLock;
    std::unique_ptr<FileTransferEndpoint> Endpoint;
};

TEST_P(RemoteFileManagerBetweenProcesses, AControllerListsDeletesAndFetchesAHostFolder) {
    const QString top = Dir.filePath(QStringLiteral("host/top"));
    QStringList files = MakeHostFolder(top);
    const QString wireTop = LocalPathToWire(top);
    TZRTCDesktopControl& control = Endpoint->Control();

    // The listing: the folder as asked, then its entries by name, the folder's with attribute 16.
    OffMainThread([&] { control.GetFileList(HelperId, wireTop); });
    ASSERT_TRUE(ViewerGot(QStringLiteral("list ")));
    QStringList entries = Viewer->Calls().constFirst().mid(5).split(QLatin1Char(';'));
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_EQ(entries.takeFirst(), wireTop);
    QStringList named;
    for (const QString& entry : entries)
        named.append(entry.section(QLatin1Char('|'), 0, 1) + QLatin1Char('|') + entry.section(QLatin1Char('|'), 3, 4));
    EXPECT_EQ(named, QStringList({QStringLiteral("F|a.txt|32|5"), QStringLiteral("F|empty.dat|32|0"),
                                  QStringLiteral("F|gone.txt|32|24"), QStringLiteral("F|Grüße dir.txt|32|7"),
                                  QStringLiteral("F|sub|16|0")}))
        << Viewer->Calls().constFirst().toStdString();

    // A delete list: the file goes, and the host's 'D' list names it to the viewer.
    const QString gone = LocalPathToWire(top + QStringLiteral("/gone.txt"));
    OffMainThread([&] { control.DeleteFilesOrDirectory(HelperId, {gone}); });
    ASSERT_TRUE(ViewerGot(QStringLiteral("removed ")));
    EXPECT_TRUE(Viewer->Calls().contains(QStringLiteral("removed ") + gone));
    EXPECT_FALSE(QFileInfo::exists(top + QStringLiteral("/gone.txt")));
    files.removeAll(QStringLiteral("gone.txt"));

    // The fetch: "SendMeDir" for the folder, the host's fetch list, every file into the chosen
    // folder byte for byte.
    const QString back = Dir.filePath(QStringLiteral("controller/back"));
    const size_t from = HelperLines.size();
    Endpoint->Engine().StartThreadPrepareToRequestRemoteFiles({QLatin1Char('.') + wireTop + QStringLiteral("|0")},
                                                              HelperId, back, QStringLiteral("PC"), true, false);
    const int count = int(files.size());
    ASSERT_TRUE(RunUntil([&] { return Endpoint->Completed() == count && HostEnded(from) == count; }, 60s))
        << "controller completed " << Endpoint->Completed() << ", failed " << Endpoint->Failed() << ", host "
        << HostEnded(from);
    EXPECT_EQ(Endpoint->Failed(), 0);
    for (const QString& relative : files) {
        const QString copy = back + QStringLiteral("/top/") + relative;
        const QString original = top + QLatin1Char('/') + relative;
        ASSERT_TRUE(QFileInfo::exists(copy)) << copy.toStdString();
        EXPECT_EQ(QFileInfo(copy).size(), QFileInfo(original).size()) << copy.toStdString();
        EXPECT_EQ(GetFileMD5(copy), GetFileMD5(original)) << copy.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(back + QStringLiteral("/top/gone.txt")));

    // The forms both ways: the host's dispatcher logs each form apart; its "InfoFile" for each file
    // (once at least: a busy machine may see one sent again) arrived here in the one form.
    const QString form = GetParam().Json ? QStringLiteral("[ClientWebRTCReceiveDataJSON]: FileComplete received ")
                                         : QStringLiteral("[ClientWebRTCReceiveData]: FileComplete received ");
    EXPECT_TRUE(HostTransferLogShows(form));
    const QByteArray json = "{\"Command\":\"InfoFile\"";
    const QByteArray text = "|InfoFile|";
    int inForm = 0, inOther = 0;
    for (const QByteArray& received : Payloads("Data")) {
        inForm += received.startsWith(GetParam().Json ? json : text);
        inOther += received.startsWith(GetParam().Json ? text : json);
    }
    EXPECT_GE(inForm, count);
    EXPECT_EQ(inOther, 0);
}

INSTANTIATE_TEST_SUITE_P(Forms, RemoteFileManagerBetweenProcesses,
                         ::testing::Values(Forms{"Json", kCurrentVersion, true}, Forms{"Text", kTextOnlyVersion, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
