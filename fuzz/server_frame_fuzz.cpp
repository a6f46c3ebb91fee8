// One text from the signalling service through the frame readers of the dispatcher: a text is
// either refused or read into a frame whose answers hold no more entries than its arrays have
// elements. The frame, written again by the ASCII writer, is pure ASCII and reads back as the
// same value. The trace's masking takes any text, and a frame it masks keeps no code of its own in
// clear. Nothing may crash, recurse without bound or throw.

#include "server/server_frame_reader.h"
#include "server/signalling_frame_writers.h"
#include "server/signalling_traffic_log.h"

#include <cstdint>
#include <cstdlib>

namespace {

std::size_t ArraySize(const ServerFrame& frame, const char* key) {
    const auto found = frame.object.find(key);
    return found != frame.object.end() && found->is_array() ? found->size() : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString masked = MaskedSignallingText(text);
    const std::optional<ServerFrame> frame = ReadServerFrame(text);
    if (!frame)
        return 0;
    if (const std::optional<ServerFrame> shown = ReadServerFrame(masked)) {
        const auto code = shown->object.find("code");
        if (code != shown->object.end() && code->is_string() && !code->get_ref<const std::string&>().empty() &&
            code->get_ref<const std::string&>() != "***")
            std::abort();
    }
    const SignallingLoginAnswer answer = ReadSignallingLoginAnswer(*frame);
    if (std::size_t(answer.iceServers.size()) > ArraySize(*frame, "iceservers") ||
        std::size_t(answer.addressBooks.size()) > ArraySize(*frame, "addressbooks") ||
        (answer.latestVersion && ArraySize(*frame, "info_version") == 0))
        std::abort();
    ReadOperatorAnswer(*frame);

    const QString written = AsciiFrameText(frame->object);
    for (const QChar character : written)
        if (character.unicode() > 127 || character.unicode() < 32)
            std::abort();
    const std::optional<ServerFrame> again = ReadServerFrame(written);
    if (!again || again->object != frame->object)
        std::abort();
    return 0;
}
