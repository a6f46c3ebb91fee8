#include "desktopcontrol/desktop_event_fields.h"

TDesktopEventFields::TDesktopEventFields(const QString& Message)
    : FPieces(Message.split(QLatin1Char('|'), Qt::KeepEmptyParts)) {}

QString TDesktopEventFields::Text(int N) const { return Has(N) ? FPieces.at(N) : QString(); }

std::optional<int32_t> TDesktopEventFields::Parse(const QString& Field) {
    bool ok = false;
    const int32_t value = Field.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

int32_t TDesktopEventFields::Number(int N, int32_t Default) const { return Parse(Text(N)).value_or(Default); }

int32_t TDesktopEventFields::Number(int N) const {
    const QString field = Text(N);
    const std::optional<int32_t> value = Parse(field);
    if (!value)
        throw TDesktopEventFieldError("'" + field.left(32).toStdString() + "' is not a valid integer value");
    return *value;
}

QChar TDesktopEventFields::FirstUnit(int N) const {
    const QString field = Text(N);
    return field.isEmpty() ? QChar(u'\0') : field.at(0);
}

QChar TDesktopEventFields::RequiredUnit(int N) const {
    const QString field = Text(N);
    if (field.isEmpty())
        throw TDesktopEventFieldError("empty character field " + std::to_string(N));
    return field.at(0);
}

std::optional<uint16_t> DesktopEventKeyCode(int32_t Code) {
    if (Code < 0)
        return std::nullopt;
    if (Code > 0xFFFF)
        throw TDesktopEventFieldError("key code " + std::to_string(Code) + " out of range");
    return uint16_t(Code);
}
