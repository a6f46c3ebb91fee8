#include "tools/localservice/bounded_json.h"

#include "foundation/outside_json_reader.h"

std::optional<ordered_json> ParseClientObject(const QByteArray& utf8, int maxDepth) {
    OutsideJsonLimits limits;
    limits.maxDepth = maxDepth;
    OutsideJsonRead read = ReadOutsideJson(std::string_view(utf8.constData(), std::size_t(utf8.size())), limits);
    if (!read.value || !read.value->is_object())
        return std::nullopt;
    return std::move(*read.value);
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
