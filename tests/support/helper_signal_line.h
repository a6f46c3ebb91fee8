#pragma once
// The signalling lines a two-process helper writes (peer_helper_loop.h), read back:
// "sdp <type> <base64 text>" and "cand <label> <base64 mid> <base64 line>", the texts decoded.
// Whoever carries them on gives them to its own client or to the signalling service.

#include <QByteArray>
#include <optional>
#include <sstream>
#include <string>

struct HelperSignal {
    bool description = false;  // else a candidate
    std::string type;          // the description's type
    QByteArray sdp;
    std::string label;  // the candidate's media line index, as written
    QByteArray mid;
    QByteArray candidate;
};

// Nothing for any other line.
inline std::optional<HelperSignal> ReadHelperSignal(const std::string& line) {
    const auto decoded = [](const std::string& text) { return QByteArray::fromBase64(QByteArray::fromStdString(text)); };
    std::istringstream words(line);
    std::string kind, first, second, third;
    words >> kind >> first >> second >> third;
    if (kind == "sdp")
        return HelperSignal{.description = true, .type = first, .sdp = decoded(second)};
    if (kind == "cand")
        return HelperSignal{.label = first, .mid = decoded(second), .candidate = decoded(third)};
    return std::nullopt;
}
