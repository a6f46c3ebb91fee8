// The codec of the typed peer messages: each kind's exact text (what peers have always sent), the
// same value read back, and what it makes of the texts older and hostile peers send.

#include "transport/protocol/peer_codec.h"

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
// the replies, the report and the liveness probe a host's; only the probe is a sign of life.
TEST(PeerCodec, EachKindIsAWordOfTheVocabularyOfItsSide) {
    const std::pair<PeerMessage, PeerAction> rows[] = {
        {FolderListRequest{}, PeerAction::ControllerWord},  {FolderListRequestOO{}, PeerAction::ControllerWord},
        {RenameRequest{}, PeerAction::ControllerWord},      {DeleteRequest{}, PeerAction::ControllerWord},
        {MakeFolderRequest{}, PeerAction::ControllerWord},  {HostInfoRequest{}, PeerAction::ControllerWord},
        {FolderDeleted{}, PeerAction::HostWord},            {FilesDeleted{}, PeerAction::HostWord},
        {HostInfoReport{}, PeerAction::HostWord},           {ContactProbe{}, PeerAction::HostWord},
    };
    ASSERT_EQ(std::size(rows), std::variant_size_v<PeerMessage>);
    for (const auto& [message, action] : rows) {
        SCOPED_TRACE(Name(message));
        EXPECT_NE(FindPeerTextWord(QLatin1String(PeerMessageWord(message))), nullptr);
        EXPECT_EQ(PeerMessageAction(message), action);
        EXPECT_EQ(PeerMessageRaisesContact(message), std::holds_alternative<ContactProbe>(message));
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
        {"a word of the older dispatchers", QStringLiteral("|ImAlive|"), std::nullopt, PeerDecodeError::NotInCodec},
        {"words are read with their case", QStringLiteral("|glistfile|C:\\|"), std::nullopt, PeerDecodeError::NotInCodec},
        {"no command", QStringLiteral("GListFile|C:\\|"), std::nullopt, PeerDecodeError::NoCommand},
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
    };
    for (const PeerMessage& message : refused) {
        SCOPED_TRACE(Name(message));
        EXPECT_TRUE(EncodePeerMessage(message).isEmpty());
    }
}

}  // namespace
