// A viewer's clipboard reaching a host in another process, over the real library on loopback: this
// process is the controller (a viewer on its real-time client's peer of the host), the helper
// program the host (a session component streaming a small private display, which reports what
// its OnReceiveClipboard gives). Text goes in each of its forms by the version the two sides
// claim; a file list goes as wire paths with folders marked.

#include "foundation/wire_path.h"
#include "tests/support/two_client_harness.h"
#include "tests/support/xvfb_display.h"
#include "ui/viewer/zrtc_win_viewer.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace two_clients;

struct Forms {
    const char* Name;
    int32_t Version;  // what each side claims to the other
};

class ViewerClipboardBetweenProcesses : public ::testing::TestWithParam<Forms>, public TwoClientHarness {
protected:
    void SetUp() override {
        ASSERT_TRUE(Settings.isValid());
        ASSERT_TRUE(Logs.isValid());
        ASSERT_TRUE(Xvfb.started());
        ASSERT_TRUE(StartHarness(QStringLiteral(ZR_CLIPBOARD_HOST_PEER_HELPER),
                                 {{"DISPLAY", Xvfb.name().toStdString()},
                                  {"ZR_HOST_LOG_FOLDER", Logs.path().toStdString()}}));
        const int32_t version = GetParam().Version;
        Host = ConnectToHost(0, version);
        ASSERT_TRUE(Host);
        const size_t from = HelperLines.size();
        Send("version " + std::to_string(version));
        ASSERT_EQ(WaitForLine("version ", from), "version " + std::to_string(version));
        Viewer = std::make_unique<TZRTCWinViewer>(nullptr, true, Settings.filePath(QStringLiteral("SConf.ini")));
        Viewer->SetIdRemoteHost(HelperId);
        Viewer->SetPeer(Host);
    }
    void TearDown() override {
        Viewer.reset();
        Host.reset();
        EXPECT_EQ(StopHarness(), "");
    }

    // The host's next OnReceiveClipboard from helper line `from` on, as format and value.
    std::pair<QString, QString> NextReceived(size_t from) {
        const QStringList words = QString::fromStdString(WaitForLine("clipboard ", from)).split(QLatin1Char(' '));
        if (words.size() != 3)
            return {};
        return {words[1], QString::fromUtf8(Unbase64(words[2].toStdString()))};
    }

    QTemporaryDir Settings;
    QTemporaryDir Logs;
    XvfbDisplay Xvfb{320, 240};
    std::shared_ptr<TPeer> Host;
    std::unique_ptr<TZRTCWinViewer> Viewer;
};

// The text in the form the version asks for, then a file list, which has one form at every version,
// over the same call.
TEST_P(ViewerClipboardBetweenProcesses, TextAndThenAFileListWithItsFolderMarkedArriveIntact) {
    const QString text = QStringLiteral("Grüße 😀");
    QApplication::clipboard()->setText(text);
    size_t from = HelperLines.size();
    Viewer->SendClipBoard();
    EXPECT_EQ(NextReceived(from), std::make_pair(QStringLiteral("CLIPTXT"), text));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("Ördner"));
    const QString file = dir.filePath(QStringLiteral("a 😀.txt"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    from = HelperLines.size();
    Viewer->SendClipBoard(QStringList{folder, file});
    const auto [format, value] = NextReceived(from);
    EXPECT_EQ(format, QStringLiteral("CLIPFILE"));
    EXPECT_EQ(value.split(QChar(0)),
              (QStringList{QLatin1Char('.') + LocalPathToWire(folder), LocalPathToWire(file), QString(), QString()}));
}

// UTF-8 in one packet, UTF-16LE in one packet, UTF-16LE in pieces.
INSTANTIATE_TEST_SUITE_P(Versions, ViewerClipboardBetweenProcesses,
                         ::testing::Values(Forms{"Utf8", 40301001}, Forms{"Utf16", 40504004},
                                           Forms{"Utf16InPieces", 40800001}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
