// The guarded send between two real peers in two processes over the real library on loopback:
// this process's session component sends every packet kind to the helper's client, which reports
// what arrived at which event (two_client_harness.h).

#include "desktopcontrol/zrtc_desktop_control.h"

#include "tests/support/two_client_harness.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace two_clients;

const std::string PrintId = "k20250305140709042";

class SecureSendBetweenProcesses : public ::testing::Test, public TwoClientHarness {
protected:
    void SetUp() override {
        ASSERT_TRUE(Logs.isValid());
        ASSERT_TRUE(StartHarness(QStringLiteral(ZR_CLIENT_PEER_HELPER)));
    }
    void TearDown() override {
        Control.reset();
        ClientRef.reset();
        EXPECT_EQ(StopHarness(), "");
    }

    // The component takes the client's receiving events, so it is bound once the peers connected.
    void BindComponent() {
        // The harness owns the client; the component holds it weakly, through this reference.
        ClientRef = std::shared_ptr<TWebRtcClientVcl>(Client.get(), [](TWebRtcClientVcl*) {});
        Control = TZRTCDesktopControl::Create();
        Control->SetID(OwnId);
        Control->SetClientWebRTC(ClientRef);
        Control->SetLogPath(Logs.path() + QLatin1Char('/'));
        Control->SetDebugOn(true);
        Control->SetLogActive(true);
    }
    int LogCount(const QString& text) {
        EXPECT_TRUE(Control->DrainLog(std::chrono::seconds(5)));
        const QStringList files = QDir(Logs.path()).entryList({QStringLiteral("ZRTC_DControl_*.log")}, QDir::Files);
        if (files.isEmpty())
            return 0;
        QFile file(QDir(Logs.path()).filePath(files.front()));
        return file.open(QIODevice::ReadOnly) ? int(QString::fromUtf8(file.readAll()).count(text)) : 0;
    }

    QTemporaryDir Logs;
    std::shared_ptr<TWebRtcClientVcl> ClientRef;
    std::shared_ptr<TZRTCDesktopControl> Control;
};

TEST_F(SecureSendBetweenProcesses, EveryKindArrivesAtItsEventAndAChunkOpensOneChannel) {
    const auto peer = Connect(40800001);
    ASSERT_TRUE(peer);
    BindComponent();
    const QByteArray binary("\x00\x01\xFE\xFF", 4);
    const struct {
        TPackType Kind;
        QString Text;
        QByteArray Data;
        std::string Event;
        QByteArray Received;
    } rows[] = {
        {PkT_TXT, QStringLiteral("|ImAlive|h\u00e9"), {}, "Data", "|ImAlive|h\xC3\xA9"},
        // The helper knows this side as a newer peer: a clipboard packet loses its first byte too.
        {PkT_CLipTXT, {}, QByteArray("\x01" "clip"), "CliBoard", "clip"},
        {PkT_ClipFile, {}, QByteArray("C:\\a.txt"), "CliBoardHDROP", "C:\\a.txt"},
        // A new channel is still opening when made: the chunk is retried on it until it opens.
        {PkT_FileChunk, {}, binary, "DataByte", binary},
        {PkT_Icon, {}, binary, "CustomScreenIcon", binary},
        {PkT_DesktopEvent, {}, QByteArray("|Mouse|Move|1|2|"), "DesktopEvent", "|Mouse|Move|1|2|"},
        {PkT_ChatMSG, {}, QByteArray("ciao \xC3\xA8"), "ChatMessage", "ciao \xC3\xA8"},
        {PkT_FileToPrintChunk, {}, QByteArray::fromStdString(PrintId) + "001002000005helloSUM", "FileToPrint",
         QByteArray::fromStdString(PrintId) + "|1|2|5|SUM|hello"},
        {PkT_FileList, {}, QByteArray("2Sprebuilt"), "FilesToSend", "prebuilt"},
        {PkT_FileListOO, {}, QByteArray("7L#a#b"), "FilesListFOO", "L|#a#b"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Event);
        uint64_t channel = 0;
        const size_t from = HelperLines.size();
        ASSERT_TRUE(Control->SecureSendPackToPeer(HelperId, row.Kind, row.Text, channel, row.Kind == PkT_FileChunk,
                                                  row.Data, kSecureSendTimeoutMs));
        if (row.Kind == PkT_FileChunk) {
            EXPECT_NE(channel, 0u);
        }
        EXPECT_FALSE(WaitForLine("event " + row.Event + " " + Base64(row.Received), from).empty());
    }
    EXPECT_EQ(LogCount(QStringLiteral("[SecureSendPackToPeer]: dataChannel created ")), 1);

    // Clipboard text (UTF-16LE) in pieces of 63000, 63000 and 2 bytes, rejoined by the helper's
    // client into one event.
    QString text(63001, QLatin1Char('x'));
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(u'a' + i % 26));
    text[63000] = QChar(0x00E8);
    const QByteArray bytes = QStringEncoder(QStringEncoder::Utf16LE)(text);
    ASSERT_EQ(bytes.size(), 126002);
    const size_t from = HelperLines.size();
    ASSERT_TRUE(Control->SecureSendClipboardToPeer(HelperId, bytes, kSecureSendTimeoutMs));
    EXPECT_EQ(WaitForLine("event CliBoard ", from), "event CliBoard " + Base64(bytes));
}

}  // namespace
