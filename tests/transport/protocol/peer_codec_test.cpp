// The codec of the typed peer messages: each kind's exact text (what peers have always sent), the
// same value read back, and what it makes of the texts older and hostile peers send.

#include "transport/protocol/peer_codec.h"

#include "transport/peer_command.h"
#include "transport/protocol/peer_text_vocabulary.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace peer_message;

std::string Name(const PeerMessage& Message) { return PeerMessageWord(Message); }

// Every kind, with the text it is written as: written, it gives the text; read, the text gives the
// value back.
TEST(PeerCodec, EachKindWritesItsTextAndReadsItBack) {
    struct Row {
        PeerMessage Message;
        QString Wire;
    };
    const Row rows[] = {
        {FolderListRequest{QStringLiteral("C:\\Users\\")}, QStringLiteral("|GListFile|C:\\Users\\|")},
        {FolderListRequest{}, QStringLiteral("|GListFile||")},
        {FolderListRequestOO{QStringLiteral("C:\\")}, QStringLiteral("|GListFileOO|C:\\|")},
        {RenameRequest{QStringLiteral("C:\\a.txt"), QStringLiteral("C:\\b.txt")}, QStringLiteral("|RFile|C:\\a.txt|C:\\b.txt|")},
        {DeleteRequest{{QStringLiteral("C:\\a.txt")}}, QStringLiteral("|DFile|C:\\a.txt|")},
        {DeleteRequest{{QStringLiteral(".C:\\x"), QStringLiteral("C:\\y")}}, QStringLiteral("|DFile|.C:\\x<C:\\y|")},
        {MakeFolderRequest{QStringLiteral("C:\\New \u00e8")}, QStringLiteral("|MkDir|C:\\New \u00e8|")},
        {FolderDeleted{QStringLiteral("C:\\old")}, QStringLiteral("|FDeleted|C:\\old|")},
        {FilesDeleted{{QStringLiteral("a.txt"), QStringLiteral("b.txt")}}, QStringLiteral("|FsDeleted|a.txt<b.txt<|")},
        {HostInfoRequest{}, QStringLiteral("|RHostInfo|")},
        {HostInfoReport{}, QStringLiteral("|IHostInfo|")},
        {ContactProbe{}, QStringLiteral("|ARUAL|")},
        {ContactAnswer{}, QStringLiteral("|IAMAL|")},
        {HeartBeat{QStringLiteral("GUI")}, QStringLiteral("|HeartBeat|GUI|")},
        {HeartBeatAnswer{}, QStringLiteral("|ImAlive|")},
        {RightsRequest{}, QStringLiteral("|RERIGHTS|")},
        {RightsReport{true, false, true}, QStringLiteral("|CORIGHTS|1|0|1|")},
        {RightsReport{false, true, std::nullopt}, QStringLiteral("|CORIGHTS|0|1|")},
        {DesktopStateRequest{}, QStringLiteral("|QGUIS|")},
        {DesktopState{true, true}, QStringLiteral("|GUI|NoExp|")},
        {DesktopState{false, false}, QStringLiteral("|NoGUI|Exp|")},
        {StreamRestartRequest{}, QStringLiteral("|UAreFreezed|")},
        {ConnectionClosing{}, QStringLiteral("|CClose|")},
        {ConnectionClosing{ConnectionClosing::Reason::ToUpdate}, QStringLiteral("|CCloseTU|")},
        {ConnectionClosing{ConnectionClosing::Reason::ClosedCI}, QStringLiteral("|CCloseCI|")},
        {ProgramRequest{QStringLiteral("CCall")}, QStringLiteral("|Exec|CCall|")},
        // The invitation's token goes without a bar after it.
        {ProgramRequest{QStringLiteral("CInvCon"), QStringLiteral("0A1B")}, QStringLiteral("|Exec|CInvCon|0A1B")},
        {ClipboardRequest{}, QStringLiteral("|GetClip|")},
        {ClipboardFilesRequest{}, QStringLiteral("|GetClipHDROP|")},
        {ClipboardReadRequest{}, QStringLiteral("|RECBR|")},
        {SpecialPasteRequest{}, QStringLiteral("|ACSPEPASTE|")},
        {SpecialPasteRequest{true}, QStringLiteral("|DOSPEPASTE|")},
        {VideoQualityChoice{QStringLiteral("VQ_High")}, QStringLiteral("|CVQuality|VQ_High|")},
        {VideoQualityChanged{QStringLiteral("VQ_Low")}, QStringLiteral("|CHQUALITY|VQ_Low|")},
        {PrivacyScreenRequest{QStringLiteral("1"), QStringLiteral("Busy \u00e8"), QStringLiteral("Title")},
         QStringLiteral("|CRBlScr|1|Busy \u00e8|Title|")},
        {PrivacyScreenRequest{QStringLiteral("0")}, QStringLiteral("|CRBlScr|0|")},
        {PrivacyScreenRequest{QStringLiteral("2")}, QStringLiteral("|CRBlScr|2|")},
        {PrivacyModeReport{QStringLiteral("1")}, QStringLiteral("|PRVMode|1|")},
        {ActiveMonitorChoice{2}, QStringLiteral("|ChangeActiveMonitor|2|")},
        {ActiveMonitorChanging{}, QStringLiteral("|CHMon|")},
        {MonitorPower{true}, QStringLiteral("|PowerOFFMon|")},
        {MonitorPower{false}, QStringLiteral("|PowerONMon|")},
        {ScreenRequest{QStringLiteral("Screen")}, QStringLiteral("|Req|Screen|")},
        {ScreenInfo{QStringLiteral("Screen"), 1920, 1080, true, 1, 2}, QStringLiteral("|Info|Screen|1920|1080|0|1|2|")},
        {ScreenInfo{QStringLiteral("Screen"), 800, 600, false, 0, 1}, QStringLiteral("|Info|Screen|800|600|1|0|1|")},
        {MonitorModesRequest{}, QStringLiteral("|RMonRes|")},
        {MonitorModes{QStringLiteral("0:1920x1080<1:1280x720<")}, QStringLiteral("|MonRes|0:1920x1080<1:1280x720<|")},
        {MonitorsChanged{2, 1, {}}, QStringLiteral("|MonCHA|2|1|")},
        {MonitorsChanged{2, 0, QStringLiteral("0:800x600<")}, QStringLiteral("|MonCHA|2|0|0:800x600<|")},
        {DisplayModeChoice{QStringLiteral("3"), QStringLiteral("1280x1024"), 0}, QStringLiteral("|CHSRes|3|1280x1024|0|")},
        // The new size goes without a bar after the height.
        {ResolutionChanged{1280, 720}, QStringLiteral("|ICHMonRes|1280|720")},
        {PointerReport{QStringLiteral("Position"), -5, 700, QStringLiteral("IBeam"), QStringLiteral("GUI"), false, false,
                       true, true},
         QStringLiteral("|Mouse|Position|-5|700|IBeam|GUI|0|0|1|1|")},
        {PointerReport{QStringLiteral("Position"), 1, 2, QStringLiteral("Arrow"), QStringLiteral("NoGUI"), true},
         QStringLiteral("|Mouse|Position|1|2|Arrow|NoGUI|1|")},
        {FolderCreated{QStringLiteral("C:\\New1")}, QStringLiteral("|DCreated|C:\\New1|")},
        {DropFolder{QStringLiteral("C:\\Users\\a\\Desktop")}, QStringLiteral("|DropPath|C:\\Users\\a\\Desktop|")},
        {AddressBookRemoved{QStringLiteral("acc1")}, QStringLiteral("|CREMAB|acc1|")},
        {PrintOffer{QStringLiteral("a20260315101500123"), 5000000000, 77},
         QStringLiteral("|CRMFTP|a20260315101500123|5000000000|77|")},
        {PrintChunkRequest{QStringLiteral("a20260315101500123"), 7}, QStringLiteral("|CSMFTP|a20260315101500123|7|")},
        {PrintJobsDropped{}, QStringLiteral("|AFTP|")},
        {PrintEnd{QStringLiteral("a20260315101500123"), u'E'}, QStringLiteral("|ERFTP|a20260315101500123|E|")},
        {LoginRequest{QStringLiteral("user"), QStringLiteral("p\u00e4ss")}, QStringLiteral("|CLogin|user|p\u00e4ss|")},
        {DeviceButton{}, QStringLiteral("|rotate|")},
        {DeviceButton{DeviceButton::Button::VolumeDown}, QStringLiteral("|volumedowndc|")},
        {DeviceButton{DeviceButton::Button::Home}, QStringLiteral("|homedc|")},
        // The session's JSON commands: members in this order, every value a string.
        {TypeTextRequest{QStringLiteral("h\u00e9 \"|<"), QStringLiteral("00000410")},
         QStringLiteral("{\"Command\":\"SimulateInput\",\"Value\":\"h\u00e9 \\\"|<\",\"KeyboardLayout\":\"00000410\"}")},
        {TypeTextRequest{}, QStringLiteral(R"({"Command":"SimulateInput","Value":"","KeyboardLayout":""})")},
        {LogonQuestion{QStringLiteral("abc")}, QStringLiteral(R"({"Command":"LogonActive","Text":"abc"})")},
        {LogonQuestion{}, QStringLiteral(R"({"Command":"LogonActive","Text":""})")},
        {LogonAnswer{QStringLiteral("abc"), true}, QStringLiteral(R"({"Command":"LogonActive","Text":"abc","Status":"1"})")},
        // An empty text is left out of the answer.
        {LogonAnswer{{}, false}, QStringLiteral(R"({"Command":"LogonActive","Status":"0"})")},
    };
    std::set<size_t> kinds;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Wire.toStdString());
        kinds.insert(row.Message.index());
        EXPECT_EQ(EncodePeerMessage(row.Message), row.Wire);
        const PeerDecoded read = DecodePeerText(row.Wire);
        ASSERT_TRUE(read.ok()) << read.Reason.toStdString();
        EXPECT_EQ(*read.Message, row.Message);
    }
    EXPECT_EQ(kinds.size(), std::variant_size_v<PeerMessage>) << "a kind without a row here";
}

// Each kind's word is the vocabulary's, with the side that sends it: the requests a controller's,
// the replies, the reports and the liveness probe a host's, the rights report apart.
TEST(PeerCodec, EachKindIsAWordOfTheVocabularyOfItsSide) {
    const std::pair<PeerMessage, PeerAction> rows[] = {
        {FolderListRequest{}, PeerAction::ControllerWord},  {FolderListRequestOO{}, PeerAction::ControllerWord},
        {RenameRequest{}, PeerAction::ControllerWord},      {DeleteRequest{}, PeerAction::ControllerWord},
        {MakeFolderRequest{}, PeerAction::ControllerWord},  {HostInfoRequest{}, PeerAction::ControllerWord},
        {FolderDeleted{}, PeerAction::HostWord},            {FilesDeleted{}, PeerAction::HostWord},
        {HostInfoReport{}, PeerAction::HostWord},           {ContactProbe{}, PeerAction::HostWord},
        {ContactAnswer{}, PeerAction::ControllerWord},
        {HeartBeat{}, PeerAction::HostWord},                {HeartBeatAnswer{}, PeerAction::ControllerWord},
        {RightsRequest{}, PeerAction::ControllerWord},      {RightsReport{}, PeerAction::RightsReport},
        {DesktopStateRequest{}, PeerAction::ControllerWord}, {DesktopState{}, PeerAction::HostWord},
        {StreamRestartRequest{}, PeerAction::ControllerWord}, {ConnectionClosing{}, PeerAction::HostWord},
        {ProgramRequest{}, PeerAction::ControllerWord},
        {ClipboardRequest{}, PeerAction::ControllerWord},   {ClipboardFilesRequest{}, PeerAction::ControllerWord},
        {ClipboardReadRequest{}, PeerAction::ControllerWord}, {SpecialPasteRequest{}, PeerAction::ControllerWord},
        {VideoQualityChoice{}, PeerAction::ControllerWord}, {VideoQualityChanged{}, PeerAction::HostWord},
        {PrivacyScreenRequest{}, PeerAction::ControllerWord}, {PrivacyModeReport{}, PeerAction::HostWord},
        {ActiveMonitorChoice{}, PeerAction::ControllerWord}, {ActiveMonitorChanging{}, PeerAction::HostWord},
        {MonitorPower{}, PeerAction::ControllerWord},       {ScreenRequest{}, PeerAction::ControllerWord},
        {ScreenInfo{}, PeerAction::HostWord},               {MonitorModesRequest{}, PeerAction::ControllerWord},
        {MonitorModes{}, PeerAction::HostWord},             {MonitorsChanged{}, PeerAction::HostWord},
        {DisplayModeChoice{}, PeerAction::ControllerWord},  {ResolutionChanged{}, PeerAction::HostWord},
        {PointerReport{}, PeerAction::HostWord},            {FolderCreated{}, PeerAction::HostWord},
        {DropFolder{}, PeerAction::HostWord},               {AddressBookRemoved{}, PeerAction::HostWord},
        {PrintOffer{}, PeerAction::SharedWord},             {PrintChunkRequest{}, PeerAction::SharedWord},
        {PrintJobsDropped{}, PeerAction::SharedWord},       {PrintEnd{}, PeerAction::SharedWord},
        {LoginRequest{}, PeerAction::ControllerWord},       {DeviceButton{}, PeerAction::ControllerWord},
        {TypeTextRequest{}, PeerAction::Input},             {LogonQuestion{}, PeerAction::LogonQuestion},
        {LogonAnswer{}, PeerAction::LogonAnswer},
    };
    ASSERT_EQ(std::size(rows), std::variant_size_v<PeerMessage>);
    // The kinds after whose handling the contact event follows, as the vocabulary marks them.
    const std::set<std::string> contact = {"ARUAL",     "IAMAL",   "ImAlive", "RERIGHTS",   "CORIGHTS", "CVQuality",
                                           "CHQUALITY", "CRBlScr", "PRVMode",    "PowerONMon", "RMonRes",
                                           "CHSRes",    "ICHMonRes", "CREMAB",     "CLogin",   "rotate"};
    for (const auto& [message, action] : rows) {
        SCOPED_TRACE(Name(message));
        // A JSON command is no word of the text vocabulary: it says its action itself.
        EXPECT_EQ(FindPeerTextWord(QLatin1String(PeerMessageWord(message))) != nullptr, !PeerMessageIsJson(message));
        EXPECT_EQ(PeerMessageAction(message), action);
        EXPECT_EQ(PeerMessageRaisesContact(message), contact.contains(Name(message)));
    }
}

// One table owns each word: the file transfer's catalogue reads none of the codec's words or JSON
// commands, and the vocabulary has none of the catalogue's verbs; a text is never read twice.
TEST(PeerCodec, NoWordIsBothTheCodecsAndTheTransferCatalogues) {
    for (const TPeerTextVocabularyEntry& entry : PeerTextVocabulary()) {
        const QString word = QLatin1String(entry.Word);
        SCOPED_TRACE(entry.Word);
        EXPECT_FALSE(PeerCommandVerbRaisesContact(word).has_value());
        EXPECT_EQ(ReadPeerCommand(QLatin1Char('|') + word + QStringLiteral("|x|")).status, PeerCommandReadStatus::NotInCatalogue);
    }
    for (const QString& json : {QStringLiteral(R"({"Command":"SimulateInput","Value":"a"})"),
                                QStringLiteral(R"({"Command":"LogonActive","Text":"a"})"),
                                QStringLiteral(R"({"Command":"LogonActive","Text":"a","Status":"1"})")}) {
        SCOPED_TRACE(json.toStdString());
        EXPECT_TRUE(DecodePeerText(json).ok());
        EXPECT_EQ(ReadPeerCommand(json).status, PeerCommandReadStatus::NotInCatalogue);
    }
    for (int type = 0; type <= int(PeerCommandType::STRECLI); ++type) {
        const QString verb = PeerCommandVerb(PeerCommandType(type));
        SCOPED_TRACE(verb.toStdString());
        EXPECT_EQ(FindPeerTextWord(verb), nullptr);
        EXPECT_EQ(DecodePeerText(QLatin1Char('|') + verb + QStringLiteral("|x|")).Error, PeerDecodeError::NotInCodec);
        EXPECT_TRUE(PeerCommandVerbRaisesContact(verb).has_value());
    }
}

// What the reader makes of texts as peers send them: shortened, with more items than are read,
// empty parts, missing or oversized fields, words of other kinds.
TEST(PeerCodec, ReadsWhatPeersSend) {
    const QString longPath = QStringLiteral("C:\\") + QString(kPathLimit, QLatin1Char('a'));
    struct Row {
        const char* Case;
        QString Text;
        std::optional<PeerMessage> Read;
        PeerDecodeError Error = PeerDecodeError::None;
    };
    const Row rows[] = {
        {"no closing bar: the drives", QStringLiteral("|GListFile"), FolderListRequest{}},
        {"the last field without its bar", QStringLiteral("|RFile|a|b"), RenameRequest{QStringLiteral("a"), QStringLiteral("b")}},
        {"a rename without its target", QStringLiteral("|RFile|a|"), RenameRequest{QStringLiteral("a"), {}}},
        {"empty delete items skipped", QStringLiteral("|DFile|<a<<b<|"), DeleteRequest{{QStringLiteral("a"), QStringLiteral("b")}}},
        {"eight delete items at most", QStringLiteral("|DFile|1<2<3<4<5<6<7<8<9<10|"),
         DeleteRequest{{"1", "2", "3", "4", "5", "6", "7", "8"}}},
        {"deleted names: empty ones between kept, eight at most",
         QStringLiteral("|FsDeleted|a<<b<c<d<e<f<g<h<i|"), FilesDeleted{{"a", "", "b", "c", "d", "e", "f", "g"}}},
        {"deleted names: the last without its end", QStringLiteral("|FsDeleted|a<b|"),
         FilesDeleted{{QStringLiteral("a"), QStringLiteral("b")}}},
        {"a flood of separators", QStringLiteral("|FsDeleted|") + QString(100000, QLatin1Char('<')) + QLatin1Char('|'),
         FilesDeleted{{"", "", "", "", "", "", "", ""}}},
        {"no deleted names", QStringLiteral("|FsDeleted||"), FilesDeleted{}},
        {"more fields than the kind has", QStringLiteral("|RHostInfo|x|y|"), HostInfoRequest{}},
        {"a folder to make without its path", QStringLiteral("|MkDir||"), std::nullopt, PeerDecodeError::Malformed},
        {"a folder to make, cut short", QStringLiteral("|MkDir"), std::nullopt, PeerDecodeError::Malformed},
        {"a path longer than any", QStringLiteral("|GListFile|") + longPath + QLatin1Char('|'), std::nullopt,
         PeerDecodeError::Malformed},
        {"a delete item longer than any", QStringLiteral("|DFile|a<") + longPath + QLatin1Char('|'), std::nullopt,
         PeerDecodeError::Malformed},
        {"the rights of an older host: two", QStringLiteral("|CORIGHTS|1|1|"), RightsReport{true, true, std::nullopt}},
        {"a right that is not \"1\" is not set", QStringLiteral("|CORIGHTS|yes|1||"), RightsReport{false, true, false}},
        {"a closing word of each reason", QStringLiteral("|CCloseRS|"),
         ConnectionClosing{ConnectionClosing::Reason::ToRestartSystem}},
        {"a desktop state without its shell", QStringLiteral("|NoGUI"), DesktopState{false, false}},
        {"an invitation token closed by a bar", QStringLiteral("|Exec|CInvCon|0A1B|"),
         ProgramRequest{QStringLiteral("CInvCon"), QStringLiteral("0A1B")}},
        {"a request to the program without its name", QStringLiteral("|Exec|"), ProgramRequest{}},
        {"a request's name longer than any", QStringLiteral("|Exec|") + QString(kNameLimit + 1, QLatin1Char('C')),
         std::nullopt, PeerDecodeError::Malformed},
        {"a token longer than any", QStringLiteral("|Exec|CInvCon|") + QString(kTextLimit + 1, QLatin1Char('0')),
         std::nullopt, PeerDecodeError::Malformed},
        {"privacy off carries no message", QStringLiteral("|CRBlScr|0|left|over|"), PrivacyScreenRequest{QStringLiteral("0")}},
        {"privacy on without its texts", QStringLiteral("|CRBlScr|1|"), PrivacyScreenRequest{QStringLiteral("1")}},
        {"the viewer's paste", QStringLiteral("|DOSPEPASTE|x|"), SpecialPasteRequest{true}},
        {"a privacy message longer than any", QStringLiteral("|CRBlScr|1|") + QString(kTextLimit + 1, QLatin1Char('m')),
         std::nullopt, PeerDecodeError::Malformed},
        {"a number that is none reads as its default", QStringLiteral("|ChangeActiveMonitor|x1|"), ActiveMonitorChoice{-1}},
        {"a number past 32 bits too", QStringLiteral("|ChangeActiveMonitor|2147483648|"), ActiveMonitorChoice{-1}},
        {"screen information of an older host", QStringLiteral("|Info|Screen|1024|768|"),
         ScreenInfo{QStringLiteral("Screen"), 1024, 768, false, 0, 0}},
        {"a display mode without its monitor", QStringLiteral("|CHSRes|3|800x600|"),
         DisplayModeChoice{QStringLiteral("3"), QStringLiteral("800x600"), -1}},
        {"a new size closed by a bar", QStringLiteral("|ICHMonRes|800|600|"), ResolutionChanged{800, 600}},
        {"a pointer of an older host: no flags", QStringLiteral("|Mouse|Position|3|4|Arrow|GUI|"),
         PointerReport{QStringLiteral("Position"), 3, 4, QStringLiteral("Arrow"), QStringLiteral("GUI")}},
        {"a list of modes longer than any", QStringLiteral("|MonRes|") + QString(kModeListLimit + 1, QLatin1Char('<')),
         std::nullopt, PeerDecodeError::Malformed},
        {"a print size that is no number", QStringLiteral("|CRMFTP|a1|12x|3|"), PrintOffer{QStringLiteral("a1"), 0, 3}},
        {"a print size past 63 bits", QStringLiteral("|CRMFTP|a1|9999999999999999999|3|"), PrintOffer{QStringLiteral("a1"), 0, 3}},
        {"a print end: its first letter", QStringLiteral("|ERFTP|a1|EX|"), PrintEnd{QStringLiteral("a1"), u'E'}},
        {"a login without its password", QStringLiteral("|CLogin|u"), LoginRequest{QStringLiteral("u"), {}}},
        {"a password longer than any", QStringLiteral("|CLogin|u|") + QString(kTextLimit + 1, QLatin1Char('p')),
         std::nullopt, PeerDecodeError::Malformed},
        {"a print end without its letter", QStringLiteral("|ERFTP|a1|"), PrintEnd{QStringLiteral("a1"), QChar()}},
        {"a transfer word: the transfer's own reader", QStringLiteral("|SendMeFile|C|a|"), std::nullopt,
         PeerDecodeError::NotInCodec},
        {"words are read with their case", QStringLiteral("|glistfile|C:\\|"), std::nullopt, PeerDecodeError::NotInCodec},
        {"no command", QStringLiteral("GListFile|C:\\|"), std::nullopt, PeerDecodeError::NoCommand},
        // The session's JSON commands as peers send them.
        {"JSON: members in any order, blanks before", QStringLiteral(" \n{\"Value\":\"a\",\"Command\":\"SimulateInput\"}"),
         TypeTextRequest{QStringLiteral("a")}},
        {"JSON: a number for a text", QStringLiteral(R"({"Command":"SimulateInput","Value":42,"KeyboardLayout":1033})"),
         TypeTextRequest{QStringLiteral("42"), QStringLiteral("1033")}},
        {"JSON: the answer by its status", QStringLiteral(R"({"Command":"LogonActive","Status":"1","Text":"pw"})"),
         LogonAnswer{QStringLiteral("pw"), true}},
        {"JSON: a status that is not \"1\"", QStringLiteral(R"({"Command":"LogonActive","Text":"pw","Status":"yes"})"),
         LogonAnswer{QStringLiteral("pw"), false}},
        {"JSON: a value of another type", QStringLiteral(R"({"Command":"SimulateInput","Value":["a"]})"), std::nullopt,
         PeerDecodeError::Malformed},
        {"JSON: a status of another type", QStringLiteral(R"({"Command":"LogonActive","Text":"a","Status":true})"),
         std::nullopt, PeerDecodeError::Malformed},
        {"JSON: a typed text longer than any",
         QStringLiteral(R"({"Command":"SimulateInput","Value":")") + QString(kTypedTextLimit + 1, QLatin1Char('a')) +
             QStringLiteral("\"}"),
         std::nullopt, PeerDecodeError::Malformed},
        {"JSON: a logon text longer than any",
         QStringLiteral(R"({"Command":"LogonActive","Text":")") + QString(kTextLimit + 1, QLatin1Char('a')) +
             QStringLiteral("\"}"),
         std::nullopt, PeerDecodeError::Malformed},
        {"JSON: a transfer command: the transfer's own reader", QStringLiteral(R"({"Command":"SendFile","FileId":"A"})"),
         std::nullopt, PeerDecodeError::NotInCodec},
        {"JSON: commands are read with their case", QStringLiteral(R"({"Command":"simulateinput","Value":"a"})"),
         std::nullopt, PeerDecodeError::NotInCodec},
        {"JSON: no command", QStringLiteral(R"({"Value":"a"})"), std::nullopt, PeerDecodeError::NotInCodec},
        {"JSON: a command that is no text", QStringLiteral(R"({"Command":7})"), std::nullopt, PeerDecodeError::NotInCodec},
        {"JSON: not an object", QStringLiteral(R"(["SimulateInput"])"), std::nullopt, PeerDecodeError::NoCommand},
        {"JSON: cut short", QStringLiteral(R"({"Command":"SimulateInput","Value":"a)"), std::nullopt,
         PeerDecodeError::NoCommand},
        {"JSON: nested past the depth limit",
         QStringLiteral(R"({"Command":"SimulateInput","Value":)") + QStringLiteral(R"({"a":)").repeated(20) +
             QLatin1Char('1') + QString(21, QLatin1Char('}')),
         std::nullopt, PeerDecodeError::NoCommand},
        {"nothing", QString(), std::nullopt, PeerDecodeError::NoCommand},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Case);
        const PeerDecoded read = DecodePeerText(row.Text);
        EXPECT_EQ(read.Message, row.Read);
        EXPECT_EQ(read.Error, row.Error);
        EXPECT_EQ(read.Reason.isEmpty(), row.Error != PeerDecodeError::Malformed) << read.Reason.toStdString();
    }
}

// A value the text cannot carry is not written at all: a bar would shift every later field at
// the peer, a "<" cut a list item in two.
TEST(PeerCodec, WritesNothingAFieldCannotCarry) {
    const PeerMessage refused[] = {
        FolderListRequest{QStringLiteral("C:\\a|b")},
        RenameRequest{QStringLiteral("C:\\a"), QStringLiteral("C:\\|")},
        DeleteRequest{{QStringLiteral("a"), QStringLiteral("b<c")}},
        FilesDeleted{{QStringLiteral("a|b")}},
        FilesDeleted{{QStringLiteral("a<b")}},
        LoginRequest{QStringLiteral("user"), QStringLiteral("p|w")},
    };
    for (const PeerMessage& message : refused) {
        SCOPED_TRACE(Name(message));
        EXPECT_TRUE(EncodePeerMessage(message).isEmpty());
    }
}

// A log line names a received text by its word and its length: a field may be a password.
TEST(PeerCodec, ShowsAReceivedTextInTheLogByItsWordAndLength) {
    const struct {
        QString text;
        const char* shown;
    } rows[] = {
        {QStringLiteral("|CLogin|user|secret|"), "|CLogin| of 20 characters"},
        {QStringLiteral("|CLogin"), "|CLogin| of 7 characters"},
        {QStringLiteral("|"), "|| of 1 characters"},
        {QStringLiteral("|Wo\nrd|x|"), "|Wo rd| of 9 characters"},
        {QStringLiteral("|") + QString(5000, QLatin1Char('w')), nullptr},
        {QStringLiteral(R"( {"Command":"SimulateInput","Value":"secret"})"), "a JSON object of 45 characters"},
        {QStringLiteral("secret"), "no command of 6 characters"},
        {QString(), "no command of 0 characters"},
    };
    for (const auto& row : rows) {
        const QString shown = PeerTextForLog(row.text);
        if (row.shown)
            EXPECT_EQ(shown, QString::fromUtf8(row.shown));
        EXPECT_FALSE(shown.contains(QStringLiteral("secret"))) << shown.toStdString();
        EXPECT_LE(shown.size(), 64) << shown.toStdString();
    }
    // The codec's reading names a JSON command, still without its members.
    const QString json = QStringLiteral(R"({"Command":"SimulateInput","Value":"secret","KeyboardLayout":"x"})");
    EXPECT_EQ(PeerTextForLog(json, DecodePeerText(json)), QStringLiteral(R"({"Command":"SimulateInput"} of 65 characters)"));
}

}  // namespace
