// Closing the main window while two outgoing sessions have their desktop viewers: the home page's
// connect button reaches two hosts logged in at the local service, each answers the window's
// "init" with its offer through the service, and the window's relay hands it to the window's own
// viewer links, which start the companion stand-in as that host's viewer. Closing with Yes sends each viewer DISEXT over its pipe and waits until both links have
// gone before it leaves the gateway and ends.

#include "companions/companion_files.h"
#include "companions/companion_starts.h"
#include "foundation/global_vars.h"
#include "foundation/session_user_info.h"
#include "platform/data_roots.h"
#include "tests/support/process_data_root.h"
#include "tests/support/file_helpers.h"
#include "tests/support/qt_pump_until.h"
#include "tests/support/signalling_client/scripted_signalling_client.h"
#include "tests/support/web_api_at_local_service.h"
#include "tests/ui/window_at_local_service_fixture.h"
#include "ui/primary_form.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <csignal>
#include <thread>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

const QString kOfferPayload = QStringLiteral(R"({"type":"offer","sdp":"v=0\r\ns=- \r\n"})");
const QString kDisconnectLine = QStringLiteral(R"({"command":"DISEXT"})");

class PrimaryFormViewerClose : public WindowAtLocalServiceTest {
protected:
    static void SetUpTestSuite() {
        Root = UseProcessDataRoot();
    }

    void SetUp() override {
        WindowAtLocalServiceTest::SetUp();
        PointWebApiAtLocalService(Service.port());
        GV_DebugViewerPID = 0;
        GV_ConnectionAttemptInProgress = false;
        GV_StartedAsService = false;
        GV_IsRunningAsSystem = false;
        Records = Root + QStringLiteral("/records");
        QDir().mkpath(Records);
        qputenv("ZR_COMPANION_RECORDS", Records.toLocal8Bit());
        // A viewer ends its session and its program on DISEXT, as the real one does.
        qputenv("ZR_COMPANION_SCRIPT_DESKVIEWER", "on DISEXT exit\n");
        GV_AppFileName = QStringLiteral("/opt/zandrex/ZandrexRemote");
        SetCompanionFolders(Root + QStringLiteral("/user/"), true);
        ASSERT_TRUE(CompanionFiles::prepare(CompanionProgram::DesktopViewer));
    }

    void TearDown() override {
        for (uint32_t pid : Viewers())
            ::kill(pid_t(pid), SIGKILL);
        qunsetenv("ZR_COMPANION_SCRIPT_DESKVIEWER");
        GV_NewConnectionParam = TNewConnectionParam{};
        GV_ConnectionAttemptInProgress = false;
        GV_AppFileName = QString();
        WindowAtLocalServiceTest::TearDown();
    }

    PrimaryFormCreateSeams Alone() {
        PrimaryFormCreateSeams seams;
        seams.otherInstances.otherInstances = [] { return QStringList(); };
        seams.endProcess = [this] { ++Ends; };
        return seams;
    }

    // The window's computer (any, before it has an identifier) is online at the service.
    bool LoggedIn() {
        for (const ServiceComputer& computer : Service.computers())
            if (computer.online && (OwnId.isEmpty() || computer.id == OwnId))
                return true;
        return false;
    }

    std::unique_ptr<ScriptedSignallingClient> Installation() {
        auto client = std::make_unique<ScriptedSignallingClient>(
            SignallingClientOptions{.url = Service.signallingUrl(), .caFilePath = Service.caFilePath()});
        EXPECT_TRUE(client->open()) << client->errorText().toStdString();
        EXPECT_EQ(client->login({}).result, QStringLiteral("authorized"));
        return client;
    }

    // The viewers started so far, by their records.
    std::vector<uint32_t> Viewers() const {
        std::vector<uint32_t> pids;
        const QStringList names = QDir(Records).entryList({QStringLiteral("DESKVIEWER-*.jsonl")}, QDir::Files);
        for (const QString& name : names)
            pids.push_back(name.section(QLatin1Char('-'), 1).section(QLatin1Char('.'), 0, 0).toUInt());
        return pids;
    }
    QStringList ViewerLines(uint32_t pid) const {
        const QString text = QString::fromUtf8(ReadWholeFile(Records + QStringLiteral("/DESKVIEWER-%1.jsonl").arg(pid)));
        return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The home page connects to `host` with its connect button; the host answers the window's
    // "init" with its offer, which the window's relay takes to a new viewer of that host. The
    // button returns when the progress dialog has closed. The viewer's process id; 0: none.
    uint32_t ConnectTo(TPrimaryForm& window, ScriptedSignallingClient& host) {
        Service.grant(OwnId, host.id());
        std::thread answer([&] {
            if (host.awaitFrame(QStringLiteral("message"), QStringLiteral("init"), 30s))
                host.send(host.peerMessage(OwnId, QStringLiteral("offer"), kOfferPayload));
        });
        window.widgets().ed_IDTargetHost->setText(host.id());
        window.widgets().scGPPasswordEdit_HomeConnect->setText(QStringLiteral("secret-1234"));
        window.widgets().BT_connetti->click();
        answer.join();
        // The attempt's thread lowers its flag just after the dialog closed; a second connect
        // before that is refused as "already trying" (a busy machine made the gap long enough).
        PumpQtUntil([] { return !GV_ConnectionAttemptInProgress.load(); }, 30s);
        // The viewer records the relayed offer a moment after it started.
        uint32_t found = 0;
        PumpQtUntil([&] {
            for (uint32_t pid : Viewers()) {
                const QString lines = ViewerLines(pid).join(QLatin1Char('\n'));
                if (lines.contains(QStringLiteral("\"offer\"")) && lines.contains(host.id()))
                    found = pid;
            }
            return found != 0;
        }, 30s);
        return found;
    }

    static inline QString Root;
    QString Records;
    QString OwnId;
    int Ends = 0;
};

TEST_F(PrimaryFormViewerClose, YesSendsDisextToBothViewersAndWaitsForTheirLinksBeforeLeaving) {
    TPrimaryForm window;
    window.FormCreate(Alone());
    PrimaryFormCloseSeams seams;
    seams.endProcess = [this] { ++Ends; };
    window.setCloseSeams(std::move(seams));
    window.show();
    ASSERT_TRUE(PumpQtUntil([&] { return LoggedIn() && !GV_IDRemote.get().isEmpty(); }, 20s));
    OwnId = GV_IDRemote.get();

    const auto first = Installation();
    const auto second = Installation();
    const uint32_t firstViewer = ConnectTo(window, *first);
    ASSERT_NE(firstViewer, 0u) << "the first host's offer reached no viewer";
    const uint32_t secondViewer = ConnectTo(window, *second);
    ASSERT_NE(secondViewer, 0u) << "the second host's offer reached no viewer";
    ASSERT_NE(firstViewer, secondViewer);

    QStringList asked;
    bool answer = false;
    window.setQuestions([&](const QString& title, const QString& text) {
        asked << title + QLatin1Char('|') + text;
        return answer;
    });
    // No keeps the viewers and the link.
    EXPECT_FALSE(window.close());
    EXPECT_EQ(asked, QStringList{"Warning|There are active connections. Close the program anyway?"});
    EXPECT_FALSE(ViewerLines(firstViewer).contains(kDisconnectLine));
    EXPECT_EQ(Ends, 0);
    EXPECT_TRUE(LoggedIn());

    answer = true;
    QElapsedTimer closing;
    closing.start();
    window.close();
    // Both links went well inside the close's 10 s for the viewers: the close did not time out.
    EXPECT_LT(closing.elapsed(), 8000);
    EXPECT_EQ(Ends, 1);
    EXPECT_TRUE(ViewerLines(firstViewer).contains(kDisconnectLine)) << ViewerLines(firstViewer).join('\n').toStdString();
    EXPECT_TRUE(ViewerLines(secondViewer).contains(kDisconnectLine)) << ViewerLines(secondViewer).join('\n').toStdString();
    const QString log = Captured.text();
    const qsizetype hidden = log.indexOf(QStringLiteral("[TPrimaryForm.FormCloseQuery] hide all window"));
    ASSERT_GE(hidden, 0);
    for (const QString& host : {first->id(), second->id()}) {
        const qsizetype gone = log.indexOf(QStringLiteral("[TPipeViewer.DoOnDisconnected] ") + host);
        EXPECT_GE(gone, 0) << host.toStdString();
        EXPECT_LT(gone, hidden) << "the close went on before the viewer of " << host.toStdString() << " had gone";
    }
    EXPECT_TRUE(PumpQtUntil([&] { return !LoggedIn(); }, 20s)) << "the service still sees the window";
}

}  // namespace
