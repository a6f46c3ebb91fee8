#include "transport/protocol/peer_text_command.h"

#include <limits>
#include <stdexcept>

QString TPeerTextCommand::Field(int Index) const {
    return Index >= 0 && Index < Fields.size() ? Fields[Index] : QString();
}

std::optional<TPeerTextCommand> CutPeerText(const QString& Data) {
    if (!Data.startsWith(QLatin1Char('|')))
        return std::nullopt;
    TPeerTextCommand command;
    qsizetype start = 0;
    while (command.Fields.size() < kPeerTextFieldLimit) {
        const qsizetype bar = Data.indexOf(QLatin1Char('|'), start);
        if (bar < 0) {
            // The last field ends with the text ("|Exec|CInvCon|" + token); a closing bar leaves
            // no field after it.
            if (start < Data.size())
                command.Fields.append(Data.mid(start));
            break;
        }
        command.Fields.append(Data.mid(start, bar - start));
        start = bar + 1;
    }
    return command;
}

namespace {

std::optional<int32_t> ReadNumber(const QString& Field) {
    if (Field.isEmpty() || Field.size() > 11)
        return std::nullopt;
    qsizetype at = 0;
    const bool negative = Field[0] == QLatin1Char('-');
    if (negative || Field[0] == QLatin1Char('+'))
        at = 1;
    if (at == Field.size())
        return std::nullopt;
    int64_t value = 0;
    for (; at < Field.size(); ++at) {
        const char16_t c = Field[at].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return int32_t(value);
}

}  // namespace

int32_t PeerTextNumber(const QString& Field, int32_t Default) {
    return ReadNumber(Field).value_or(Default);
}

int32_t PeerTextNumberOrThrow(const QString& Field) {
    if (const std::optional<int32_t> value = ReadNumber(Field))
        return *value;
    throw std::invalid_argument("'" + Field.left(40).toStdString() + "' is not a valid integer value");
}

QStringList PeerTextListItems(const QString& List, int Limit) {
    QStringList items;
    qsizetype start = 0;
    while (items.size() < Limit && start <= List.size()) {
        qsizetype end = List.indexOf(QLatin1Char('<'), start);
        if (end < 0)
            end = List.size();
        if (end > start)
            items.append(List.mid(start, end - start));
        start = end + 1;
    }
    return items;
}
