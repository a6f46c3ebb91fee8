#include "foundation/pipe_json.h"

#include "foundation/outside_json_reader.h"

#include <charconv>
#include <string>

namespace {

std::string utf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

QString fromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// "$.a.b[2].c" → steps "a", "b", index 2, "c". False for a malformed path.
template <class Step>
bool walkPath(std::string_view path, Step&& step) {
    if (path.empty() || path.front() != '$')
        return false;
    path.remove_prefix(1);
    while (!path.empty()) {
        if (path.front() == '.') {
            path.remove_prefix(1);
            const std::size_t end = std::min(path.find('.'), path.find('['));
            const std::string_view key = path.substr(0, end);
            if (key.empty() || !step(key, std::size_t(0), false))
                return false;
            path.remove_prefix(key.size());
        } else if (path.front() == '[') {
            const std::size_t close = path.find(']');
            std::size_t index = 0;
            if (close == std::string_view::npos)
                return false;
            const auto parsed = std::from_chars(path.data() + 1, path.data() + close, index);
            if (parsed.ec != std::errc() || parsed.ptr != path.data() + close || !step(std::string_view(), index, true))
                return false;
            path.remove_prefix(close + 1);
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

namespace PipeJson {

Object command(const QString& verb) {
    Object object = Object::object();
    setText(object, "command", verb);
    return object;
}

void setText(Object& object, std::string_view key, const QString& value) { object[std::string(key)] = utf8(value); }

void setNumber(Object& object, std::string_view key, qint64 value) { object[std::string(key)] = std::to_string(value); }

void setFlag(Object& object, std::string_view key, bool value) { object[std::string(key)] = value ? "1" : "0"; }

QString write(const Object& object) {
    try {
        return fromUtf8(object.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace));
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace PipeJson

PipeJsonReader::PipeJsonReader(const QString& text) {
    static const OutsideJsonLimits limits{.maxBytes = PipeJson::kMaxTextBytes,
                                          .maxDepth = PipeJson::kMaxDepth,
                                          .maxValues = PipeJson::kMaxTokens,
                                          .maxMembersPerObject = PipeJson::kMaxTokens};
    OutsideJsonRead read = ReadOutsideJson(utf8(text), limits);
    if (read.value && read.value->is_object())
        FObject = std::move(*read.value);
}

const PipeJson::Object* PipeJsonReader::find(std::string_view path) const {
    if (!isObject())
        return nullptr;
    const PipeJson::Object* node = &FObject;
    const bool found = walkPath(path, [&node](std::string_view key, std::size_t index, bool isIndex) {
        if (isIndex) {
            if (!node->is_array() || index >= node->size())
                return false;
            node = &(*node)[index];
            return true;
        }
        if (!node->is_object())
            return false;
        const auto member = node->find(std::string(key));
        if (member == node->end())
            return false;
        node = &*member;
        return true;
    });
    return found ? node : nullptr;
}

std::optional<QString> PipeJsonReader::text(std::string_view path) const {
    const PipeJson::Object* node = find(path);
    if (!node)
        return std::nullopt;
    return valueText(*node);
}

std::size_t PipeJsonReader::childCount(std::string_view path) const {
    const PipeJson::Object* node = find(path);
    return node && node->is_structured() ? node->size() : 0;
}

QString PipeJsonReader::valueText(const PipeJson::Object& value) {
    if (value.is_string())
        return fromUtf8(value.get_ref<const std::string&>());
    return PipeJson::write(value);
}
