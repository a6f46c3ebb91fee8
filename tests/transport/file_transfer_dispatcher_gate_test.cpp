// The rights a controller needs for its requests on the host's files, checked by the dispatcher
// before any engine call: a table over the four requests, both forms and the rights that refuse
// them, between two real engines. Each case first sends the request with the refusing rights and
// then a second, different request with rights that permit it; the engine works on a peer's
// requests in arrival order, so once the permitted one shows its effect, a refused one that got
// through would have shown its own before.

#include "tests/transport/file_transfer_pair.h"

#include "foundation/wire_path.h"
#include "transport/peer_command_json.h"

#include <thread>

namespace {

struct Rights {
    const char* name;
    bool ShareFiles;
    bool ShareClipboard;
    bool OnlyWieving;
};

enum class Request { SendMeFile, SendMeDir, ReceiveFile, RCPFILE };

struct GateCase {
    const char* name;
    Request request;
    bool clipboard;  // the request carries on-clipboard ("RCPFILE" always does)
};

void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }

const GateCase kCases[] = {
    {"SendMeFile", Request::SendMeFile, false},        {"SendMeFileForClipboard", Request::SendMeFile, true},
    {"SendMeDir", Request::SendMeDir, false},          {"ReceiveFile", Request::ReceiveFile, false},
    {"ReceiveFileForClipboard", Request::ReceiveFile, true}, {"RCPFILE", Request::RCPFILE, true},
};

// What refuses a request and what permits it: file requests need file sharing and a controller
// that may act, clipboard requests file sharing and the shared clipboard (a view-only controller
// may paste).
const Rights kRefusingFiles[] = {{"view-only", true, true, true}, {"no file sharing", false, true, false}};
const Rights kPermittingFiles{"may act and share files", true, false, false};
const Rights kRefusingClipboard[] = {{"no clipboard", true, false, false}, {"no file sharing", false, true, true}};
const Rights kPermittingClipboard{"view-only with files and clipboard", true, true, true};

void Grant(TransferSide& server, const Rights& rights) {
    server.link.Remote()->UpdateInfo([&](TPeerInfo& info) {
        info.ShareFiles = rights.ShareFiles;
        info.ShareClipboard = rights.ShareClipboard;
        info.OnlyWieving = rights.OnlyWieving;
    });
}

QString FileIdOf(const QString& name) {
    return QStringLiteral("%1").arg(qHash(name), 32, 16, QLatin1Char('0')).toUpper();
}

// What the serving side's answer to the request for `name` contains: the file id for "SendMeFile"
// (its "InfoFile"), the name for the others (the listing, the request, the push).
QString Marker(const GateCase& c, const QString& name) { return c.request == Request::SendMeFile ? FileIdOf(name) : name; }

// The request for the file or folder `name` under the serving side's folder.
PeerCommand MakeRequest(const GateCase& c, const TransferSide& server, const QString& name) {
    const QString local = server.root + QStringLiteral("/offer/") + name;
    switch (c.request) {
    case Request::SendMeFile:
        return {.Command = PeerCommandType::SendMeFile, .CallerType = TransferCaller::Receiver,
                .FileId = FileIdOf(name),
                .Fname = LocalPathToWire(local), .DestPath = QStringLiteral("C:\\dest"), .Attempt = 1,
                .LungChunk = kFileTransferChunkLength, .OnFileTransfer = true, .OnClipboard = c.clipboard};
    case Request::SendMeDir:
        return {.Command = PeerCommandType::SendMeDir, .Fname = LocalPathToWire(server.root + QStringLiteral("/") + name),
                .DestPath = QStringLiteral("C:\\dest")};
    case Request::ReceiveFile:
        return {.Command = PeerCommandType::ReceiveFile, .Fname = QStringLiteral("C:\\remote\\") + name,
                .DestPath = WireFolder(server.root + QStringLiteral("/in")), .FileSize = 10, .Attempt = 1,
                .LungChunk = kFileTransferChunkLength, .OnFileTransfer = true, .OnClipboard = c.clipboard};
    case Request::RCPFILE:
        return {.Command = PeerCommandType::RCPFILE, .Fname = LocalPathToWire(local), .DeviceType = QStringLiteral("PC")};
    }
    return {};
}

// Everything a side sends, as text (byte messages as Latin-1).
class SentLog {
public:
    bool Record(const LoopbackDesktopControl::Message& m) {
        std::lock_guard lock(FLock);
        FSent.append(m.kind == PkT_TXT ? m.text : QString::fromLatin1(m.data));
        return true;
    }
    int Count() const {
        std::lock_guard lock(FLock);
        return int(FSent.size());
    }
    bool Mentions(const QString& name, const QString& also = QString()) const {
        std::lock_guard lock(FLock);
        for (const QString& text : FSent)
            if (text.contains(name) && text.contains(also))
                return true;
        return false;
    }

private:
    mutable std::mutex FLock;  // guards FSent
    QStringList FSent;
};

class DispatcherGateTest : public FileTransferPairTest, public ::testing::WithParamInterface<GateCase> {
protected:
    // Files and folders the serving side has: "offer/<name>" and "<name>/file.txt" for each name.
    void MakeFiles(const TransferSide& server, const QStringList& names) {
        for (const QString& name : names) {
            EXPECT_TRUE(QDir().mkpath(server.root + QStringLiteral("/offer")));
            EXPECT_TRUE(WriteWholeFile(server.root + QStringLiteral("/offer/") + name, "0123456789"));
            EXPECT_TRUE(QDir().mkpath(server.root + QLatin1Char('/') + name));
            EXPECT_TRUE(WriteWholeFile(server.root + QLatin1Char('/') + name + QStringLiteral("/file.txt"), "x"));
        }
    }
    // The request handed to the serving side's dispatcher as the peer's text, on a thread of its
    // own as the client delivers it; true when the dispatcher took it as a transfer command.
    static bool Deliver(TransferSide& server, const QString& from, const QString& text) {
        bool taken = false;
        std::thread([&] { taken = server.dispatcher->HandleText(from, text); }).join();
        return taken;
    }
    static QString Encode(const PeerCommand& command, bool json) {
        return json ? PeerCommandToJson(command) : PeerCommandForPeer(command, false);
    }
};

TEST_P(DispatcherGateTest, ARefusedControllerRequestReachesNoEngineCall) {
    const GateCase c = GetParam();
    const auto& refusing = c.clipboard ? kRefusingClipboard : kRefusingFiles;
    const Rights& permitting = c.clipboard ? kPermittingClipboard : kPermittingFiles;
    for (const bool json : {false, true}) {
        for (const Rights& refused : refusing) {
            SCOPED_TRACE(std::string(json ? "JSON " : "text ") + refused.name);
            MakePair();
            // B serves its controller A; what A would answer is not wanted here.
            a->link.SetDispatcher(nullptr);
            SentLog sent;
            const auto recording = b->link.UseFilter([&](LoopbackDesktopControl::Message& m) { return sent.Record(m); });
            MakeFiles(*b, {QStringLiteral("refused"), QStringLiteral("granted")});
            // A clipboard file is pushed when this side asked for it: both are, so that only the
            // rights decide here.
            if (c.request == Request::ReceiveFile && c.clipboard)
                for (const QString& name : {QStringLiteral("refused"), QStringLiteral("granted")})
                    b->engine->ExpectClipboardFile(QStringLiteral("100"), QStringLiteral("C:\\remote\\") + name);

            Grant(*b, refused);
            EXPECT_TRUE(Deliver(*b, QStringLiteral("100"), Encode(MakeRequest(c, *b, QStringLiteral("refused")), json)));
            EXPECT_EQ(b->engine->GetTotalFileToSend(), 0);
            EXPECT_EQ(b->engine->CountFilesIn(TransferList::Request) + b->engine->CountFilesIn(TransferList::Queue), 0);

            Grant(*b, permitting);
            EXPECT_TRUE(Deliver(*b, QStringLiteral("100"), Encode(MakeRequest(c, *b, QStringLiteral("granted")), json)));
            EXPECT_TRUE(WaitUntil([&] { return sent.Mentions(Marker(c, QStringLiteral("granted"))); }));
            EXPECT_FALSE(sent.Mentions(Marker(c, QStringLiteral("refused"))));
            if (c.request == Request::RCPFILE)
                EXPECT_EQ(b->engine->GetTotalFileToSend(), 1);
            TearDown();
        }
    }
}

// A host's requests (this side controls it) on this side's files, whatever rights the session
// records for it: a push reaches the engine, which decides where it lands and answers; a fetch
// is served only for what this side's user offered that host. A refused "RCPFILE" reaches no
// engine call; a refused "SendMeFile" or "SendMeDir" is answered as it always was, as a missing
// file or an empty folder. The offered request goes second: the engine works on a peer's
// requests in arrival order, so once it is answered, a refused one that got through would have
// shown its own answer before.
TEST_P(DispatcherGateTest, AHostFetchesOnlyWhatThisSideOffered) {
    const GateCase c = GetParam();
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "JSON" : "text");
        MakePair();
        b->link.SetDispatcher(nullptr);
        SentLog sent;
        const auto recording = a->link.UseFilter([&](LoopbackDesktopControl::Message& m) { return sent.Record(m); });
        MakeFiles(*a, {QStringLiteral("refused"), QStringLiteral("granted")});
        // What the host writes about rights grants it nothing here.
        Grant(*a, {"everything", true, true, false});
        if (c.request == Request::ReceiveFile) {
            EXPECT_TRUE(Deliver(*a, QStringLiteral("200"), Encode(MakeRequest(c, *a, QStringLiteral("granted")), json)));
            EXPECT_TRUE(WaitUntil([&] { return sent.Count() > 0; }));
            TearDown();
            continue;
        }
        EXPECT_TRUE(Deliver(*a, QStringLiteral("200"), Encode(MakeRequest(c, *a, QStringLiteral("refused")), json)));
        EXPECT_EQ(a->engine->GetTotalFileToSend(), 0);
        EXPECT_EQ(a->engine->CountFilesIn(TransferList::Request) + a->engine->CountFilesIn(TransferList::Queue), 0);

        const QString offered = c.request == Request::SendMeDir ? a->root + QStringLiteral("/granted")
                                                                : a->root + QStringLiteral("/offer/granted");
        a->engine->OfferFiles(QStringLiteral("200"), {offered});
        EXPECT_TRUE(Deliver(*a, QStringLiteral("200"), Encode(MakeRequest(c, *a, QStringLiteral("granted")), json)));
        switch (c.request) {
        case Request::SendMeDir:
            // The engine lists no folder for a host: two answers, both empty.
            EXPECT_TRUE(WaitUntil([&] { return sent.Count() == 2; }));
            EXPECT_FALSE(sent.Mentions(QStringLiteral("file.txt")));
            break;
        case Request::SendMeFile:
            EXPECT_TRUE(WaitUntil([&] { return sent.Mentions(Marker(c, QStringLiteral("granted")), QStringLiteral("InfoFile")); }));
            EXPECT_FALSE(sent.Mentions(Marker(c, QStringLiteral("refused")), QStringLiteral("InfoFile")));
            break;
        default:
            EXPECT_TRUE(WaitUntil([&] { return sent.Mentions(Marker(c, QStringLiteral("granted"))); }));
            EXPECT_FALSE(sent.Mentions(Marker(c, QStringLiteral("refused"))));
        }
        TearDown();
    }
}

// What the host chose for its controller needs no right: its own push (the controller answers
// with "SendMeFile" for the offered file) completes for a view-only controller without file
// sharing.
TEST_F(DispatcherGateTest, TheHostsOwnPushNeedsNoRight) {
    MakePair();
    Grant(*b, {"nothing", false, false, true});
    MakeFiles(*b, {QStringLiteral("chosen")});
    const QString in = a->root + QStringLiteral("/in");
    ASSERT_TRUE(QDir().mkpath(in));
    a->engine->AcceptFilesInto(QStringLiteral("200"), in);  // the controller's choice for its host's files
    b->engine->PrepareToTransferLocalFiles({b->root + QStringLiteral("/offer/chosen")}, QStringLiteral("100"),
                                           WireFolder(in), QStringLiteral("PC"), QStringLiteral("PC"), true, false, 1);
    EXPECT_TRUE(WaitUntil([&] { return ReadWholeFile(in + QStringLiteral("/chosen")) == "0123456789"; }));
}

INSTANTIATE_TEST_SUITE_P(Requests, DispatcherGateTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The pair of engines under a suite name of this file (the dispatcher's own test has the plain one).
class DispatcherPairTest : public FileTransferPairTest {};

// The session commands and "DCreated" are kinds of the peer codec: the dispatcher leaves them.
TEST_F(DispatcherPairTest, SessionCommandsAreLeftToTheSessionComponent) {
    MakePair();
    const QString texts[] = {
        QStringLiteral(R"({"Command":"SimulateInput","Value":"abc","KeyboardLayout":"00000409"})"),
        QStringLiteral(R"({"Command":"LogonActive","Text":"abc"})"),
        QStringLiteral(R"({"Command":"LogonActive","Text":"abc","Status":"1"})"),
        QStringLiteral("|DCreated|C:\\new|"),
        QStringLiteral("|ARUAL|"),
        QStringLiteral(R"({"Command":"Other"})"),
    };
    for (const QString& text : texts)
        EXPECT_FALSE(b->dispatcher->HandleText(QStringLiteral("100"), text)) << text.toStdString();
    EXPECT_TRUE(b->dispatcher->HandleText(QStringLiteral("100"), QStringLiteral("|StopTransferFile|00|")));
}

// Each form's lines in the engine's log, with the prefix of the dispatcher that read it.
TEST_F(DispatcherPairTest, EachFormLogsItsCommandsWithItsOwnPrefix) {
    MakePair();
    b->engine->SetLogPath(b->root + QLatin1Char('/'));
    b->engine->SetDebugOn(true);
    b->engine->SetLogActive(true);
    const struct {
        PeerCommand command;
        const char* line;  // after the prefix
        bool listLine;     // the list removals' prefix has no colon
    } rows[] = {
        {{.Command = PeerCommandType::FileLocked, .FileId = QStringLiteral("A1"), .FileSize = 10, .OnFileTransfer = true},
         "GC_FileLocked A1", false},
        {{.Command = PeerCommandType::StopTransferFile, .FileId = QStringLiteral("B2")}, "StopTransferFile B2", false},
        {{.Command = PeerCommandType::FileError, .CallerType = TransferCaller::Receiver, .FileId = QStringLiteral("C3")},
         "DeleteFileFromList FTS_FileError C3", true},
        {{.Command = PeerCommandType::SendFile, .CallerType = TransferCaller::Sender, .FileId = QStringLiteral("D4")},
         "RECIVED SendFile D4|H Start SendCompleteFile", false},
    };
    QStringList expected;
    for (const auto& row : rows) {
        for (const bool json : {false, true}) {
            const QString text = json ? PeerCommandToJson(row.command) : PeerCommandForPeer(row.command, false);
            EXPECT_TRUE(b->dispatcher->HandleText(QStringLiteral("100"), text)) << text.toStdString();
            const QString prefix = QLatin1String(json ? "[ClientWebRTCReceiveDataJSON]" : "[ClientWebRTCReceiveData]") +
                                   QLatin1String(row.listLine ? " " : ": ");
            expected.append(prefix + QLatin1String(row.line));
        }
    }
    const auto logText = [&] {
        QString text;
        for (const QString& name : QDir(b->root).entryList({QStringLiteral("*.log")}, QDir::Files))
            text += QString::fromUtf8(ReadWholeFile(b->root + QLatin1Char('/') + name));
        return text;
    };
    EXPECT_TRUE(WaitUntil([&] {
        const QString text = logText();
        return std::all_of(expected.begin(), expected.end(), [&](const QString& line) { return text.contains(line); });
    })) << logText().toStdString();
}

}  // namespace
