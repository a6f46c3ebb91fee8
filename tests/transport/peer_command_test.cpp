// Every command of the catalogue, written and read back in each of its forms.

#include "transport/peer_command.h"
#include "transport/peer_command_json.h"
#include "transport/peer_command_text.h"
#include "tests/transport/peer_command_fixtures.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

constexpr int64_t kFiveGB = 5'000'000'000;  // sizes travel beyond 32 bits

struct WireCase {
    const char* name;
    PeerCommand command;
    QString json;  // empty: the command has no JSON form
    QString text;  // empty: the command has no text form
};

QString Id(const char* before, const char* after = "") {
    return QString::fromUtf8(before) + kTestFileId + QString::fromUtf8(after);
}

std::vector<WireCase> WireCases() {
    using enum PeerCommandType;
    std::vector<WireCase> cases;
    {
        PeerCommand c{.Command = ReceiveFile, .Fname = QStringLiteral("C:\\Users\\Ana\\relatório 2024.pdf"),
                      .DestPath = QStringLiteral("C:\\In\\"), .FileSize = kFiveGB, .Attempt = 2,
                      .LungChunk = 60000, .OnFileTransfer = true, .OnClipboard = false};
        cases.push_back({"ReceiveFile", c,
                         QStringLiteral(R"({"Command":"ReceiveFile","Fname":"C:\\Users\\Ana\\relatório 2024.pdf",)"
                                        R"("DestPath":"C:\\In\\","FileSize":"5000000000","Attempt":"2",)"
                                        R"("LungChunk":"60000","OnFileTransfer":"1","OnClipboard":"0"})"),
                         QStringLiteral("|ReceiveFile|C:\\Users\\Ana\\relatório 2024.pdf|C:\\In\\|"
                                        "2|60000|5000000000|0|1|")});
    }
    {
        PeerCommand c{.Command = SendMeFile, .CallerType = TransferCaller::Receiver, .FileId = kTestFileId,
                      .Fname = QStringLiteral("C:\\data\\a.txt"), .DestPath = QStringLiteral("/home/ana/In/"),
                      .Attempt = 1, .LungChunk = 60000, .OnFileTransfer = false, .OnClipboard = true,
                      .FileCompression = QStringLiteral("ZLIB")};
        cases.push_back({"SendMeFile", c,
                         Id(R"({"Command":"SendMeFile","CallerType":"C","FileId":")",
                            R"(","Fname":"C:\\data\\a.txt","DestPath":"/home/ana/In/","Attempt":"1",)"
                            R"("LungChunk":"60000","OnFileTransfer":"0","OnClipboard":"1","FileCompression":"ZLIB"})"),
                         Id("|SendMeFile|C|C:\\data\\a.txt|", "|/home/ana/In/|1|60000|1|0|ZLIB|")});
    }
    {
        PeerCommand c{.Command = FileLocked, .FileId = kTestFileId, .FileSize = 3'000'000'000, .OnFileTransfer = true};
        cases.push_back({"FileLocked", c,
                         Id(R"({"Command":"FileLocked","FileId":")",
                            R"(","FileSize":"3000000000","OnFileTransfer":"1"})"),
                         Id("|FileLocked|", "|0|3000000000|")});
    }
    {
        PeerCommand c{.Command = InfoFile, .CallerType = TransferCaller::Sender, .FileId = kTestFileId, .FileSize = kFiveGB,
                      .OnFileTransfer = true, .FileCompression = QStringLiteral("NCOMP"), .NChunks = 83334,
                      .FCheckSum = QStringLiteral("-1"), .FLastChunkSize = 20000, .FileInUse = false,
                      .FileAttribute = 32, .FLastWrite = QStringLiteral("20240131235959")};
        cases.push_back({"InfoFile", c,
                         Id(R"({"Command":"InfoFile","CallerType":"H","FileId":")",
                            R"(","NChunks":"83334","FCheckSum":"-1","FileSize":"5000000000","FLastChunkSize":"20000",)"
                            R"("FileInUse":"0","FileAttribute":"32","FLastWrite":"20240131235959",)"
                            R"("FileCompression":"NCOMP","OnFileTransfer":"1"})"),
                         Id("|InfoFile|H|", "|83334|-1|5000000000|20000|1|32|0|20240131235959|NCOMP|")});
    }
    {
        PeerCommand c{.Command = SendMeChunk, .CallerType = TransferCaller::Receiver, .FileId = kTestFileId, .FCheckSum =
                      QStringLiteral("9E107D9D372BB6826BD81D3542A419D6"), .ReqChunk = 11};
        cases.push_back({"SendMeChunk", c,
                         Id(R"({"Command":"SendMeChunk","CallerType":"C","FileId":")",
                            R"(","ReqChunk":"11","FCheckSum":"9E107D9D372BB6826BD81D3542A419D6"})"),
                         Id("|SendMeChunk|C|", "|11|9E107D9D372BB6826BD81D3542A419D6|")});
    }
    {
        PeerCommand c{.Command = Checkusum10OK, .CallerType = TransferCaller::Receiver, .FileId = kTestFileId, .ActChunk = 21};
        cases.push_back({"Checkusum10OK", c,
                         Id(R"({"Command":"Checkusum10OK","CallerType":"C","FileId":")", R"(","ActChunk":"21"})"),
                         Id("|Checkusum10OK|C|", "|21|")});
    }
    {
        PeerCommand c{.Command = ProgFile, .CallerType = TransferCaller::Sender, .TransferType = u'R', .FileId = kTestFileId,
                      .Fname = QStringLiteral("C:\\v\\movie.mkv"), .DestPath = QStringLiteral("C:\\In\\"),
                      .FileSize = kFiveGB, .OnFileTransfer = true, .OnClipboard = false,
                      .FileProg = 4'294'967'303, .ByteReceive = 60000, .MSEcToReceiveChunk = 15,
                      .RealLengthLastChunk = 31000};
        cases.push_back({"ProgFile", c,
                         Id(R"({"Command":"ProgFile","CallerType":"H","TransferType":"R","FileId":")",
                            R"(","Fname":"C:\\v\\movie.mkv","FileSize":"5000000000","DestPath":"C:\\In\\",)"
                            R"("FileProg":"4294967303","ByteReceive":"60000","MSEcToReceiveChunk":"15",)"
                            R"("RealLengthLastChunk":"31000","OnFileTransfer":"1","OnClipboard":"0"})"),
                         Id("|ProgFile|",
                            "||5000000000|C:\\v\\movie.mkv|C:\\In\\|R|60000|4294967303|0|H|15|31000|1|")});
    }
    {
        PeerCommand c{.Command = FileComplete, .CallerType = TransferCaller::Receiver, .FileId = kTestFileId};
        cases.push_back({"FileComplete", c,
                         Id(R"({"Command":"FileComplete","FileId":")", R"(","CallerType":"C"})"),
                         Id("|FileComplete|C|", "|")});
    }
    {
        PeerCommand c{.Command = VerFFailed, .CallerType = TransferCaller::Sender, .TransferType = u'S', .FileId = kTestFileId,
                      .Fname = QStringLiteral("C:\\a.doc"), .FileSize = kFiveGB, .OnFileTransfer = false,
                      .OnClipboard = true, .FileInUse = true};
        cases.push_back({"VerFFailed", c,
                         Id(R"({"Command":"VerFFailed","CallerType":"H","FileId":")",
                            R"(","Fname":"C:\\a.doc","FileSize":"5000000000","FileInUse":"1","OnFileTransfer":"0",)"
                            R"("OnClipboard":"1","TransferType":"S"})"),
                         Id("|VerFFailed|H|", "|0|C:\\a.doc|5000000000|S|0|1|")});
    }
    for (const auto& [type, verb] : {std::pair{FileError, "FileError"}, {SendFile, "SendFile"},
                                     {CheckingFile, "CheckingFile"}, {IsVerifyEnded, "IsVerifyEnded"}}) {
        PeerCommand c{.Command = type, .CallerType = TransferCaller::Sender, .FileId = kTestFileId};
        const QString v = QLatin1String(verb);
        cases.push_back({verb, c,
                         QStringLiteral(R"({"Command":"%1","CallerType":"H","FileId":"%2"})").arg(v, kTestFileId),
                         QStringLiteral("|%1|H|%2|").arg(v, kTestFileId)});
    }
    {
        PeerCommand c{.Command = StopTransferFile, .FileId = kTestFileId};
        cases.push_back({"StopTransferFile", c, Id(R"({"Command":"StopTransferFile","FileId":")", R"("})"),
                         Id("|StopTransferFile|", "|")});
    }
    {
        PeerCommand c{.Command = SendMeDir, .Fname = QStringLiteral("C:\\Photos"), .DestPath = QStringLiteral("D:\\")};
        cases.push_back({"SendMeDir", c,
                         QStringLiteral(R"({"Command":"SendMeDir","Fname":"C:\\Photos","DestPath":"D:\\"})"),
                         QStringLiteral("|SendMeDir|C:\\Photos|D:\\|")});
    }
    {
        PeerCommand c{.Command = RCPFILE, .Fname = QStringLiteral("C:\\clip\\b.png"),
                      .DeviceType = QStringLiteral("PC")};
        cases.push_back({"RCPFILE", c,
                         QStringLiteral(R"({"Command":"RCPFILE","Fname":"C:\\clip\\b.png","DeviceType":"PC"})"),
                         QStringLiteral("|RCPFILE|C:\\clip\\b.png|PC|")});
    }
    for (const auto& [type, verb] : {std::pair{STDDFI, "STDDFI"}, {STCLFI, "STCLFI"}, {STRECLI, "STRECLI"}}) {
        PeerCommand c{.Command = type, .FileId = kTestFileId};
        cases.push_back({verb, c, {}, QStringLiteral("|%1|%2|").arg(QLatin1String(verb), kTestFileId)});
    }
    return cases;
}

}  // namespace

TEST(PeerCommand, EveryCommandIsWrittenExactlyAndReadBackInEachOfItsForms) {
    std::set<PeerCommandType> covered;
    for (const WireCase& wire : WireCases()) {
        SCOPED_TRACE(wire.name);
        covered.insert(wire.command.Command);
        EXPECT_EQ(PeerCommandToJson(wire.command), wire.json);
        EXPECT_EQ(PeerCommandToText(wire.command), wire.text);
        for (const QString& form : {wire.json, wire.text}) {
            if (form.isEmpty())
                continue;
            const PeerCommandReadResult read = ReadPeerCommand(form);
            ASSERT_TRUE(read.ok()) << form.toStdString();
            EXPECT_EQ(read.fromJson, form == wire.json);
            EXPECT_EQ(read.command, wire.command) << form.toStdString();
        }
    }
    EXPECT_EQ(covered.size(), static_cast<size_t>(PeerCommandType::STRECLI) + 1)
        << "a command of the catalogue has no wire case";
}

TEST(PeerCommand, EachNamedBuilderPutsItsArgumentsIntoTheirMembers) {
    using enum PeerCommandType;
    using Builder = std::function<QString(const PeerCommand&)>;
    const std::map<PeerCommandType, Builder> builders{
        {ReceiveFile, [](const PeerCommand& c) {
             return JSON_ReceiveFile(c.Fname, c.DestPath, c.FileSize, c.Attempt, c.LungChunk, c.OnFileTransfer,
                                     c.OnClipboard);
         }},
        {SendMeFile, [](const PeerCommand& c) {
             return JSON_SendMeFile(c.CallerType, c.FileId, c.Fname, c.DestPath, c.Attempt, c.LungChunk,
                                    c.OnFileTransfer, c.OnClipboard, c.FileCompression);
         }},
        {FileLocked, [](const PeerCommand& c) { return JSON_FileLocked(c.FileId, c.FileSize, c.OnFileTransfer); }},
        {InfoFile, [](const PeerCommand& c) {
             return JSON_InfoFile(c.CallerType, c.FileId, c.NChunks, c.FCheckSum, c.FileSize, c.FLastChunkSize,
                                  c.FileInUse, c.FileAttribute, c.FLastWrite, c.FileCompression, c.OnFileTransfer);
         }},
        {FileError, [](const PeerCommand& c) { return JSON_FileError(c.CallerType, c.FileId); }},
        {SendMeChunk, [](const PeerCommand& c) {
             return JSON_SendMeChunk(c.CallerType, c.FileId, c.ReqChunk, c.FCheckSum);
         }},
        {SendFile, [](const PeerCommand& c) { return JSON_SendFile(c.CallerType, c.FileId); }},
        {ProgFile, [](const PeerCommand& c) {
             return JSON_ProgFile(c.CallerType, c.TransferType, c.FileId, c.Fname, c.FileSize, c.DestPath, c.FileProg,
                                  c.ByteReceive, c.MSEcToReceiveChunk, c.RealLengthLastChunk, c.OnFileTransfer,
                                  c.OnClipboard);
         }},
        {CheckingFile, [](const PeerCommand& c) { return JSON_CheckingFile(c.CallerType, c.FileId); }},
        {FileComplete, [](const PeerCommand& c) { return JSON_FileComplete(c.CallerType, c.FileId); }},
        {VerFFailed, [](const PeerCommand& c) {
             return JSON_VerFFailed(c.CallerType, c.FileId, c.Fname, c.FileSize, c.FileInUse, c.OnFileTransfer,
                                    c.OnClipboard, c.TransferType);
         }},
        {IsVerifyEnded, [](const PeerCommand& c) { return JSON_IsVerifyEnded(c.CallerType, c.FileId); }},
        {StopTransferFile, [](const PeerCommand& c) { return JSON_StopTransferFile(c.FileId); }},
        {SendMeDir, [](const PeerCommand& c) { return JSON_SendMeDir(c.Fname, c.DestPath); }},
        {RCPFILE, [](const PeerCommand& c) { return JSON_RCPFILE(c.Fname, c.DeviceType); }},
    };
    size_t built = 0;
    for (const WireCase& wire : WireCases()) {
        const auto builder = builders.find(wire.command.Command);
        // "Checkusum10OK" and the text-only commands are never written as JSON.
        if (builder == builders.end() || wire.command.Command == Checkusum10OK) {
            EXPECT_TRUE(builder == builders.end()) << wire.name;
            continue;
        }
        SCOPED_TRACE(wire.name);
        EXPECT_EQ(builder->second(wire.command), wire.json);
        ++built;
    }
    EXPECT_EQ(built, builders.size()) << "a builder has no wire case";
}

TEST(PeerCommand, TransferTypeLettersAreWrittenFromTheRecordAndReadBackLeniently) {
    for (const auto& [type, letter] : {std::pair{TTSend, u'S'}, {TTReceive, u'R'}, {TTUnknow, u'U'}}) {
        EXPECT_EQ(TransferTypeLetter(type), QChar(letter));
        EXPECT_EQ(TransferTypeOfLetter(QChar(letter)), type);
    }
    for (const QChar other : {QChar(), QChar(u's'), QChar(u'r'), QChar(u'X')})
        EXPECT_EQ(TransferTypeOfLetter(other), TTUnknow) << QString(other).toStdString();
}

TEST(PeerCommand, ASenderWritesJsonOnlyToAPeerThatTakesItAndSingleFormCommandsAlwaysInTheirForm) {
    struct Choice {
        PeerCommandType type;
        bool jsonForJsonPeer;
        bool jsonForTextPeer;
    };
    using enum PeerCommandType;
    const Choice choices[] = {
        {SendMeFile, true, false},     {ProgFile, true, false}, {StopTransferFile, true, false},
        {Checkusum10OK, false, false}, {STRECLI, false, false}, {STDDFI, false, false},
    };
    for (const Choice& choice : choices) {
        PeerCommand command{.Command = choice.type, .CallerType = TransferCaller::Receiver, .FileId = kTestFileId,
                            .Fname = QStringLiteral("a.txt")};
        SCOPED_TRACE(PeerCommandVerb(choice.type).toStdString());
        EXPECT_EQ(PeerCommandForPeer(command, true).startsWith(u'{'), choice.jsonForJsonPeer);
        EXPECT_EQ(PeerCommandForPeer(command, false).startsWith(u'{'), choice.jsonForTextPeer);
        EXPECT_FALSE(PeerCommandForPeer(command, true).isEmpty());
    }
}

TEST(PeerCommand, TextsOutsideTheCatalogueAreLeftToTheSessionComponentWithoutAnError) {
    for (const QString& text : {QString(), QStringLiteral("hello"), QStringLiteral("|Unknown|x|"),
                                QStringLiteral("|sendmefile|C|a|b|"), QStringLiteral("|SimulateInput|abc|"),
                                QStringLiteral("|DCreated|C:\\In\\|"),
                                QStringLiteral(R"({"Command":"SimulateInput","Value":"abc"})"),
                                QStringLiteral(R"({"Command":"LogonActive","Text":"abc","Status":"1"})"),
                                QStringLiteral(R"({"Command":"Nope","FileId":"x"})"),
                                QStringLiteral(R"({"NoCommand":"SendFile"})"),
                                QStringLiteral(R"({"Command":"DCreated","DestPath":"C:\\In\\"})"),
                                QStringLiteral(R"({"Command":7})"), QStringLiteral("[1,2]"), QStringLiteral("123")}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(ReadPeerCommand(text).status, PeerCommandReadStatus::NotInCatalogue);
    }
    // A JSON object goes to the JSON reader only, even when it names no command.
    EXPECT_TRUE(ReadPeerCommand(QStringLiteral(R"({"x":"|SendFile|C|"})")).fromJson);
    EXPECT_FALSE(ReadPeerCommand(QStringLiteral("[1,2]")).fromJson);
}
