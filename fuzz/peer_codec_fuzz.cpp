// A peer's text as the codec reads it and the text dispatcher cuts it: any bytes, read as a
// whole data-channel message (its tag picks its kind), as a text command or JSON command (tag '0')
// and as an input event (tag '3'). A kind the codec
// reads holds fields within their bounds, and written again (when it can be) reads back as the same
// value; the codec reads a text command only from what begins with a bar, and a JSON command only
// from a JSON object. The fields are never more than the
// limit, never hold a bar, and put together again give back the start of the text; a word is
// found only when it is one of the vocabulary's; numbers read back as they were written; the
// items of a list are bounded, never empty and never hold a "<"; a display-mode list gives
// whole modes only, within its bound.

#include "desktopcontrol/display_mode_list.h"
#include "transport/protocol/data_channel_router.h"
#include "transport/protocol/peer_codec.h"
#include "transport/protocol/peer_text_command.h"
#include "transport/protocol/peer_text_vocabulary.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool holds) {
    if (!holds)
        std::abort();
}

void CheckNumber(const QString& field) {
    const int32_t a = PeerTextNumber(field, -1);
    const int32_t b = PeerTextNumber(field, 7);
    if (a == b) {
        // Read as a number: the number written again reads the same.
        Check(PeerTextNumber(QString::number(a), 0) == a);
        Check(PeerTextNumberOrThrow(field) == a);
    } else {
        Check(a == -1 && b == 7);
    }
}

bool WithinBounds(const PeerMessage& message) {
    using namespace peer_message;
    const auto pathFits = [](const QString& path) { return path.size() <= kPathLimit; };
    const auto listFits = [&](const QStringList& items, int limit) {
        return items.size() <= limit && std::all_of(items.begin(), items.end(), pathFits);
    };
    return std::visit(
        [&](const auto& m) {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, FolderListRequest> || std::is_same_v<M, FolderListRequestOO> ||
                          std::is_same_v<M, FolderDeleted>)
                return pathFits(m.Folder);
            else if constexpr (std::is_same_v<M, RenameRequest>)
                return pathFits(m.From) && pathFits(m.To);
            else if constexpr (std::is_same_v<M, MakeFolderRequest>)
                return pathFits(m.Path) && !m.Path.isEmpty();
            else if constexpr (std::is_same_v<M, DeleteRequest>)
                return listFits(m.Items, kDeleteItemLimit) &&
                       std::none_of(m.Items.begin(), m.Items.end(), [](const QString& i) { return i.isEmpty(); });
            else if constexpr (std::is_same_v<M, FilesDeleted>)
                return listFits(m.Names, kDeletedNameLimit);
            else if constexpr (std::is_same_v<M, HeartBeat>)
                return m.State.size() <= kNameLimit;
            else if constexpr (std::is_same_v<M, VideoQualityChoice> || std::is_same_v<M, VideoQualityChanged>)
                return m.Quality.size() <= kNameLimit;
            else if constexpr (std::is_same_v<M, PrivacyModeReport>)
                return m.Status.size() <= kNameLimit;
            else if constexpr (std::is_same_v<M, PrivacyScreenRequest>)
                return m.Choice.size() <= kNameLimit && m.Message.size() <= kTextLimit && m.Title.size() <= kTextLimit;
            else if constexpr (std::is_same_v<M, ScreenRequest> || std::is_same_v<M, ScreenInfo>)
                return m.What.size() <= kNameLimit;
            else if constexpr (std::is_same_v<M, MonitorModes>)
                return m.List.size() <= kModeListLimit;
            else if constexpr (std::is_same_v<M, MonitorsChanged>)
                return m.Modes.size() <= kModeListLimit;
            else if constexpr (std::is_same_v<M, DisplayModeChoice>)
                return m.ModeId.size() <= kNameLimit && m.Name.size() <= kNameLimit;
            else if constexpr (std::is_same_v<M, PointerReport>)
                return m.What.size() <= kNameLimit && m.Shape.size() <= kNameLimit && m.Desktop.size() <= kNameLimit &&
                       (m.Alt || !m.Caps) && (m.Caps || !m.Shell) && (m.Shell || !m.Alpha);
            else if constexpr (std::is_same_v<M, FolderCreated> || std::is_same_v<M, DropFolder>)
                return pathFits(m.Folder);
            else if constexpr (std::is_same_v<M, AddressBookRemoved>)
                return m.Account.size() <= kTextLimit;
            else if constexpr (std::is_same_v<M, PrintOffer>)
                return m.IdFile.size() <= kNameLimit && m.Size >= 0;
            else if constexpr (std::is_same_v<M, PrintChunkRequest> || std::is_same_v<M, PrintEnd>)
                return m.IdFile.size() <= kNameLimit;
            else if constexpr (std::is_same_v<M, ProgramRequest>)
                return m.Request.size() <= kNameLimit && m.Argument.size() <= kTextLimit;
            else if constexpr (std::is_same_v<M, LoginRequest>)
                return m.User.size() <= kTextLimit && m.Password.size() <= kTextLimit;
            else if constexpr (std::is_same_v<M, TypeTextRequest>)
                return m.Value.size() <= kTypedTextLimit && m.KeyboardLayout.size() <= kNameLimit;
            else if constexpr (std::is_same_v<M, LogonQuestion> || std::is_same_v<M, LogonAnswer>)
                return m.Text.size() <= kTextLimit;
            else
                return true;
        },
        message);
}

void CheckCodec(const QString& text) {
    const PeerDecoded read = DecodePeerText(text);
    Check(read.ok() == (read.Error == PeerDecodeError::None));
    Check(read.Reason.isEmpty() == (read.Error != PeerDecodeError::Malformed));
    const bool json = text.trimmed().startsWith(QLatin1Char('{'));
    Check(!read.Json || (json && read.Error != PeerDecodeError::NoCommand));
    if (!json)
        Check((read.Error == PeerDecodeError::NoCommand) == !text.startsWith(QLatin1Char('|')));
    if (!read.ok())
        return;
    Check(WithinBounds(*read.Message));
    Check(PeerMessageIsJson(*read.Message) == read.Json);
    if (!read.Json)
        Check(text.mid(1).startsWith(QLatin1String(PeerMessageWord(*read.Message))));
    const QString written = EncodePeerMessage(*read.Message);
    if (written.isEmpty())
        return;  // a field the form cannot carry (an item holding a bar, say)
    const PeerDecoded again = DecodePeerText(written);
    Check(again.ok() && *again.Message == *read.Message);
    Check(EncodePeerMessage(*again.Message) == written);
}

bool InputWithinBounds(const PeerInputEvent& event) {
    using namespace peer_input;
    const auto name = [](const QString& field) { return field.size() <= kInputNameLimit; };
    return std::visit(
        [&](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, LayoutLetterKey> || std::is_same_v<E, LayoutSymbolKey>)
                return name(e.Character) && name(e.LayoutId) &&
                       (!std::is_same_v<E, LayoutSymbolKey> || !e.Character.isEmpty());
            else if constexpr (std::is_same_v<E, LayoutCodeKey> || std::is_same_v<E, PipeKey> ||
                               std::is_same_v<E, SystemKey>)
                return name(e.LayoutId);
            else if constexpr (std::is_same_v<E, NamedLayoutKey>)
                return name(e.Character) && (!e.LayoutName || name(*e.LayoutName));
            else if constexpr (std::is_same_v<E, KeyTextPress>)
                return e.Text.size() <= kInputTextLimit;
            else if constexpr (std::is_same_v<E, AltCodePress>)
                return !e.Characters.isEmpty() && e.Characters.size() <= kAltCodeLimit;
            else if constexpr (std::is_same_v<E, CharacterPress> || std::is_same_v<E, ScanCodePress>)
                return name(e.LayoutName);
            else
                return true;
        },
        event);
}

void CheckInputCodec(const QString& text) {
    const PeerInputDecoded read = DecodePeerInput(text);
    Check(read.ok() == (read.Error == PeerInputDecodeError::None));
    Check(read.Reason.isEmpty() == (read.Error != PeerInputDecodeError::Malformed));
    if (!text.startsWith(QLatin1Char('|')))
        Check(read.Error == PeerInputDecodeError::Ignored);
    if (!read.ok())
        return;
    Check(InputWithinBounds(*read.Event));
    const QString written = EncodePeerInput(*read.Event);
    if (written.isEmpty())
        return;  // a field the form cannot carry (a layout name holding a bar, say)
    const PeerInputDecoded again = DecodePeerInput(written);
    Check(again.ok() && EncodePeerInput(*again.Event) == written);
    // The same value, but for a press of "|", whose form carries no flags.
    const auto* press = std::get_if<peer_input::CharacterPress>(&*read.Event);
    if (!press || press->Character != QLatin1Char('|'))
        Check(*again.Event == *read.Event);
}

// The kind follows the tag alone (and a '2' list's type); a payload is never longer than the
// message, and a routed message reaches exactly the handler of its kind.
void CheckDataChannelMessage(const QByteArray& bytes) {
    for (const int32_t version : {40504004, 40800001}) {
        const std::optional<ReceivedPeerData> read = DecodeDataChannelMessage(bytes, version);
        if (!read) {
            // Only an unknown tag, a list without its type, a short print chunk, an empty piece.
            Check(bytes.isEmpty() || !QByteArray("0123456789C").contains(bytes.front()) || bytes.front() == '7' ||
                  bytes.front() == '8' || bytes.front() == 'C');
            continue;
        }
        const size_t kinds[] = {0, 1, 2, 7, 8, 10, 11, 6, 12, 9};  // by tag '0'…'9'
        if (bytes.front() >= '0' && bytes.front() <= '9' && bytes.front() != '2')
            Check(read->index() == kinds[bytes.front() - '0']);
        if (bytes.front() == '2')
            Check(read->index() >= 2 && read->index() <= 5);
        if (bytes.front() == 'C')
            Check(std::holds_alternative<received::ClipboardPiece>(*read));
        std::visit(
            [&](const auto& m) {
                if constexpr (requires { m.Data.size(); })
                    Check(m.Data.size() < bytes.size());
            },
            *read);
        size_t handled = 0;
        DataChannelRouter router;
        router.on<received::Chat>([&](const auto&, const auto&) { ++handled; });
        router.Route(nullptr, *read);
        Check(handled + router.Unrouted() == 1);
        Check((handled == 1) == std::holds_alternative<received::Chat>(*read));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    CheckDataChannelMessage(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    CheckCodec(text);
    CheckInputCodec(text);
    const std::optional<TPeerTextCommand> command = CutPeerText(text);
    Check(command.has_value() == text.startsWith(QLatin1Char('|')));
    if (!command)
        return 0;
    Check(!command->Fields.isEmpty() && command->Fields.size() <= kPeerTextFieldLimit);
    Check(command->Fields.front().isEmpty());
    for (const QString& field : command->Fields)
        Check(!field.contains(QLatin1Char('|')));
    Check(text.startsWith(command->Fields.join(QLatin1Char('|'))));
    Check(command->Field(kPeerTextFieldLimit).isEmpty() && command->Field(-1).isEmpty());

    if (const TPeerTextVocabularyEntry* entry = FindPeerTextWord(command->Word()))
        Check(command->Word() == QLatin1String(entry->Word));

    for (int index = 2; index < 6; ++index) {
        CheckNumber(command->Field(index));
        const QStringList items = PeerTextListItems(command->Field(index), 8);
        Check(items.size() <= 8);
        for (const QString& item : items)
            Check(!item.isEmpty() && !item.contains(QLatin1Char('<')));
    }
    // A host's display-mode list: bounded, every mode whole.
    std::vector<int> bad;
    const std::vector<TZRTCScreenResolution> modes = ReadDisplayModes(command->Field(2), &bad);
    Check(modes.size() + bad.size() <= std::size_t(kDisplayModeLimit));
    for (const TZRTCScreenResolution& mode : modes)
        Check(!mode.Name.isEmpty() && !mode.id.contains(QLatin1Char(':')) && !mode.Name.contains(QLatin1Char('<')));
    for (const int parts : bad)
        Check(parts >= 1);
    return 0;
}
