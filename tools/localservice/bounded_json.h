#pragma once
// Reading JSON objects that come from clients: frames and request bodies. Nesting is bounded
// before the parser sees the text, so no client can make it recurse without limit; members are
// read as the wire defines them, strings only, and a member of another type is an error, not an
// empty text.

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

using ordered_json = nlohmann::ordered_json;

// The object the text holds; nothing when it is not JSON, not an object or nested deeper than
// `maxDepth` (an object of strings has depth 1).
std::optional<ordered_json> ParseClientObject(const QByteArray& utf8, int maxDepth = 8);

// The string member `key` of `object`. Absent: `fallback`; present with another type: nothing.
std::optional<QString> StringMember(const ordered_json& object, const char* key,
                                    std::optional<QString> fallback = QString());

// The JSON text of `value` as a QString (UTF-8 decoded).
QString JsonText(const ordered_json& value);

// The elements of the array `key` of a fixture object, each made by `read` (which gives an
// optional); nothing when the text is not such an object or an element does not read.
template <typename Element, typename Read>
std::optional<std::vector<Element>> ParseFixtureList(const QByteArray& utf8, int maxDepth, const char* key, Read read) {
    const std::optional<ordered_json> root = ParseClientObject(utf8, maxDepth);
    if (!root)
        return std::nullopt;
    const auto list = root->find(key);
    if (list == root->end() || !list->is_array())
        return std::nullopt;
    std::vector<Element> elements;
    for (const ordered_json& member : *list) {
        std::optional<Element> element = read(member);
        if (!element)
            return std::nullopt;
        elements.push_back(std::move(*element));
    }
    return elements;
}
