#include "platform/loggable_text.h"

#include <algorithm>

namespace {

bool IsHidden(char32_t code) {
    switch (QChar::category(code)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

QString Escaped(char16_t unit) {
    return unit < 0x100 ? QStringLiteral("\\x%1").arg(uint(unit), 2, 16, QLatin1Char('0'))
                        : QStringLiteral("\\u%1").arg(uint(unit), 4, 16, QLatin1Char('0'));
}

}  // namespace

QString LoggableText(QStringView text, qsizetype maxChars) {
    QString out;
    out.reserve(std::min(text.size(), maxChars) + 16);
    qsizetype at = 0;
    while (at < text.size()) {
        const QChar unit = text[at];
        const bool pair = unit.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate();
        const qsizetype width = pair ? 2 : 1;
        const char32_t code = pair ? QChar::surrogateToUcs4(unit, text[at + 1]) : unit.unicode();
        // An unpaired surrogate is its own category; a pair is judged by the character it makes.
        QString piece;
        if (!IsHidden(code))
            piece = text.mid(at, width).toString();
        else if (pair)
            piece = Escaped(unit.unicode()) + Escaped(text[at + 1].unicode());
        else
            piece = Escaped(unit.unicode());
        if (out.size() + piece.size() > maxChars)
            break;
        out += piece;
        at += width;
    }
    if (at < text.size())
        out += QStringLiteral("\u2026[+%1]").arg(text.size() - at);
    return out;
}
