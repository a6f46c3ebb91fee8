#include "tools/localservice/bounded_json.h"

namespace {

// Deepest nesting of objects and arrays outside strings; stops counting past `limit`.
int NestingDepth(const QByteArray& text, int limit) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit)
                return deepest;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}

}  // namespace

std::optional<ordered_json> ParseClientObject(const QByteArray& utf8, int maxDepth) {
    if (NestingDepth(utf8, maxDepth) > maxDepth)
        return std::nullopt;
    ordered_json parsed = ordered_json::parse(utf8.constBegin(), utf8.constEnd(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    return parsed;
}

std::optional<QString> StringMember(const ordered_json& object, const char* key, std::optional<QString> fallback) {
    const auto member = object.find(key);
    if (member == object.end())
        return fallback;
    if (!member->is_string())
        return std::nullopt;
    return QString::fromStdString(member->get<std::string>());
}

QString JsonText(const ordered_json& value) {
    return QString::fromStdString(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}
