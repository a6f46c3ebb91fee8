#include "server/signalling_frame_writers.h"

#include "foundation/implementer_constants.h"
#include "foundation/text_digests.h"

#include <QStringDecoder>

namespace {

using nlohmann::ordered_json;

void AppendUnitEscape(std::string& out, char16_t unit) {
    static const char kHex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kHex[(unit >> shift) & 0xF];
}

void AppendAsciiString(std::string& out, const std::string& utf8) {
    const QString text = FrameUtf8Text(utf8);
    out += '"';
    for (const QChar character : text) {
        const char16_t unit = character.unicode();
        if (unit == u'"' || unit == u'\\') {
            out += '\\';
            out += char(unit);
        } else if (unit < 32 || unit > 127) {
            AppendUnitEscape(out, unit);
        } else {
            out += char(unit);
        }
    }
    out += '"';
}

void AppendAscii(std::string& out, const ordered_json& value) {
    switch (value.type()) {
    case ordered_json::value_t::object: {
        out += '{';
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            if (!first)
                out += ',';
            first = false;
            AppendAsciiString(out, key);
            out += ':';
            AppendAscii(out, member);
        }
        out += '}';
        return;
    }
    case ordered_json::value_t::array: {
        out += '[';
        for (std::size_t index = 0; index < value.size(); ++index) {
            if (index > 0)
                out += ',';
            AppendAscii(out, value[index]);
        }
        out += ']';
        return;
    }
    case ordered_json::value_t::string:
        AppendAsciiString(out, value.get_ref<const std::string&>());
        return;
    default:
        out += value.dump();
    }
}

}  // namespace

QString PlainFrameText(const ordered_json& frame) {
    // nlohmann never escapes "/" and writes control characters as escapes, so the frame stays on
    // one line; invalid UTF-8 is replaced rather than thrown.
    return FrameUtf8Text(frame.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}

QString AsciiFrameText(const ordered_json& frame) {
    std::string out;
    AppendAscii(out, frame);
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

QString FrameUtf8Text(std::string_view utf8) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
}

QString LoginControlValue(const QString& password) {
    return GetSHA256Hex(password + QString::fromLatin1(ImplementerConstants::kSignallingControlSalt.data(), qsizetype(ImplementerConstants::kSignallingControlSalt.size())))
        .toLower();
}
