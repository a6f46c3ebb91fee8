#include "foundation/outside_json_reader.h"

#include <vector>

namespace {

// One pass over the text, outside strings: how deep containers nest, how many values there are
// and how many members each object has. On valid JSON the figures are exact; on any other text
// the parser stops at the first fault, before it could nest deeper than this pass saw.
class ShapeScan {
public:
    explicit ShapeScan(const OutsideJsonLimits& limits) : FLimits(limits) {}

    // Empty while the text so far keeps within the limits; otherwise why it does not.
    QString take(char c) {
        if (FInString) {
            FInString = FEscaped || c != '"';
            FEscaped = !FEscaped && c == '\\';
            return {};
        }
        switch (c) {
        case '"':
            FInString = true;
            return {};
        case '{':
        case '[':
            return open(c == '{');
        case '}':
        case ']':
            close();
            return {};
        case ',':
            return separate();
        default:
            return {};
        }
    }

private:
    struct Container {
        bool object = false;
        std::size_t elements = 1;  // an empty container counts as one value too
    };

    QString open(bool object) {
        if (int(FOpen.size()) >= FLimits.maxDepth)
            return QStringLiteral("nested deeper than %1").arg(FLimits.maxDepth);
        FOpen.push_back({object});
        return countValue();
    }
    void close() {
        if (!FOpen.empty())
            FOpen.pop_back();
    }
    QString separate() {
        if (!FOpen.empty() && ++FOpen.back().elements > FLimits.maxMembersPerObject && FOpen.back().object)
            return QStringLiteral("an object with more than %1 members").arg(FLimits.maxMembersPerObject);
        return countValue();
    }
    QString countValue() {
        if (++FValues > FLimits.maxValues)
            return QStringLiteral("more than %1 values").arg(FLimits.maxValues);
        return {};
    }

    const OutsideJsonLimits& FLimits;
    std::vector<Container> FOpen;  // outermost first; never more than maxDepth
    std::size_t FValues = 0;
    bool FInString = false;
    bool FEscaped = false;
};

QString LimitBrokenBy(std::string_view text, const OutsideJsonLimits& limits) {
    if (text.size() > limits.maxBytes)
        return QStringLiteral("longer than %1 bytes").arg(limits.maxBytes);
    ShapeScan scan(limits);
    for (const char c : text)
        if (QString refusal = scan.take(c); !refusal.isEmpty())
            return refusal;
    return {};
}

struct ShownPrefix {
    QString text;
    bool cut = false;
};

// The first `maxChars` characters (never half of a surrogate pair), control characters as blanks.
ShownPrefix ShownPrefixOf(QStringView text, qsizetype maxChars) {
    qsizetype kept = std::min(text.size(), std::max<qsizetype>(maxChars, 0));
    if (kept > 0 && kept < text.size() && QChar::isHighSurrogate(text[kept - 1].unicode()))
        --kept;
    ShownPrefix prefix{text.left(kept).toString(), kept < text.size()};
    for (QChar& c : prefix.text)
        if (c.unicode() < u' ' || c.unicode() == 0x7F)
            c = u' ';
    return prefix;
}

}  // namespace

OutsideJsonRead ReadOutsideJson(std::string_view text, const OutsideJsonLimits& limits) {
    OutsideJsonRead result;
    result.refusal = LimitBrokenBy(text, limits);
    if (!result.refusal.isEmpty())
        return result;
    try {
        nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(text, nullptr, false);
        if (!parsed.is_discarded())
            result.value = std::move(parsed);
    } catch (const std::exception& error) {
        // Only allocation can throw here (parse errors are reported as a discarded value).
        result.refusal = QStringLiteral("EX %1").arg(QString::fromUtf8(error.what()));
    }
    return result;
}

QString OutsideTextForLog(QStringView text, qsizetype maxChars) {
    const ShownPrefix prefix = ShownPrefixOf(text, maxChars);
    return prefix.cut ? prefix.text + QStringLiteral("... (%1 characters)").arg(text.size()) : prefix.text;
}

QString OutsideTextForLog(std::string_view utf8, qsizetype maxChars) {
    // A character takes at most four bytes: decode no more than the part that can be shown.
    const std::size_t decoded = std::min(utf8.size(), std::size_t(std::max<qsizetype>(maxChars, 0)) * 4);
    const QString head = QString::fromUtf8(utf8.data(), qsizetype(decoded));
    const ShownPrefix prefix = ShownPrefixOf(head, maxChars);
    const bool cut = prefix.cut || decoded < utf8.size();
    return cut ? prefix.text + QStringLiteral("... (%1 bytes)").arg(utf8.size()) : prefix.text;
}
