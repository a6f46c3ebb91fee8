#include "transport/protocol/peer_codec.h"

#include "foundation/outside_json_reader.h"
#include "foundation/program_log.h"
#include "transport/peer_command_json.h"
#include "transport/protocol/peer_text_command.h"
#include "transport/protocol/peer_text_vocabulary.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <utility>
#include <vector>

using namespace peer_message;

namespace {

constexpr QChar kBar = u'|';
constexpr QChar kItemEnd = u'<';

// The fields of one cut text (field 2 is the first after the word), each checked against its
// bound as it is read; the first failure is kept and fails the message. WordIndex: which of its
// kind's words the text was written with.
class FieldReader {
public:
    FieldReader(const TPeerTextCommand& Command, size_t WordIndex) : FCommand(Command), FWordIndex(WordIndex) {}

    size_t WordIndex() const { return FWordIndex; }
    bool Has(int Index) const { return Index < FCommand.Fields.size(); }
    // "1" is set; anything else, an absent field included, is not.
    bool Flag(int Index) const { return FCommand.Field(Index) == QLatin1String("1"); }
    // A decimal number within 32 bits; Default for anything else (peer_text_command.h).
    int32_t Number(int Index, int32_t Default) const { return PeerTextNumber(FCommand.Field(Index), Default); }
    // A size: decimal digits only, within 63 bits; 0 for anything else.
    int64_t Size(int Index) const {
        const QString field = FCommand.Field(Index);
        if (field.isEmpty() || field.size() > 18 ||
            !std::all_of(field.begin(), field.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return 0;
        return field.toLongLong();
    }
    // A field of at most Limit units.
    QString Bounded(int Index, qsizetype Limit, const char* Name) {
        const QString value = FCommand.Field(Index);
        if (value.size() > Limit)
            Fail(Name, QStringLiteral("is longer than %1 characters").arg(Limit));
        return value;
    }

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
    const size_t FWordIndex;
    QString FError;
};

// The fields after the word, in order; OpenEnd: the last goes without its closing bar.
struct WrittenFields {
    QStringList Fields;
    bool OpenEnd = false;
    WrittenFields(QStringList Fields, bool OpenEnd = false) : Fields(std::move(Fields)), OpenEnd(OpenEnd) {}
};

QString Flag(bool Value) { return Value ? QStringLiteral("1") : QStringLiteral("0"); }
QString Number(int32_t Value) { return QString::number(Value); }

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
// them from a cut text. A kind without fields is written as its word alone.

template <class M>
struct Form {
    static_assert(std::is_empty_v<M>, "a kind with fields needs its row");
    static std::optional<WrittenFields> Write(const M&) { return QStringList{}; }
    static M Read(FieldReader&) { return {}; }
};

template <>
struct Form<FolderListRequest> {
    static std::optional<WrittenFields> Write(const FolderListRequest& M) { return QStringList{M.Folder}; }
    static FolderListRequest Read(FieldReader& F) { return {F.Path(2, "Folder")}; }
};

template <>
struct Form<FolderListRequestOO> {
    static std::optional<WrittenFields> Write(const FolderListRequestOO& M) { return QStringList{M.Folder}; }
    static FolderListRequestOO Read(FieldReader& F) { return {F.Path(2, "Folder")}; }
};

template <>
struct Form<RenameRequest> {
    static std::optional<WrittenFields> Write(const RenameRequest& M) { return QStringList{M.From, M.To}; }
    static RenameRequest Read(FieldReader& F) { return {F.Path(2, "From"), F.Path(3, "To")}; }
};

template <>
struct Form<DeleteRequest> {
    static std::optional<WrittenFields> Write(const DeleteRequest& M) {
        const std::optional<QString> items = JoinItems(M.Items, false);
        return items ? std::optional<WrittenFields>(QStringList{*items}) : std::nullopt;
    }
    static DeleteRequest Read(FieldReader& F) { return {F.Items(2, kDeleteItemLimit, "Items")}; }
};

template <>
struct Form<MakeFolderRequest> {
    static std::optional<WrittenFields> Write(const MakeFolderRequest& M) { return QStringList{M.Path}; }
    static MakeFolderRequest Read(FieldReader& F) { return {F.RequiredPath(2, "Path")}; }
};

template <>
struct Form<FolderDeleted> {
    static std::optional<WrittenFields> Write(const FolderDeleted& M) { return QStringList{M.Folder}; }
    static FolderDeleted Read(FieldReader& F) { return {F.Path(2, "Folder")}; }
};

template <>
struct Form<FilesDeleted> {
    static std::optional<WrittenFields> Write(const FilesDeleted& M) {
        const std::optional<QString> names = JoinItems(M.Names, true);
        return names ? std::optional<WrittenFields>(QStringList{*names}) : std::nullopt;
    }
    static FilesDeleted Read(FieldReader& F) { return {F.TerminatedItems(2, kDeletedNameLimit, "Names")}; }
};

template <>
struct Form<HeartBeat> {
    static std::optional<WrittenFields> Write(const HeartBeat& M) { return QStringList{M.State}; }
    static HeartBeat Read(FieldReader& F) { return {F.Bounded(2, kNameLimit, "State")}; }
};

template <>
struct Form<RightsReport> {
    static std::optional<WrittenFields> Write(const RightsReport& M) {
        QStringList fields{Flag(M.OnlyViewing), Flag(M.ShareFiles)};
        if (M.PrivateMode)
            fields.append(Flag(*M.PrivateMode));
        return fields;
    }
    static RightsReport Read(FieldReader& F) {
        return {F.Flag(2), F.Flag(3), F.Has(4) ? std::optional(F.Flag(4)) : std::nullopt};
    }
};

template <>
struct Form<DesktopState> {
    static std::optional<WrittenFields> Write(const DesktopState& M) {
        return QStringList{M.ShellRunning ? QStringLiteral("NoExp") : QStringLiteral("Exp")};
    }
    static DesktopState Read(FieldReader& F) {
        return {F.WordIndex() == 0, F.Bounded(2, kNameLimit, "Shell") == QLatin1String("NoExp")};
    }
};

template <>
struct Form<ConnectionClosing> {
    static std::optional<WrittenFields> Write(const ConnectionClosing&) { return QStringList{}; }
    static ConnectionClosing Read(FieldReader& F) { return {ConnectionClosing::Reason(F.WordIndex())}; }
};

template <>
struct Form<ProgramRequest> {
    static std::optional<WrittenFields> Write(const ProgramRequest& M) {
        if (M.Argument.isEmpty())
            return QStringList{M.Request};
        return WrittenFields({M.Request, M.Argument}, true);
    }
    static ProgramRequest Read(FieldReader& F) {
        return {F.Bounded(2, kNameLimit, "Request"), F.Bounded(3, kTextLimit, "Argument")};
    }
};

template <>
struct Form<ActiveMonitorChoice> {
    static std::optional<WrittenFields> Write(const ActiveMonitorChoice& M) { return QStringList{Number(M.Monitor)}; }
    static ActiveMonitorChoice Read(FieldReader& F) { return {F.Number(2, -1)}; }
};

template <>
struct Form<MonitorPower> {
    static std::optional<WrittenFields> Write(const MonitorPower&) { return QStringList{}; }
    static MonitorPower Read(FieldReader& F) { return {F.WordIndex() == 0}; }
};

template <>
struct Form<ScreenRequest> {
    static std::optional<WrittenFields> Write(const ScreenRequest& M) { return QStringList{M.What}; }
    static ScreenRequest Read(FieldReader& F) { return {F.Bounded(2, kNameLimit, "What")}; }
};

template <>
struct Form<ScreenInfo> {
    static std::optional<WrittenFields> Write(const ScreenInfo& M) {
        return QStringList{M.What,         Number(M.Width),  Number(M.Height), Flag(!M.RemoteSession),
                           Number(M.Active), Number(M.Count)};
    }
    static ScreenInfo Read(FieldReader& F) {
        return {F.Bounded(2, kNameLimit, "What"), F.Number(3, 0), F.Number(4, 0), F.Number(5, 1) == 0,
                F.Number(6, 0),                    F.Number(7, 0)};
    }
};

template <>
struct Form<MonitorModes> {
    static std::optional<WrittenFields> Write(const MonitorModes& M) { return QStringList{M.List}; }
    static MonitorModes Read(FieldReader& F) { return {F.Bounded(2, kModeListLimit, "List")}; }
};

template <>
struct Form<MonitorsChanged> {
    static std::optional<WrittenFields> Write(const MonitorsChanged& M) {
        QStringList fields{Number(M.Count), Number(M.Active)};
        if (!M.Modes.isEmpty())
            fields.append(M.Modes);
        return fields;
    }
    static MonitorsChanged Read(FieldReader& F) {
        return {F.Number(2, 0), F.Number(3, 0), F.Bounded(4, kModeListLimit, "Modes")};
    }
};

template <>
struct Form<DisplayModeChoice> {
    static std::optional<WrittenFields> Write(const DisplayModeChoice& M) {
        return QStringList{M.ModeId, M.Name, Number(M.Monitor)};
    }
    static DisplayModeChoice Read(FieldReader& F) {
        return {F.Bounded(2, kNameLimit, "ModeId"), F.Bounded(3, kNameLimit, "Name"), F.Number(4, -1)};
    }
};

template <>
struct Form<ResolutionChanged> {
    static std::optional<WrittenFields> Write(const ResolutionChanged& M) {
        return WrittenFields({Number(M.Width), Number(M.Height)}, true);
    }
    static ResolutionChanged Read(FieldReader& F) { return {F.Number(2, 0), F.Number(3, 0)}; }
};

template <>
struct Form<PointerReport> {
    static std::optional<WrittenFields> Write(const PointerReport& M) {
        QStringList fields{M.What, Number(M.X), Number(M.Y), M.Shape, M.Desktop};
        // The flags a host sends come in this order; the first it lacks ends the message.
        for (const std::optional<bool>& flag : {M.Alt, M.Caps, M.Shell, M.Alpha}) {
            if (!flag)
                break;
            fields.append(Flag(*flag));
        }
        return fields;
    }
    static PointerReport Read(FieldReader& F) {
        const auto flag = [&F](int Index) { return F.Has(Index) ? std::optional(F.Flag(Index)) : std::nullopt; };
        return {F.Bounded(2, kNameLimit, "What"),  F.Number(3, 0), F.Number(4, 0),
                F.Bounded(5, kNameLimit, "Shape"), F.Bounded(6, kNameLimit, "Desktop"),
                flag(7),                           flag(8),        flag(9),
                flag(10)};
    }
};

template <>
struct Form<FolderCreated> {
    static std::optional<WrittenFields> Write(const FolderCreated& M) { return QStringList{M.Folder}; }
    static FolderCreated Read(FieldReader& F) { return {F.Path(2, "Folder")}; }
};

template <>
struct Form<DropFolder> {
    static std::optional<WrittenFields> Write(const DropFolder& M) { return QStringList{M.Folder}; }
    static DropFolder Read(FieldReader& F) { return {F.Path(2, "Folder")}; }
};

template <>
struct Form<AddressBookRemoved> {
    static std::optional<WrittenFields> Write(const AddressBookRemoved& M) { return QStringList{M.Account}; }
    static AddressBookRemoved Read(FieldReader& F) { return {F.Bounded(2, kTextLimit, "Account")}; }
};

template <>
struct Form<PrintOffer> {
    static std::optional<WrittenFields> Write(const PrintOffer& M) {
        return QStringList{M.IdFile, QString::number(M.Size), Number(M.Chunks)};
    }
    static PrintOffer Read(FieldReader& F) {
        return {F.Bounded(2, kNameLimit, "IdFile"), F.Size(3), F.Number(4, 0)};
    }
};

template <>
struct Form<PrintChunkRequest> {
    static std::optional<WrittenFields> Write(const PrintChunkRequest& M) {
        return QStringList{M.IdFile, Number(M.Chunk)};
    }
    static PrintChunkRequest Read(FieldReader& F) { return {F.Bounded(2, kNameLimit, "IdFile"), F.Number(3, 0)}; }
};

template <>
struct Form<PrintEnd> {
    // The letter as the job has it: a job without one writes the null character, as it always did.
    static std::optional<WrittenFields> Write(const PrintEnd& M) { return QStringList{M.IdFile, QString(M.Ending)}; }
    static PrintEnd Read(FieldReader& F) {
        const QString ending = F.Bounded(3, kNameLimit, "Ending");
        return {F.Bounded(2, kNameLimit, "IdFile"), ending.isEmpty() ? QChar() : ending.front()};
    }
};

template <>
struct Form<SpecialPasteRequest> {
    static std::optional<WrittenFields> Write(const SpecialPasteRequest&) { return QStringList{}; }
    static SpecialPasteRequest Read(FieldReader& F) { return {F.WordIndex() == 1}; }
};

template <>
struct Form<VideoQualityChoice> {
    static std::optional<WrittenFields> Write(const VideoQualityChoice& M) { return QStringList{M.Quality}; }
    static VideoQualityChoice Read(FieldReader& F) { return {F.Bounded(2, kNameLimit, "Quality")}; }
};

template <>
struct Form<VideoQualityChanged> {
    static std::optional<WrittenFields> Write(const VideoQualityChanged& M) { return QStringList{M.Quality}; }
    static VideoQualityChanged Read(FieldReader& F) { return {F.Bounded(2, kNameLimit, "Quality")}; }
};

template <>
struct Form<PrivacyScreenRequest> {
    static bool On(const QString& Choice) { return Choice == QLatin1String("1"); }
    static std::optional<WrittenFields> Write(const PrivacyScreenRequest& M) {
        if (On(M.Choice))
            return QStringList{M.Choice, M.Message, M.Title};
        return QStringList{M.Choice};
    }
    static PrivacyScreenRequest Read(FieldReader& F) {
        PrivacyScreenRequest request{F.Bounded(2, kNameLimit, "Choice")};
        if (On(request.Choice)) {
            request.Message = F.Bounded(3, kTextLimit, "Message");
            request.Title = F.Bounded(4, kTextLimit, "Title");
        }
        return request;
    }
};

template <>
struct Form<PrivacyModeReport> {
    static std::optional<WrittenFields> Write(const PrivacyModeReport& M) { return QStringList{M.Status}; }
    static PrivacyModeReport Read(FieldReader& F) { return {F.Bounded(2, kNameLimit, "Status")}; }
};

template <>
struct Form<LoginRequest> {
    static std::optional<WrittenFields> Write(const LoginRequest& M) { return QStringList{M.User, M.Password}; }
    static LoginRequest Read(FieldReader& F) { return {F.Bounded(2, kTextLimit, "User"), F.Bounded(3, kTextLimit, "Password")}; }
};

template <>
struct Form<DeviceButton> {
    static std::optional<WrittenFields> Write(const DeviceButton&) { return QStringList{}; }
    static DeviceButton Read(FieldReader& F) { return {DeviceButton::Button(F.WordIndex())}; }
};

// --- The session's JSON commands: one row each, its members in the order written -----------------

using nlohmann::ordered_json;

template <class M>
concept JsonKind = requires { M::Command; };

// The members of one received object, each checked against its bound as it is read; the first
// failure is kept and fails the message.
class MemberReader {
public:
    explicit MemberReader(const ordered_json& Object) : FObject(Object) {}

    // A text member, or a number taken as its decimal text; empty when absent.
    QString Text(const char* Key, qsizetype Limit) {
        const auto found = FObject.find(Key);
        if (found == FObject.end())
            return {};
        if (!found->is_string() && !found->is_number()) {
            Fail(Key, QStringLiteral("is not a text"));
            return {};
        }
        const QString value = QString::fromStdString(found->is_string() ? found->get<std::string>() : found->dump());
        if (value.size() > Limit)
            Fail(Key, QStringLiteral("is longer than %1 characters").arg(Limit));
        return value;
    }
    // "1" is set; anything else, an absent member included, is not.
    bool Flag(const char* Key) { return Text(Key, kNameLimit) == QLatin1String("1"); }

    const QString& Error() const { return FError; }

private:
    void Fail(const char* Key, const QString& Why) {
        if (FError.isEmpty())
            FError = QLatin1String(Key) + QLatin1Char(' ') + Why;
    }

    const ordered_json& FObject;
    QString FError;
};

// A member written only when not empty.
void PutUnlessEmpty(ordered_json& Object, const char* Key, const QString& Value) {
    if (!Value.isEmpty())
        Object[Key] = Value.toStdString();
}

template <class M>
struct JsonForm;

template <>
struct JsonForm<TypeTextRequest> {
    static void Write(const TypeTextRequest& M, ordered_json& O) {
        O["Value"] = M.Value.toStdString();
        O["KeyboardLayout"] = M.KeyboardLayout.toStdString();
    }
    static TypeTextRequest Read(MemberReader& R) {
        return {R.Text("Value", kTypedTextLimit), R.Text("KeyboardLayout", kNameLimit)};
    }
};

template <>
struct JsonForm<LogonQuestion> {
    static void Write(const LogonQuestion& M, ordered_json& O) { O["Text"] = M.Text.toStdString(); }
    static LogonQuestion Read(MemberReader& R) { return {R.Text("Text", kTextLimit)}; }
};

template <>
struct JsonForm<LogonAnswer> {
    // The member that tells the answer from the question.
    static constexpr const char* OnlyWithKey = "Status";
    static void Write(const LogonAnswer& M, ordered_json& O) {
        PutUnlessEmpty(O, "Text", M.Text);
        O["Status"] = M.Locked ? "1" : "0";
    }
    static LogonAnswer Read(MemberReader& R) { return {R.Text("Text", kTextLimit), R.Flag("Status")}; }
};

template <class M>
QString EncodeJson(const M& Message) {
    try {
        ordered_json object = ordered_json::object();
        object["Command"] = M::Command;
        JsonForm<M>::Write(Message, object);
        return QString::fromStdString(object.dump());
    } catch (const std::exception& error) {
        GF_WriteLog(QStringLiteral("[EncodePeerMessage] %1 not written: %2")
                        .arg(QLatin1String(M::Command), QString::fromUtf8(error.what())),
                    true);
        return {};
    }
}

template <class M>
PeerDecoded ReadJsonAs(const ordered_json& Object) {
    MemberReader reader(Object);
    M message = JsonForm<M>::Read(reader);
    if (!reader.Error().isEmpty())
        return {std::nullopt, PeerDecodeError::Malformed, QLatin1String(M::Command) + QStringLiteral(": ") + reader.Error()};
    return {PeerMessage(std::move(message)), PeerDecodeError::None, {}};
}

struct JsonRow {
    const char* Command;
    const char* OnlyWithKey;  // the row applies only to an object with this member
    PeerDecoded (*Read)(const ordered_json& Object);
};

template <class M>
void AddJsonRow(std::vector<JsonRow>& Rows) {
    if constexpr (JsonKind<M>) {
        const char* onlyWith = nullptr;
        if constexpr (requires { JsonForm<M>::OnlyWithKey; })
            onlyWith = JsonForm<M>::OnlyWithKey;
        // A row that needs a member is tried before the row of the same command that does not.
        Rows.insert(onlyWith ? Rows.begin() : Rows.end(), JsonRow{M::Command, onlyWith, &ReadJsonAs<M>});
    }
}

const std::vector<JsonRow>& JsonRows() {
    static const std::vector<JsonRow> rows = []<size_t... I>(std::index_sequence<I...>) {
        std::vector<JsonRow> all;
        (AddJsonRow<std::variant_alternative_t<I, PeerMessage>>(all), ...);
        return all;
    }(std::make_index_sequence<std::variant_size_v<PeerMessage>>{});
    return rows;
}

// A text whose first character other than a JSON blank is "{": the only texts read as JSON.
bool LooksLikeJsonObject(const QString& Text) {
    for (const QChar c : Text) {
        if (c == u'{')
            return true;
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            return false;
    }
    return false;
}

PeerDecoded DecodePeerJson(const QString& Text) {
    const std::optional<ordered_json> object = JSON_ParseText(Text);
    if (!object)
        return {std::nullopt, PeerDecodeError::NoCommand, {}};
    PeerDecoded decoded{std::nullopt, PeerDecodeError::NotInCodec, {}};
    const auto command = object->find("Command");
    if (command != object->end() && command->is_string()) {
        const std::string& name = command->get_ref<const std::string&>();
        for (const JsonRow& row : JsonRows())
            if (name == row.Command && (!row.OnlyWithKey || object->contains(row.OnlyWithKey))) {
                decoded = row.Read(*object);
                break;
            }
    }
    decoded.Json = true;
    return decoded;
}

// --- The table the reader looks words up in, made from the kinds of PeerMessage ------------------

// The words a kind is written with: its one Word, or its Words.
template <class M>
constexpr auto WordsOf() {
    if constexpr (JsonKind<M>)
        return std::array<const char*, 1>{M::Command};
    else if constexpr (requires { M::Words; })
        return M::Words;
    else
        return std::array<const char*, 1>{M::Word};
}

template <class M>
size_t WordIndexOf(const M& Message) {
    if constexpr (requires { M::Words; })
        return Message.WordIndex();
    else
        return 0;
}

template <class M>
PeerDecoded ReadAs(const TPeerTextCommand& Command, size_t WordIndex) {
    FieldReader reader(Command, WordIndex);
    M message = Form<M>::Read(reader);
    if (!reader.Error().isEmpty())
        return {std::nullopt, PeerDecodeError::Malformed,
                QLatin1String(WordsOf<M>()[WordIndex]) + QStringLiteral(": ") + reader.Error()};
    return {PeerMessage(std::move(message)), PeerDecodeError::None, {}};
}

struct DecodeRow {
    const char* Word;
    size_t WordIndex;
    PeerDecoded (*Read)(const TPeerTextCommand& Command, size_t WordIndex);
};

template <class M>
void AddRows(std::vector<DecodeRow>& Rows) {
    if constexpr (!JsonKind<M>) {
        const auto words = WordsOf<M>();
        for (size_t index = 0; index < words.size(); ++index)
            Rows.push_back({words[index], index, &ReadAs<M>});
    }
}

// One row per word of every kind of PeerMessage.
const std::vector<DecodeRow>& Rows() {
    static const std::vector<DecodeRow> rows = []<size_t... I>(std::index_sequence<I...>) {
        std::vector<DecodeRow> all;
        (AddRows<std::variant_alternative_t<I, PeerMessage>>(all), ...);
        return all;
    }(std::make_index_sequence<std::variant_size_v<PeerMessage>>{});
    return rows;
}

// The text of a kind: its word, then each field followed by a bar.
QString EncodeText(const char* word, const std::optional<WrittenFields>& fields) {
    if (!fields) {
        GF_WriteLog(QStringLiteral("[EncodePeerMessage] %1 not written, a list item holds a \"<\"").arg(QLatin1String(word)),
                    true);
        return {};
    }
    QString text = kBar + QLatin1String(word) + kBar;
    for (qsizetype index = 0; index < fields->Fields.size(); ++index) {
        const QString& field = fields->Fields[index];
        // Named by its place, never by its text: a field may be a password or a token.
        if (field.contains(kBar)) {
            GF_WriteLog(QStringLiteral("[EncodePeerMessage] %1 not written, its field %2 holds a bar")
                            .arg(QLatin1String(word))
                            .arg(index + 1),
                        true);
            return {};
        }
        text += field + kBar;
    }
    if (fields->OpenEnd && !fields->Fields.isEmpty())
        text.chop(1);
    return text;
}

const TPeerTextVocabularyEntry* EntryOf(const PeerMessage& Message) {
    return FindPeerTextWord(QLatin1String(PeerMessageWord(Message)));
}

}  // namespace

QString EncodePeerMessage(const PeerMessage& Message) {
    return std::visit(
        [](const auto& message) {
            using M = std::decay_t<decltype(message)>;
            if constexpr (JsonKind<M>)
                return EncodeJson(message);
            else
                return EncodeText(WordsOf<M>()[WordIndexOf(message)], Form<M>::Write(message));
        },
        Message);
}

PeerDecoded DecodePeerText(const QString& Text) {
    if (LooksLikeJsonObject(Text))
        return DecodePeerJson(Text);
    const std::optional<TPeerTextCommand> command = CutPeerText(Text);
    if (!command)
        return {std::nullopt, PeerDecodeError::NoCommand, {}};
    const QString word = command->Word();
    for (const DecodeRow& row : Rows())
        if (word == QLatin1String(row.Word))
            return row.Read(*command, row.WordIndex);
    return {std::nullopt, PeerDecodeError::NotInCodec, {}};
}


const char* PeerMessageWord(const PeerMessage& Message) {
    return std::visit(
        [](const auto& message) {
            using M = std::decay_t<decltype(message)>;
            return WordsOf<M>()[WordIndexOf(message)];
        },
        Message);
}

PeerAction PeerMessageAction(const PeerMessage& Message) {
    if (const std::optional<PeerAction> own = std::visit(
            [](const auto& message) -> std::optional<PeerAction> {
                using M = std::decay_t<decltype(message)>;
                if constexpr (JsonKind<M>)
                    return M::Action;
                else
                    return std::nullopt;
            },
            Message))
        return *own;
    // A kind whose word the vocabulary lacks (the codec's tests rule it out) is refused from
    // everyone by the gate.
    const TPeerTextVocabularyEntry* entry = EntryOf(Message);
    return entry ? PeerTextWordAction(*entry) : PeerAction(0xFF);
}

bool PeerMessageRaisesContact(const PeerMessage& Message) {
    if (PeerMessageIsJson(Message))
        return false;  // the JSON commands never told the program of the peer's contact
    const TPeerTextVocabularyEntry* entry = EntryOf(Message);
    return entry == nullptr || entry->Contact;
}

bool PeerMessageIsJson(const PeerMessage& Message) {
    return std::visit([](const auto& message) { return JsonKind<std::decay_t<decltype(message)>>; }, Message);
}

QString PeerTextForLog(const QString& Text) {
    // Longer than any word of the vocabulary: a peer's junk word is cut to it, not repeated whole.
    constexpr qsizetype kLoggedWordLimit = 32;
    const QString length = QStringLiteral(" of %1 characters").arg(Text.size());
    if (LooksLikeJsonObject(Text))
        return QStringLiteral("a JSON object") + length;
    if (!Text.startsWith(kBar))
        return QStringLiteral("no command") + length;
    const QStringView head = QStringView(Text).left(kLoggedWordLimit + 1);
    const qsizetype end = head.indexOf(kBar, 1);
    const QStringView word = head.mid(1, end < 0 ? head.size() - 1 : end - 1);
    return kBar + OutsideTextForLog(word, kLoggedWordLimit) + kBar + length;
}

QString PeerTextForLog(const QString& Text, const PeerDecoded& Decoded) {
    if (Decoded.ok() && PeerMessageIsJson(*Decoded.Message))
        return QStringLiteral("{\"Command\":\"%1\"}").arg(QLatin1String(PeerMessageWord(*Decoded.Message))) +
               QStringLiteral(" of %1 characters").arg(Text.size());
    return PeerTextForLog(Text);
}
