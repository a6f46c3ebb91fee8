// What a pipe client makes the service write into its log, whatever it sends: every reason the
// service gives for skipping or refusing a piece of the stream is one line of visible characters
// within a bounded length, so no client can forge, hide or flood lines of root's log. The same
// holds for any text through LoggableText, and a service.ini text of any bytes reads or does not.

#include "apps/zandrex_remote_service/configured_display.h"
#include "apps/zandrex_remote_service/json_object_stream.h"
#include "apps/zandrex_remote_service/service_command.h"
#include "platform/loggable_text.h"

#include <cstdint>
#include <cstdlib>

namespace {

// The longest reason the service writes: its own words around one capped piece of outside text.
constexpr qsizetype kMaxReasonChars = kLoggableTextChars + 200;

void RequireOneVisibleLine(const QString& text, qsizetype maxChars) {
    if (text.size() > maxChars)
        std::abort();
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar unit = text[at];
        if (unit.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
            ++at;
            continue;
        }
        switch (unit.category()) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            std::abort();
        default:
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);

    RequireOneVisibleLine(LoggableText(text), kLoggableTextChars + 16);
    if (LoggableText(text, 0).size() > 16)
        std::abort();

    JsonObjectStream stream;
    const JsonObjectStream::Read read = stream.feed(text);
    for (const QString& why : read.malformed)
        RequireOneVisibleLine(why, kMaxReasonChars);
    for (const QJsonObject& object : read.objects) {
        QString whyNot;
        if (!ReadServiceCommand(object, whyNot))
            RequireOneVisibleLine(whyNot, kMaxReasonChars);
    }

    if (const std::optional<ConfiguredDisplay> configured = ReadConfiguredDisplay(bytes); configured && configured->display.isEmpty())
        std::abort();
    return 0;
}
