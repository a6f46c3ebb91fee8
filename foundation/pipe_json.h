#pragma once
// The JSON conventions every pipe message follows: one object per line, keys in the order the
// message lists them ("command" first), every value a JSON string unless the message says
// otherwise, "/" never escaped. The reader takes what a pipe peer sent: it looks values up by path
// ("$.msgtopeer.chatRoomInfo.type", "$.files[2].filename") and reads them as text whatever their
// JSON type, so a peer that writes "found":1 is still understood.

#include "platform/pipe_types.h"

#include <QString>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace PipeJson {

using Object = nlohmann::ordered_json;

// {"command": verb}: the start of every pipe command.
Object command(const QString& verb);
// Sets key to value as a JSON string (appended when new, so keys keep the order they are set in).
void setText(Object& object, std::string_view key, const QString& value);
// A number as its decimal text, a flag as "1" or "0": how every pipe message writes them.
void setNumber(Object& object, std::string_view key, qint64 value);
void setFlag(Object& object, std::string_view key, bool value);
// The compact text of one message line. Invalid UTF-8 in a value is replaced, never thrown on;
// control characters are escaped, so the text never holds a line end. Empty only when the
// object could not be written at all.
QString write(const Object& object);

// What a peer's text may cost before it is read: a longer text (the pipes' line cap), deeper
// nesting or more structural tokens is refused unread, so no line can make the parser eat the
// stack or the memory.
inline constexpr std::size_t kMaxTextBytes = kPipeMaxLineBytes;
inline constexpr int kMaxDepth = 64;
inline constexpr std::size_t kMaxTokens = std::size_t(1) << 20;

}  // namespace PipeJson

// One received pipe message. Anything but a well-formed JSON object within the limits above
// leaves the reader empty (isObject() false); nothing here throws.
class PipeJsonReader {
public:
    explicit PipeJsonReader(const QString& text);

    bool isObject() const { return FObject.is_object(); }
    // The node at a path, null when any step is missing. "$" is the whole object.
    const PipeJson::Object* find(std::string_view path) const;
    // The value at a path as text: a string as it is (escapes decoded), a number in decimal,
    // true/false/null and nested values as their JSON text. Nothing when the key is missing.
    std::optional<QString> text(std::string_view path) const;
    // text(path), or an empty text when the key is missing.
    QString textOr(std::string_view path) const { return text(path).value_or(QString()); }
    bool has(std::string_view path) const { return find(path) != nullptr; }
    // Elements of an array or members of an object at the path; 0 for anything else.
    std::size_t childCount(std::string_view path) const;

    // The text form above, for a node found elsewhere.
    static QString valueText(const PipeJson::Object& value);

private:
    PipeJson::Object FObject;
};
