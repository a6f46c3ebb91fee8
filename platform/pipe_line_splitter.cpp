#include "platform/pipe_line_splitter.h"

namespace {

// Bytes at the end of `text` that begin a UTF-8 sequence without finishing it (0 to 3). Bytes
// that can never become valid UTF-8 are not held: they would only wait forever.
std::size_t unfinishedUtf8Tail(std::string_view text) {
    for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xC0) == 0x80)
            continue;  // a continuation byte: look further back for the lead byte
        std::size_t length = 0;
        if (byte >= 0xC2 && byte <= 0xDF)
            length = 2;
        else if (byte >= 0xE0 && byte <= 0xEF)
            length = 3;
        else if (byte >= 0xF0 && byte <= 0xF4)
            length = 4;
        return length > back ? back : 0;
    }
    return 0;
}

QString decoded(std::string_view bytes) { return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())); }

}  // namespace

bool PipeLineSplitter::feed(std::string_view bytes, const Deliver& deliver) {
    std::string joined;
    std::string_view data = bytes;
    if (!FHeld.empty()) {
        joined = std::move(FHeld);
        FHeld.clear();
        joined.append(bytes);
        data = joined;
    }
    std::size_t start = 0;
    for (std::size_t end = data.find('\n'); end != std::string_view::npos; end = data.find('\n', start)) {
        std::string_view line = data.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (FLineBytes + line.size() > FMaxLineBytes)
            return false;
        FLineBytes = 0;
        deliver(decoded(line), true);
        start = end + 1;
    }
    const std::string_view tail = data.substr(start);
    const std::size_t held = !tail.empty() && tail.back() == '\r' ? 1 : unfinishedUtf8Tail(tail);
    const std::string_view piece = tail.substr(0, tail.size() - held);
    if (FLineBytes + piece.size() > FMaxLineBytes)
        return false;
    if (!piece.empty()) {
        FLineBytes += piece.size();
        deliver(decoded(piece), false);
    }
    FHeld.assign(tail.substr(piece.size()));
    return true;
}

void PipeLineSplitter::finish(const Deliver& deliver) {
    FLineBytes = 0;
    if (FHeld.empty())
        return;
    const std::string held = std::move(FHeld);
    FHeld.clear();
    deliver(decoded(held), false);
}
