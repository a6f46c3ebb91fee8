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
    EXPECT_EQ(AbortDragDropFile(QStringLiteral("ID1")), QStringLiteral(R"({"command":"ABORTDDF","idfile":"ID1"})"));
    EXPECT_EQ(AbortClipboardFiles(QStringLiteral("987654321"), {QStringLiteral("ID1"), QStringLiteral("ID2")}),
              QStringLiteral(R"({"command":"ABORTCLIP","peer":"987654321","files":[{"id":"ID1","peer":"987654321"},)"
                             R"({"id":"ID2","peer":"987654321"}]})"));
}

}  // namespace
