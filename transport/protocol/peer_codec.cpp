#include "transport/protocol/peer_codec.h"

#include "foundation/program_log.h"
#include "transport/protocol/peer_text_command.h"
#include "transport/protocol/peer_text_vocabulary.h"

#include <array>
#include <utility>

using namespace peer_message;

namespace {

constexpr QChar kBar = u'|';
constexpr QChar kItemEnd = u'<';

// The fields of one cut text (field 2 is the first after the word), each checked against its
// bound as it is read; the first failure is kept and fails the message.
class FieldReader {
public:
    explicit FieldReader(const TPeerTextCommand& Command) : FCommand(Command) {}

    QString Path(int Index, const char* Name) {
        const QString value = FCommand.Field(Index);
        if (value.size() > kPathLimit)
            Fail(Name, QStringLiteral("is longer than %1 characters").arg(kPathLimit));
        return value;
    }
    QString RequiredPath(int Index, const char* Name) {
        const QString value = Path(Index, Name);
        if (value.isEmpty())
            Fail(Name, QStringLiteral("is missing"));
        return value;
    }
    // Items joined by "<", empty ones skipped, at most Limit.
    QStringList Items(int Index, int Limit, const char* Name) {
        return Checked(PeerTextListItems(FCommand.Field(Index), Limit), Name);
    }
    // Items each followed by "<": an empty one between two "<" kept, the text after the last "<"
    // taken only when it is not empty; at most Limit. Cut one by one: a peer's list of a hundred
    // thousand separators costs no more than eight names.
    QStringList TerminatedItems(int Index, int Limit, const char* Name) {
        const QString list = FCommand.Field(Index);
        QStringList items;
        qsizetype start = 0;
        while (items.size() < Limit && start < list.size()) {
            qsizetype end = list.indexOf(kItemEnd, start);
            if (end < 0)
                end = list.size();
            items.append(list.mid(start, end - start));
            start = end + 1;
        }
        return Checked(items, Name);
    }

    const QString& Error() const { return FError; }

private:
    QStringList Checked(const QStringList& Items, const char* Name) {
        for (const QString& item : Items)
            if (item.size() > kPathLimit)
                Fail(Name, QStringLiteral("holds an item longer than %1 characters").arg(kPathLimit));
        return Items;
    }
    void Fail(const char* Name, const QString& Why) {
        if (FError.isEmpty())
            FError = QLatin1String(Name) + QLatin1Char(' ') + Why;
    }

    const TPeerTextCommand& FCommand;
    QString FError;
};

// The items joined for a list field, each followed by Separator when Terminated; none when an
// item holds the separator (the peer would cut it in two).
std::optional<QString> JoinItems(const QStringList& Items, bool Terminated) {
    QString joined;
    for (const QString& item : Items) {
        if (item.contains(kItemEnd))
            return std::nullopt;
        if (!joined.isEmpty() && !Terminated)
            joined += kItemEnd;
        joined += item;
        if (Terminated)
            joined += kItemEnd;
    }
    return joined;
}

// --- The codec's rows: one Form per kind, its fields in the order written -------------------------
// Write gives the fields after the word (none for a list item that cannot be written); Read takes
// them from a cut text.

template <class M>
struct Form;

template <>
struct Form<FolderListRequest> {
    static std::optional<QStringList> Write(const FolderListRequest& M) { return QStringList{M.Folder}; }
    static FolderListRequest Read(FieldReader& F) { return {F.Path(2, "Folder")}; }
};

template <>
struct Form<FolderListRequestOO> {
    static std::optional<QStringList> Write(const FolderListRequestOO& M) { return QStringList{M.Folder}; }
    static FolderListRequestOO Read(FieldReader& F) { return {F.Path(2, "Folder")}; }
};

template <>
struct Form<RenameRequest> {
    static std::optional<QStringList> Write(const RenameRequest& M) { return QStringList{M.From, M.To}; }
    static RenameRequest Read(FieldReader& F) { return {F.Path(2, "From"), F.Path(3, "To")}; }
};

template <>
struct Form<DeleteRequest> {
    static std::optional<QStringList> Write(const DeleteRequest& M) {
        const std::optional<QString> items = JoinItems(M.Items, false);
        return items ? std::optional(QStringList{*items}) : std::nullopt;
    }
    static DeleteRequest Read(FieldReader& F) { return {F.Items(2, kDeleteItemLimit, "Items")}; }
};

template <>
struct Form<MakeFolderRequest> {
    static std::optional<QStringList> Write(const MakeFolderRequest& M) { return QStringList{M.Path}; }
    static MakeFolderRequest Read(FieldReader& F) { return {F.RequiredPath(2, "Path")}; }
};

template <>
struct Form<FolderDeleted> {
    static std::optional<QStringList> Write(const FolderDeleted& M) { return QStringList{M.Folder}; }
    static FolderDeleted Read(FieldReader& F) { return {F.Path(2, "Folder")}; }
};

template <>
struct Form<FilesDeleted> {
    static std::optional<QStringList> Write(const FilesDeleted& M) {
        const std::optional<QString> names = JoinItems(M.Names, true);
        return names ? std::optional(QStringList{*names}) : std::nullopt;
    }
    static FilesDeleted Read(FieldReader& F) { return {F.TerminatedItems(2, kDeletedNameLimit, "Names")}; }
};

template <>
struct Form<HostInfoRequest> {
    static std::optional<QStringList> Write(const HostInfoRequest&) { return QStringList{}; }
    static HostInfoRequest Read(FieldReader&) { return {}; }
};

template <>
struct Form<HostInfoReport> {
    static std::optional<QStringList> Write(const HostInfoReport&) { return QStringList{}; }
    static HostInfoReport Read(FieldReader&) { return {}; }
};

template <>
struct Form<ContactProbe> {
    static std::optional<QStringList> Write(const ContactProbe&) { return QStringList{}; }
    static ContactProbe Read(FieldReader&) { return {}; }
};

// --- The table the reader looks words up in, made from the kinds of PeerMessage ------------------

template <class M>
PeerDecoded ReadAs(const TPeerTextCommand& Command) {
    FieldReader reader(Command);
    M message = Form<M>::Read(reader);
    if (!reader.Error().isEmpty())
        return {std::nullopt, PeerDecodeError::Malformed, QLatin1String(M::Word) + QStringLiteral(": ") + reader.Error()};
    return {PeerMessage(std::move(message)), PeerDecodeError::None, {}};
}

struct DecodeRow {
    const char* Word;
    PeerDecoded (*Read)(const TPeerTextCommand& Command);
};

template <size_t... I>
constexpr auto MakeRows(std::index_sequence<I...>) {
    return std::array{DecodeRow{std::variant_alternative_t<I, PeerMessage>::Word,
                                &ReadAs<std::variant_alternative_t<I, PeerMessage>>}...};
}

constexpr auto kRows = MakeRows(std::make_index_sequence<std::variant_size_v<PeerMessage>>{});

const TPeerTextVocabularyEntry* EntryOf(const PeerMessage& Message) {
    return FindPeerTextWord(QLatin1String(PeerMessageWord(Message)));
}

}  // namespace

QString EncodePeerMessage(const PeerMessage& Message) {
    const char* word = PeerMessageWord(Message);
    const std::optional<QStringList> fields =
        std::visit([](const auto& message) { return Form<std::decay_t<decltype(message)>>::Write(message); }, Message);
    if (!fields) {
        GF_WriteLog(QStringLiteral("[EncodePeerMessage] %1 not written, a list item holds a \"<\"").arg(QLatin1String(word)),
                    true);
        return {};
    }
    QString text = kBar + QLatin1String(word) + kBar;
    for (const QString& field : *fields) {
        if (field.contains(kBar)) {
            GF_WriteLog(QStringLiteral("[EncodePeerMessage] %1 not written, a field holds a bar: %2")
                            .arg(QLatin1String(word), field.left(300)),
                        true);
            return {};
        }
        text += field + kBar;
    }
    return text;
}

PeerDecoded DecodePeerText(const QString& Text) {
    const std::optional<TPeerTextCommand> command = CutPeerText(Text);
    if (!command)
        return {std::nullopt, PeerDecodeError::NoCommand, {}};
    const QString word = command->Word();
    for (const DecodeRow& row : kRows)
        if (word == QLatin1String(row.Word))
            return row.Read(*command);
    return {std::nullopt, PeerDecodeError::NotInCodec, {}};
}

const char* PeerMessageWord(const PeerMessage& Message) {
    return std::visit([](const auto& message) { return std::decay_t<decltype(message)>::Word; }, Message);
}

PeerAction PeerMessageAction(const PeerMessage& Message) {
    // A kind whose word the vocabulary lacks (the codec's tests rule it out) is refused from
    // everyone by the gate.
    const TPeerTextVocabularyEntry* entry = EntryOf(Message);
    return entry ? PeerTextWordAction(*entry) : PeerAction(0xFF);
}

bool PeerMessageRaisesContact(const PeerMessage& Message) {
    const TPeerTextVocabularyEntry* entry = EntryOf(Message);
    return entry == nullptr || entry->Contact;
}
