#pragma once
// The two ways the program writes a frame for the signalling service. The service reads keys in
// the order written, so both take an `ordered_json`; they differ only in how a text is escaped.
// Neither ever leaves a raw line break in a frame. Pure functions; any thread.

#include <QString>
#include <nlohmann/json.hpp>
#include <string_view>

// Raw UTF-8, "/" left as it is; control characters as JSON escapes ("\n", "\u0001").
QString PlainFrameText(const nlohmann::ordered_json& frame);
// Pure ASCII: every character below 32 or above 127 as "\u" and four lower-case hexadecimal
// digits of its UTF-16 unit (a character beyond the Basic Multilingual Plane as two), so a line
// break is "\u000a", never "\n"; '"' and '\' as "\"" and "\\".
QString AsciiFrameText(const nlohmann::ordered_json& frame);

// A frame's UTF-8 text (a whole frame, a key or a value) as the program's text. A leading U+FEFF
// is a character of the text and stays one (the plain UTF-8 decoding would take it for a
// byte-order mark and drop it); invalid sequences become U+FFFD.
QString FrameUtf8Text(std::string_view utf8);

// The "control" value of the frames that carry the access password: SHA-256 of the password's
// UTF-8 followed by the shared salt, 64 lower-case hexadecimal digits.
QString LoginControlValue(const QString& password);
