#pragma once
// JSON that comes from outside the process - a peer, a pipe, a web server - read under limits
// that are checked on the raw text before a single value is built. The limits matter because of
// how the tree behaves, not only how large it is: an `ordered_json` copies and destroys nested
// values recursively (deep nesting overflows the stack of whichever thread holds it), and it
// finds an object's member by walking its members (many members make a parse quadratic).
// Pure functions; any thread.

#include <QString>
#include <QStringView>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

struct OutsideJsonLimits {
    std::size_t maxBytes = 16 * 1024 * 1024;  // the whole text, in bytes
    int maxDepth = 64;                        // objects and arrays inside each other
    std::size_t maxValues = 1 << 20;          // members and elements, all containers together
    std::size_t maxMembersPerObject = 1024;   // members of any one object
};

struct OutsideJsonRead {
    std::optional<nlohmann::ordered_json> value;  // the text as one JSON value
    QString refusal;  // why a text was refused for a limit; empty when read or merely not JSON
};

// The text (UTF-8) as one JSON value, surrounding blanks allowed. Nothing when it is not JSON or
// breaks a limit; only the second says so in `refusal`, since much outside text is not meant as
// JSON at all. Never throws.
OutsideJsonRead ReadOutsideJson(std::string_view text, const OutsideJsonLimits& limits = {});

// At most `maxChars` characters of an outside text for a log line: line breaks and other control
// characters become blanks (a peer cannot start a log line of its own), and a text that was cut
// says how long it was.
QString OutsideTextForLog(QStringView text, qsizetype maxChars = 200);
QString OutsideTextForLog(std::string_view utf8, qsizetype maxChars = 200);
