#include "apps/fileviewer/file_viewer_messages.h"
#include "foundation/pipe_json.h"
#include "tests/support/qt_gtest_printers.h"

#include <gtest/gtest.h>

using namespace FileViewerWords;

namespace {

TransferEvent ReadTransfer(const QString& line) {
    const std::optional<Message> message = Read(line);
    EXPECT_TRUE(message && std::holds_alternative<TransferEvent>(*message)) << line.toStdString();
    return message && std::holds_alternative<TransferEvent>(*message) ? std::get<TransferEvent>(*message) : TransferEvent{};
}

TEST(FileViewerMessagesTest, TransferEventsAreReadWithEveryValueChecked) {
    const TransferEvent event = ReadTransfer(QStringLiteral(
        R"({"command":"FILETRANS","idfile":"0123456789ABCDEF0123456789ABCDEF","FileName":"C:\\Users\\u\\report.pdf",)"
        R"("destination":"C:\\home\\u\\Downloads","progress":"42","control":"987654321","operation":"RECEIVE",)"
        R"("status":"TRANSFERING","filesize":"1048576","OnClipboard":"0","DragDropFile":"1"})"));
    EXPECT_EQ(event.idFile, QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    EXPECT_EQ(event.fileName, QStringLiteral("report.pdf"));
    EXPECT_EQ(event.destination, QStringLiteral("C:\\home\\u\\Downloads"));
    EXPECT_EQ(event.peer, QStringLiteral("987654321"));
    EXPECT_EQ(event.direction, Direction::Receive);
    EXPECT_EQ(event.status, QStringLiteral("TRANSFERING"));
    EXPECT_EQ(event.progress, 42);
    EXPECT_EQ(event.size, 1048576);
    EXPECT_FALSE(event.onClipboard);
    EXPECT_TRUE(event.dragDropFile);
}

TEST(FileViewerMessagesTest, OutOfRangeNumbersAndPathsInNamesAreTamed) {
    struct Case {
        const char* name;
        const char* values;
        int progress;
        qint64 size;
        const char* fileName;
    };
    const Case cases[] = {
        {"negative", R"("progress":"-5","filesize":"-1","FileName":"a")", 0, 0, "a"},
        {"beyond", R"("progress":"250","filesize":"99999999999999999999","FileName":"../../etc/passwd")", 100, 0, "passwd"},
        {"not numbers", R"("progress":"half","filesize":"big","FileName":"dir/sub\\b.txt")", 0, 0, "b.txt"},
        {"JSON numbers", R"("progress":7,"filesize":12,"FileName":"c")", 7, 12, "c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TransferEvent event = ReadTransfer(
            QStringLiteral(R"({"command":"FILETRANS","idfile":"X","operation":"SEND",%1})").arg(QLatin1String(c.values)));
        EXPECT_EQ(event.progress, c.progress);
        EXPECT_EQ(event.size, c.size);
        EXPECT_EQ(event.fileName, QLatin1String(c.fileName));
    }
}

TEST(FileViewerMessagesTest, LinesThatAreNotOursOrBreakALimitAreRefused) {
    const QString longName(kMaxNameUnits + 1, QLatin1Char('n'));
    const QStringList refused{
        QString(),
        QStringLiteral("not json"),
        QStringLiteral(R"(["SETCLIP"])"),
        QStringLiteral(R"({"command":"setclip","txt":"a"})"),
        QStringLiteral(R"({"command":"SETCLIP"})"),
        QStringLiteral(R"({"command":"UNKNOWN"})"),
        QStringLiteral(R"({"command":"FILETRANS","operation":"SEND"})"),
        QStringLiteral(R"({"command":"FILETRANS","idfile":"X","operation":"DELETE"})"),
        QStringLiteral(R"({"command":"FILETRANS","idfile":"%1","operation":"SEND"})").arg(longName),
        QStringLiteral(R"({"command":"CTRDISCONNECT","control":""})"),
        QStringLiteral(R"({"command":"CHANGELANG","language":"German"})"),
        QStringLiteral(R"({"command":"SETCLIP","txt":"%1"})").arg(QString(kMaxClipboardTextUnits + 1, QLatin1Char('x'))),
        QString(200, QLatin1Char('[')) + QStringLiteral(R"({"command":"SETCLIP"})"),
    };
    for (const QString& line : refused)
        EXPECT_FALSE(Read(line).has_value()) << line.left(120).toStdString();
}

TEST(FileViewerMessagesTest, TheOtherWordsCarryTheirOneValue) {
    const auto read = [](const char* line) { return Read(QString::fromUtf8(line)).value_or(Message{ShowApp{}}); };
    EXPECT_TRUE(std::holds_alternative<ShowApp>(read(R"({"command":"SHOWAPP"})")));
    EXPECT_TRUE(std::holds_alternative<StopClipboardFiles>(read(R"({"command":"STOCLIP"})")));
    EXPECT_EQ(std::get<SetClipboardText>(read(R"({"command":"SETCLIP","txt":"two\r\nlines \u00e4\u20ac"})")).text,
              QStringLiteral("two\r\nlines \u00e4\u20ac"));
    EXPECT_TRUE(std::get<ShareClipboard>(read(R"({"command":"SETSHCLIP","share":"1"})")).share);
    EXPECT_FALSE(std::get<ShareClipboard>(read(R"({"command":"SETSHCLIP","share":"yes"})")).share);
    EXPECT_EQ(std::get<ControllerLeft>(read(R"({"command":"CTRDISCONNECT","control":"111222333"})")).peer,
              QStringLiteral("111222333"));
    EXPECT_EQ(std::get<ChangeLanguage>(read(R"({"command":"CHANGELANG","launguage":"Deutsch"})")).language,
              QStringLiteral("Deutsch"));
    EXPECT_TRUE(std::get<DebugMode>(read(R"({"command":"DEBUGMODE","state":"1"})")).on);
}

TEST(FileViewerMessagesTest, LinesToTheMainProgramAreWrittenByteForByte) {
    EXPECT_EQ(WhoIAm(), QStringLiteral(R"({"command":"WHOIAM","clienttype":"CLIREW"})"));
    EXPECT_EQ(ClipboardTextChanged(QStringLiteral("a/b\r\n\"c\"")),
              QStringLiteral(R"({"command":"CLIPCHANGETXT","txt":"a/b\r\n\"c\""})"));
    EXPECT_EQ(AbortDragDropFile(QStringLiteral("ID1"), QStringLiteral("555000111")),
              QStringLiteral(R"({"command":"ABORTDDF","idfile":"ID1","peer":"555000111"})"));
    EXPECT_EQ(AbortClipboardFiles(QStringLiteral("987654321"), {QStringLiteral("ID1"), QStringLiteral("ID2")}),
              QStringLiteral(R"({"command":"ABORTCLIP","peer":"987654321","files":[{"id":"ID1","peer":"987654321"},)"
                             R"({"id":"ID2","peer":"987654321"}]})"));
}

TEST(FileViewerMessagesTest, APeersClipboardListIsReadWithinItsLimits) {
    const std::optional<Message> message = Read(QStringLiteral(
        R"({"command":"PREPARECLIPFILE","utilspath":"/x/ZandrexClipboardUtils/ZandrexRemote","peer":"987654321","files":[)"
        R"({"idfile":"ID1","filename":"a.txt","filesize":"12","type":"F","lastWRite":"t1"},)"
        R"({"folder":"C:\\Users\\u\\dir","filename":"","filesize":"0","type":"D","lastWRite":"t3"},)"
        R"({"idfile":"ID2","folder":"C:\\Users\\u\\dir","relativepath":"dir\\sub","filename":"..\\b.txt","filesize":"-3","type":"F"}]})"));
    ASSERT_TRUE(message && std::holds_alternative<PrepareClipboardFiles>(*message));
    const PrepareClipboardFiles& list = std::get<PrepareClipboardFiles>(*message);
    EXPECT_EQ(list.peer, QStringLiteral("987654321"));
    ASSERT_EQ(list.files.size(), 3u);
    EXPECT_EQ(list.files[0].idFile, QStringLiteral("ID1"));
    EXPECT_EQ(list.files[0].size, 12);
    EXPECT_EQ(list.files[0].lastWrite, QStringLiteral("t1"));
    EXPECT_EQ(list.files[1].type, QStringLiteral("D"));
    EXPECT_EQ(list.files[2].fileName, QStringLiteral("b.txt"));
    EXPECT_EQ(list.files[2].size, 0);
    EXPECT_EQ(list.files[2].wirePath(), QStringLiteral("C:\\Users\\u\\dir\\sub\\b.txt"));

    QString tooMany;
    for (int i = 0; i <= kMaxClipboardFiles; ++i)
        tooMany += (i ? QStringLiteral(",{}") : QStringLiteral("{}"));
    for (const QString& line : {QStringLiteral(R"({"command":"PREPARECLIPFILE","peer":"1","files":[%1]})").arg(tooMany),
                                QStringLiteral(R"({"command":"PREPARECLIPFILE","peer":"1","files":["a"]})"),
                                QStringLiteral(R"({"command":"PREPARECLIPFILE","files":[]})"),
                                QStringLiteral(R"({"command":"PREPARECLIPFILE","peer":"1","files":{}})")})
        EXPECT_FALSE(Read(line).has_value()) << line.left(120).toStdString();
}

TEST(FileViewerMessagesTest, AClipboardFilesWholeWirePathFollowsItsFolder) {
    const struct {
        const char* folder;
        const char* relative;
        const char* wire;
    } cases[] = {
        {"C:\\home\\u", "", "C:\\home\\u\\f.txt"},
        {"C:\\", "", "C:\\f.txt"},
        {"C:\\home\\u\\dir", "dir\\sub", "C:\\home\\u\\dir\\sub\\f.txt"},
        {"C:\\home\\u\\dir\\", "dir", "C:\\home\\u\\dir\\f.txt"},
    };
    for (const auto& c : cases) {
        const ClipboardFile file{.folder = QString::fromUtf8(c.folder), .relativePath = QString::fromUtf8(c.relative),
                                 .fileName = QStringLiteral("f.txt")};
        EXPECT_EQ(file.wirePath(), QString::fromUtf8(c.wire)) << c.folder;
    }
}

TEST(FileViewerMessagesTest, ClipboardFileLinesAreWrittenByteForByte) {
    EXPECT_EQ(ClipboardFilesChanged({ClipboardFile{.folder = QStringLiteral("C:\\home\\u"), .fileName = QStringLiteral("a.txt"),
                                                   .type = QStringLiteral("F"), .size = 12, .lastWrite = QStringLiteral("t")},
                                     ClipboardFile{.folder = QStringLiteral("C:\\home\\u\\dir"), .type = QStringLiteral("D")}}),
              QStringLiteral(R"({"command":"CLIPCHANGE","files":[{"filename":"a.txt","relativepath":"","Folder":"C:\\home\\u",)"
                             R"("type":"F","fSize":"12","lastWrite":"t"},{"filename":"","relativepath":"","Folder":"C:\\home\\u\\dir",)"
                             R"("type":"D","fSize":"0","lastWrite":""}]})"));
    EXPECT_EQ(FetchClipboardFile(QStringLiteral("987654321"), QStringLiteral("C:\\home\\p\\a.txt"), 3),
              QStringLiteral(R"({"command":"RECLFI","peer":"987654321","completepath":"C:\\home\\p\\a.txt","filesize":"3"})"));
}

}  // namespace
