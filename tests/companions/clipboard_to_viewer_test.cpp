#include "companions/clipboard_to_viewer.h"
#include "foundation/clipboard_received.h"
#include "foundation/transfer_file_id.h"
#include "tests/companions/companion_messages_fixture.h"
#include "tests/support/program_log_capture.h"

namespace {

const QString kOwnId = QStringLiteral("123456789");
const QString kPeer = QStringLiteral("987654321");

// A peer's CLIPCHANGE description as the pipe server builds it: "numfiles" and "file0", "file1", ...
QString Description(const QString& numfiles, const QStringList& entries) {
    QString text = QStringLiteral(R"({"command":"CLIPCHANGE","numfiles":"%1")").arg(numfiles);
    for (int i = 0; i < entries.size(); ++i)
        text += QStringLiteral(R"(,"file%1":%2)").arg(i).arg(entries[i]);
    return text + QLatin1Char('}');
}

class ClipboardToViewerTest : public CompanionMessagesFixture {
protected:
    void SetUp() override {
        CompanionMessagesFixture::SetUp();
        GV_IDRemote = kOwnId;
        GV_ClipboardUtilsFolder = QStringLiteral("/home/u/.local/share/zandrex-remote/ZandrexClipboardUtils/");
        GV_ClipboardUtilsExeName = QStringLiteral("ZandrexRemote");
    }
    void TearDown() override {
        GV_IDRemote = QString();
        GV_ClipboardUtilsFolder = QString();
        GV_ClipboardUtilsExeName = QString();
        GV_ClipBoardReceived.Clear();
        CompanionMessagesFixture::TearDown();
    }
    static QString prepareLine(const QString& files) {
        return QStringLiteral(R"({"command":"PREPARECLIPFILE","utilspath":"/home/u/.local/share/zandrex-remote/ZandrexClipboardUtils/ZandrexRemote",)"
                              R"("peer":"987654321","files":[%1]})")
            .arg(files);
    }
};

TEST_F(ClipboardToViewerTest, FilesWorthPlacingGoToTheViewerWithTheIdentifierBothPeersCompute) {
    const CompanionProcess& viewer = startCompanion(TCT_CLIREW);
    const QString description = Description(
        QStringLiteral("5"),
        {R"({"filename":"a.txt","type":"F","fSize":"12","lastWrite":"t1"})",
         R"({"filename":"empty.txt","type":"F","fSize":"0","lastWrite":"t2"})",
         R"({"filename":"","folder":"C:\\Users\\u\\dir","type":"D","fSize":"0","lastWrite":"t3"})",
         R"({"filename":"b.txt","folder":"C:\\Users\\u\\dir","relativepath":"dir\\sub","type":"F","fSize":"3","lastWrite":"t4"})",
         R"({"filename":"","folder":"","type":"D","fSize":"9","lastWrite":"t5"})"});
    ASSERT_TRUE(GF_SendPrepareClipFileToFileViewer(description, kPeer, QStringLiteral("PC")));

    // The sending peer names the same file with its own identifier and ours swapped; the file is
    // named by the whole path the file-transfer viewer asks for, as its transfer names it.
    const QString idA = MakeTransferFileId(QStringLiteral("a.txt"), kOwnId, kPeer, QString(), QStringLiteral("PC"));
    const QString idB =
        MakeTransferFileId(QStringLiteral("C:\\Users\\u\\dir\\sub\\b.txt"), kOwnId, kPeer, QString(), QStringLiteral("PC"));
    ASSERT_FALSE(idA.isEmpty());
    const QString expected = prepareLine(
        QStringLiteral(R"({"idfile":"%1","filename":"a.txt","filesize":"12","type":"F","lastWRite":"t1"},)"
                       R"({"folder":"C:\\Users\\u\\dir","filename":"","filesize":"0","type":"D","lastWRite":"t3"},)"
                       R"({"idfile":"%2","folder":"C:\\Users\\u\\dir","relativepath":"dir\\sub","filename":"b.txt","filesize":"3","type":"F","lastWRite":"t4"})")
            .arg(idA, idB));
    EXPECT_EQ(receivedLines(viewer, 1), QStringList{expected});
}

TEST_F(ClipboardToViewerTest, DescriptionsWithNothingToPlaceSendNothing) {
    struct Case {
        const char* name;
        QString description;
        bool forcedLine;  // "0 file to set"
    };
    const std::vector<Case> cases{
        {"no files", Description(QStringLiteral("0"), {}), true},
        {"not a number", Description(QStringLiteral("many"), {R"({"filename":"a","type":"F","fSize":"1"})"}), true},
        {"no numfiles", QStringLiteral(R"({"command":"CLIPCHANGE","file0":{"filename":"a","type":"F","fSize":"1"}})"), false},
        {"not JSON", QStringLiteral("{numfiles"), false},
    };
    const CompanionProcess& viewer = startCompanion(TCT_CLIREW);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramLogCapture log;
        EXPECT_FALSE(GF_SendPrepareClipFileToFileViewer(c.description, kPeer, QStringLiteral("PC")));
        EXPECT_EQ(log.text().contains(QStringLiteral("[GF_SendPrepareClipFileToFileViewer] 0 file to set ")), c.forcedLine);
    }
    // A count far beyond the entries the description carries costs only those entries.
    ASSERT_TRUE(GF_SendPrepareClipFileToFileViewer(
        Description(QStringLiteral("2147483647"), {R"({"filename":"","folder":"/d","type":"D","fSize":"0","lastWrite":"t"})"}), kPeer,
        QStringLiteral("MAC")));
    EXPECT_EQ(receivedLines(viewer, 1),
              QStringList{prepareLine(QStringLiteral(R"({"folder":"/d","filename":"","filesize":"0","type":"D","lastWRite":"t"})"))})
        << "only the last description was sent";
}

TEST_F(ClipboardToViewerTest, TheReceivedClipboardIsHandedOverOnceThenCleared) {
    const CompanionProcess& viewer = startCompanion(TCT_CLIREW);
    GV_ClipBoardReceived.setClip(kPeer, QStringLiteral("CLIPTXT"), QStringLiteral("a/b \"c\""));
    GF_SetClipboardFromCache(QStringLiteral("PC"));
    EXPECT_TRUE(GV_ClipBoardReceived.Format().isEmpty());
    GF_SetClipboardFromCache(QStringLiteral("PC"));

    GV_ClipBoardReceived.setClip(kPeer, QStringLiteral("CLIPFILE"),
                                 Description(QStringLiteral("1"), {R"({"filename":"","folder":"/d","type":"D","fSize":"0","lastWrite":"t"})"}));
    GF_SetClipboardFromCache(QStringLiteral("PC"));
    EXPECT_TRUE(GV_ClipBoardReceived.AsText().isEmpty());

    GV_ClipBoardReceived.setClip(kPeer, QStringLiteral("CLIPIMG"), QStringLiteral("x"));
    GF_SetClipboardFromCache(QStringLiteral("PC"));
    EXPECT_TRUE(GV_ClipBoardReceived.id().isEmpty()) << "another kind is dropped too";

    EXPECT_EQ(receivedLines(viewer, 2),
              (QStringList{R"({"command":"SETCLIP","txt":"a/b \"c\""})",
                           prepareLine(QStringLiteral(R"({"folder":"/d","filename":"","filesize":"0","type":"D","lastWRite":"t"})"))}));
}

}  // namespace
