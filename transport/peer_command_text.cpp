#include "transport/peer_command_text.h"

#include "foundation/outside_json_reader.h"
#include "foundation/program_log.h"
#include "transport/peer_command_layout.h"

#include <QStringList>

using namespace peer_command_layout;

namespace {

constexpr QChar kBar = u'|';

PeerCommandReadResult Rejected(const char* verb, const QString& reason, const QString& text) {
    GF_WriteLog(QStringLiteral("[PeerCommandFromText] %1 dropped, %2: %3")
                    .arg(QLatin1String(verb), reason, OutsideTextForLog(text)),
                true);
    return {PeerCommandReadStatus::Rejected, false, {}};
}

qsizetype PositionOf(const CommandLayout& layout, Member member) {
    for (size_t i = 0; i < layout.text.size(); ++i)
        if (layout.text[i].member == member)
            return static_cast<qsizetype>(i);
    return -1;
}

// Two writers put the file name and the identifier of "SendMeFile" in opposite orders; the
// identifier is the field shaped like one. Returns false when neither field is.
bool PutIdentifierInPlace(const CommandLayout& layout, QStringList& fields) {
    const qsizetype idAt = PositionOf(layout, Member::FileId);
    const qsizetype nameAt = PositionOf(layout, Member::Fname);
    if (idAt >= fields.size() || nameAt >= fields.size())
        return true;  // reported as a missing field
    if (LooksLikeFileId(fields[idAt]))
        return true;
    if (!LooksLikeFileId(fields[nameAt]))
        return false;
    fields.swapItemsAt(idAt, nameAt);
    return true;
}

// The text split at its bars into at most `maxItems` items, the last holding the rest: a text of
// millions of bars from a peer costs no more than the fields its command has.
QStringList SplitAtBars(const QString& text, qsizetype maxItems) {
    QStringList items;
    qsizetype from = 0;
    for (qsizetype bar = text.indexOf(kBar); bar >= 0 && items.size() + 1 < maxItems; bar = text.indexOf(kBar, from)) {
        items.append(text.mid(from, bar - from));
        from = bar + 1;
    }
    items.append(text.mid(from));
    return items;
}

}  // namespace

QString PeerCommandToText(const PeerCommand& command) {
    const CommandLayout& layout = LayoutOf(command.Command);
    QString text = kBar + QLatin1String(layout.verb) + kBar;
    for (const FieldRule& rule : layout.text) {
        const QString value = WriteValue(command, rule, false);
        if (rule.omittedWhenEmpty && value.isEmpty() && &rule == &layout.text.back())
            break;
        if (value.contains(kBar)) {
            GF_WriteLog(QStringLiteral("[PeerCommandToText] %1 not written, %2 holds a bar: %3")
                            .arg(QLatin1String(layout.verb), QLatin1String(KeyOf(rule.member)), value),
                        true);
            return {};
        }
        text += value + kBar;
    }
    return text;
}

PeerCommandReadResult PeerCommandFromText(const QString& text) {
    if (!text.startsWith(kBar))
        return {};
    const qsizetype verbEnd = text.indexOf(kBar, 1);
    const CommandLayout* layout = LayoutOfVerb(text.mid(1, verbEnd < 0 ? -1 : verbEnd - 1));
    if (!layout)
        return {};
    // Item 0 is the empty text before the first bar, then the verb, the fields, and what follows.
    const QStringList items = SplitAtBars(text, qsizetype(layout->text.size()) + 3);
    // Every field, the last included, is followed by a bar: text after the last bar is a field
    // cut short in transit.
    if (items.size() < 3 || !text.endsWith(kBar))
        return Rejected(layout->verb, QStringLiteral("the text is cut short"), text);
    QStringList fields = items.mid(2, items.size() - 3);
    if (layout->identifierByShape && !PutIdentifierInPlace(*layout, fields))
        return Rejected(layout->verb, QStringLiteral("no field is a file identifier"), text);

    PeerCommandReadResult result{PeerCommandReadStatus::Read, false, {}};
    result.command.Command = layout->type;
    for (size_t i = 0; i < layout->text.size(); ++i) {
        const auto at = static_cast<qsizetype>(i);
        const std::optional<QString> raw = at < fields.size() ? std::optional(fields[at]) : std::nullopt;
        const QString error = ReadValue(result.command, layout->text[i], raw, false);
        if (!error.isEmpty())
            return Rejected(layout->verb, error, text);
    }
    return result;
}
