// The JSON form: members read by name whatever their order or older spelling, the readers'
// defaults, the small builders other components call, and objects that must be dropped.

#include "transport/peer_command_json.h"

#include "tests/support/program_log_capture.h"
#include "tests/transport/peer_command_fixtures.h"

#include <gtest/gtest.h>

namespace {

PeerCommandReadResult ReadJson(const QString& text) {
    const auto object = JSON_ParseText(text);
    return object ? PeerCommandFromJson(*object) : PeerCommandReadResult{};
}

}  // namespace

TEST(PeerCommandJson, AbsentMembersUnusableNumbersAndOlderSpellingsReadAsTheReadersDefaults) {
    using enum PeerCommandType;
    const struct {
        const char* received;  // "ID" stands for the file identifier
        PeerCommand expected;
    } cases[] = {
        {R"({"Command":"ReceiveFile","Fname":"a.txt"})",
         {.Command = ReceiveFile, .Fname = "a.txt", .FileSize = 0, .Attempt = 1, .LungChunk = 60000,
          .OnFileTransfer = true, .OnClipboard = false}},
        {R"({"Command":"ReceiveFile","Fname":"a.txt","FileSize":"n","Attempt":"x","LungChunk":"y"})",
         {.Command = ReceiveFile, .Fname = "a.txt", .FileSize = 0, .Attempt = 1, .LungChunk = 1,
          .OnFileTransfer = true}},
        {R"({"Command":"SendMeFile","CallerType":"C","FileId":"ID","Fname":"a.txt"})",
         {.Command = SendMeFile, .CallerType = TransferCaller::Receiver, .FileId = kTestFileId, .Fname = "a.txt", .Attempt = 1, .LungChunk = 0,
          .OnFileTransfer = true, .OnClipboard = false}},
        // Members in another order and the older "onClipboard" spelling; a flag is true only for "1".
        {R"({"FileCompression":"ZLIB","onClipboard":"1","OnFileTransfer":"0","LungChunk":"x","Attempt":"2",)"
         R"("Fname":"a.txt","FileId":"ID","CallerType":"Host","Command":"SendMeFile"})",
         {.Command = SendMeFile, .CallerType = TransferCaller::Sender, .FileId = kTestFileId, .Fname = "a.txt", .Attempt = 2, .LungChunk = 1,
          .OnFileTransfer = false, .OnClipboard = true, .FileCompression = "ZLIB"}},
        {R"({"Command":"ProgFile","CallerType":"C","FileId":"ID","onClipboard":"1","FileProg":"x",)"
         R"("OnFileTransfer":"true"})",
         {.Command = ProgFile, .CallerType = TransferCaller::Receiver, .FileId = kTestFileId, .OnFileTransfer = false, .OnClipboard = true}},
        {R"({"Command":"RCPFILE","FName":"C:\\c\\x.png","DeviceType":"PC"})",
         {.Command = RCPFILE, .Fname = "C:\\c\\x.png", .DeviceType = "PC"}},
        {R"({"Command":"InfoFile","CallerType":"C","FileId":"ID","NChunks":"2","FileSize":"70000"})",
         {.Command = InfoFile, .CallerType = TransferCaller::Receiver, .FileId = kTestFileId, .FileSize = 70000, .OnFileTransfer = true,
          .NChunks = 2}},
        {R"({"Command":"VerFFailed","CallerType":"C","FileId":"ID"})",
         {.Command = VerFFailed, .CallerType = TransferCaller::Receiver, .FileId = kTestFileId, .OnFileTransfer = true}},
        // Numbers written as JSON numbers by another writer are read as well.
        {R"({"Command":"SendMeChunk","CallerType":"C","FileId":"ID","ReqChunk":7})",
         {.Command = SendMeChunk, .CallerType = TransferCaller::Receiver, .FileId = kTestFileId, .ReqChunk = 7}},
        // The system never writes it as JSON, but a JSON "Checkusum10OK" is read through ActChunk.
        {R"({"Command":"Checkusum10OK","CallerType":"H","FileId":"ID","ActChunk":"31"})",
         {.Command = Checkusum10OK, .CallerType = TransferCaller::Sender, .FileId = kTestFileId, .ActChunk = 31}},
        {R"({"Command":"SendMeDir","Fname":"C:\\P"})", {.Command = SendMeDir, .Fname = "C:\\P"}},
    };
    for (const auto& c : cases)
        ExpectReadsAs(ReadJson, c.received, c.expected);
}

TEST(PeerCommandJson, OptionalMembersAreLeftOutWhenEmptyAndForwardSlashesStayUnescaped) {
    EXPECT_EQ(PeerCommandToJson({.Command = PeerCommandType::ReceiveFile, .Fname = "/srv/a.txt", .FileSize = 3,
                                 .Attempt = 1, .LungChunk = 60000, .OnFileTransfer = true}),
              QStringLiteral(R"({"Command":"ReceiveFile","Fname":"/srv/a.txt","FileSize":"3","Attempt":"1",)"
                             R"("LungChunk":"60000","OnFileTransfer":"1","OnClipboard":"0"})"));
    const QString sendMeFile = PeerCommandToJson(
        {.Command = PeerCommandType::SendMeFile, .CallerType = TransferCaller::Receiver, .FileId = kTestFileId, .Fname = "a.txt"});
    EXPECT_FALSE(sendMeFile.contains(QLatin1String("DestPath")));
    const PeerCommandReadResult read = ReadJson(sendMeFile);
    ASSERT_TRUE(read.ok());
    EXPECT_TRUE(read.command.DestPath.isEmpty());
}

TEST(PeerCommandJson, TheNamedBuildersWriteTheirCommands) {
    EXPECT_EQ(JSON_FileComplete(TransferCaller::Sender, kTestFileId),
              WithId(R"({"Command":"FileComplete","FileId":"ID","CallerType":"H"})"));
    EXPECT_EQ(JSON_CheckingFile(TransferCaller::Receiver, kTestFileId),
              WithId(R"({"Command":"CheckingFile","CallerType":"C","FileId":"ID"})"));
}

TEST(PeerCommandJson, MalformedCommandsAreDroppedWithALogLine) {
    const struct {
        const char* received;
        const char* reason;
    } cases[] = {
        {R"({"Command":"FileError","CallerType":"C"})", "FileId is missing"},
        {R"({"Command":"SendMeChunk","CallerType":"C","FileId":"ID"})", "ReqChunk is missing"},
        {R"({"Command":"SendMeChunk","CallerType":"C","FileId":"ID","ReqChunk":[1]})", "ReqChunk is not a text"},
        {R"({"Command":"FileError","CallerType":null,"FileId":"ID"})", "CallerType is not a text"},
        {R"({"Command":"InfoFile","CallerType":"C","FileId":"ID","NChunks":"x","FileSize":"5"})",
         "NChunks is not a number"},
        {R"({"Command":"InfoFile","CallerType":"C","FileId":"ID","NChunks":"1"})", "FileSize is missing"},
        {R"({"Command":"InfoFile","CallerType":"C","FileId":"ID","NChunks":"99999999999","FileSize":"5"})",
         "NChunks is not a number"},
        {R"({"Command":"SendMeFile","FileId":"ID","Fname":"a"})", "CallerType is missing"},
        {R"({"Command":"RCPFILE","Fname":"a"})", "DeviceType is missing"},
    };
    for (const auto& c : cases) {
        ProgramLogCapture log;
        const QString received = WithId(c.received);
        SCOPED_TRACE(received.toStdString());
        const PeerCommandReadResult read = ReadJson(received);
        EXPECT_EQ(read.status, PeerCommandReadStatus::Rejected);
        EXPECT_TRUE(log.text().contains(QStringLiteral("[PeerCommandFromJson] ")))
            << log.text().toStdString();
        EXPECT_TRUE(log.text().contains(QLatin1String(c.reason))) << log.text().toStdString();
    }
}

TEST(PeerCommandJson, OnlyAWholeJsonObjectIsTakenAsJson) {
    EXPECT_TRUE(JSON_ParseText(QStringLiteral(" {\"Command\":\"SendFile\"}\r\n")).has_value());
    for (const QString& text : {QStringLiteral("|FileError|C|x|"), QStringLiteral("{\"Command\":\"SendFile\""),
                                QStringLiteral("{\"a\":1} trailing"), QStringLiteral("\"text\""),
                                QStringLiteral("42"), QString()})
        EXPECT_FALSE(JSON_ParseText(text).has_value()) << text.toStdString();
}

TEST(PeerCommandJson, HostileNestingIsRefusedAtEveryDepthAndLongMembersStillRead) {
    // Nesting in front of more members (an object that grows copies what it holds), closed or
    // never closed, up to a whole 16 MiB message: refused before any tree is built, with one
    // bounded log line. The catalogue's commands never nest.
    const QString head = QStringLiteral(R"({"Command":"FileError","n":)");
    const QString tail = WithId(R"(,"CallerType":"C","FileId":"ID"})");
    const QString texts[] = {
        head + QString(17, u'[') + QString(17, u']') + tail,
        head + QString(1000, u'{') + QString(1000, u'}') + tail,
        head + QString(50000, u'[') + QString(50000, u']') + tail,
        head + QString(200000, u'[') + QString(200000, u']') + tail,
        QString(100 * 1024, u'['),
        QString(16 * 1024 * 1024, u'['),
    };
    for (const QString& text : texts) {
        ProgramLogCapture log;
        EXPECT_EQ(ReadPeerCommand(text).status, PeerCommandReadStatus::NotInCatalogue) << text.size();
        EXPECT_TRUE(log.text().contains(QStringLiteral("[JSON_ParseText] refused, nested deeper than 16: a JSON object of %1 characters").arg(text.size())) ||
                    log.text().contains(QStringLiteral("[JSON_ParseText] refused, nested deeper than 16: no command of %1 characters").arg(text.size())))
            << log.text().left(300).toStdString();
        EXPECT_LT(log.text().size(), 400) << "the log shows a bounded prefix";
    }
    // Shallow nesting in a member the command does not have is read past, as before.
    EXPECT_TRUE(ReadJson(head + QStringLiteral("[[[{}]]]") + tail).ok());
    // A member that nests is still only "not a text", and the dump in the log line is bounded.
    ProgramLogCapture log;
    const QString nestedMember = WithId(R"({"Command":"SendMeChunk","CallerType":"C","FileId":"ID","ReqChunk":)") +
                                 QString(15, u'[') + u'"' + QString(100000, u'x') + u'"' + QString(15, u']') + u'}';
    EXPECT_EQ(ReadJson(nestedMember).status, PeerCommandReadStatus::Rejected);
    EXPECT_TRUE(log.text().contains(QLatin1String("ReqChunk is not a text")));
    EXPECT_LT(log.text().size(), 400);
    // Long members of a flat command still read whole.
    const QString huge = WithId(R"({"Command":"SendMeDir","Fname":")") + QString(4 << 20, u'x') +
                         QStringLiteral(R"(","DestPath":""})");
    EXPECT_EQ(ReadJson(huge).command.Fname.size(), 4 << 20);
    // Longer than any message that arrives whole: refused unread.
    ProgramLogCapture tooLongLog;
    const QString tooLong = WithId(R"({"Command":"SendMeDir","Fname":")") + QString(16 << 20, u'x') +
                            QStringLiteral(R"("})");
    EXPECT_EQ(ReadPeerCommand(tooLong).status, PeerCommandReadStatus::NotInCatalogue);
    EXPECT_TRUE(tooLongLog.text().contains(QLatin1String("[JSON_ParseText] refused, longer than 16777216 bytes")));
}

TEST(PeerCommandJson, ARefusedTextIsLoggedByItsLengthAloneNeverItsMembers) {
    // A text may be refused before anything reads it, a sign-in password or a typed text in it.
    const QString texts[] = {
        QStringLiteral(R"({"Command":"SimulateInput","Value":"hunter2","n":)") + QString(17, u'[') + QString(17, u']') +
            u'}',
        QStringLiteral(R"( {"Value":"hunter2","m":)") + QString(40, u'{'),
    };
    for (const QString& text : texts) {
        ProgramLogCapture log;
        EXPECT_FALSE(JSON_ParseText(text).has_value());
        const QString written = log.text();
        EXPECT_TRUE(written.contains(QStringLiteral("refused, nested deeper than 16: a JSON object of %1 characters")
                                         .arg(text.size())))
            << written.toStdString();
        EXPECT_FALSE(written.contains(QLatin1String("hunter2"))) << written.toStdString();
    }
}

TEST(PeerCommandJson, ACommandWithMoreMembersThanAnyCommandHasIsRefused) {
    // An ordered object finds a member by walking the others: 100,000 members would cost 10^10
    // comparisons. No command of the catalogue has more than a dozen.
    QString text = WithId(R"({"Command":"FileError","CallerType":"C","FileId":"ID")");
    for (int i = 0; i < 100000; ++i)
        text += QStringLiteral(",\"m%1\":0").arg(i);
    text += u'}';
    ProgramLogCapture log;
    EXPECT_EQ(ReadPeerCommand(text).status, PeerCommandReadStatus::NotInCatalogue);
    EXPECT_TRUE(log.text().contains(QLatin1String("[JSON_ParseText] refused, ")));
}
