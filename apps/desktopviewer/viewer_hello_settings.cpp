#include "apps/desktopviewer/viewer_hello_settings.h"

#include "foundation/pipe_json.h"
#include "foundation/xor_hex_scrambler.h"

#include <algorithm>

namespace {

// A thumbnail side the main program could mean: a few thousand pixels at most, so that a
// hostile greeting cannot make the end report ask for gigabytes.
constexpr int kMaxThumbnailSide = 4096;

int thumbnailSide(const PipeJsonReader& message, const char* path) {
    const int side = message.textOr(path).toInt();
    return side > 0 && side <= kMaxThumbnailSide ? side : 0;
}

// Longer than any host's ID or device name the main program writes: a text beyond it is no such
// name.
constexpr qsizetype kMaxNameLength = 64;

// A name the greeting gives as a string of at most kMaxNameLength characters each of which `fits`;
// anything else reads empty.
QString name(const PipeJsonReader& message, const char* path, bool (*fits)(QChar)) {
    const PipeJson::Object* node = message.find(path);
    if (!node || !node->is_string())
        return {};
    const QString text = message.textOr(path);
    return text.size() <= kMaxNameLength && std::all_of(text.begin(), text.end(), fits) ? text : QString();
}

// The host's ID names the viewer's window, its chat room and its requests: letters and digits only.
bool idCharacter(QChar c) { return c.unicode() < 128 && c.isLetterOrNumber(); }
bool deviceCharacter(QChar c) { return c.isPrint(); }

CT_IceServer readServer(const PipeJsonReader& message, std::size_t index) {
    const std::string at = "$.servers[" + std::to_string(index) + "].";
    const auto text = [&](const char* key) { return message.textOr(at + key); };
    CT_IceServer server;
    server.id = text("id");
    server.URL = text("URL");
    server.port = std::max(0, text("port").toInt());
    server.TType = text("Type");
    server.Trasport = text("Trasport");
    // Sent scrambled only when the server has a user name; an empty text stays empty.
    server.username = text("username").isEmpty() ? QString() : DecryptXorHex(text("username"));
    server.password = text("password").isEmpty() ? QString() : DecryptXorHex(text("password"));
    return server;
}

}  // namespace

namespace ViewerHelloSettingsReader {

std::optional<ViewerHelloSettings> read(const PipeJsonReader& message) {
    if (message.textOr("$.command") != QLatin1String("HELLO"))
        return std::nullopt;
    ViewerHelloSettings settings;
    settings.hostId = name(message, "$.idhost", idCharacter);
    settings.device = name(message, "$.device", deviceCharacter);
    settings.thumbnailWidth = thumbnailSide(message, "$.THUMBNAIL_WIDTH");
    settings.thumbnailHeight = thumbnailSide(message, "$.THUMBNAIL_HEIGHT");
    // The greeting names Poor to Highest; it leaves the others empty, and empty means medium.
    settings.videoQuality = VideoQualityFromName(message.textOr("$.Videoquality")).value_or(VQ_Medium);
    if (settings.videoQuality == VQ_NONE || settings.videoQuality == VQ_Ultra)
        settings.videoQuality = VQ_Medium;
    settings.language = message.textOr("$.language");
    settings.recordingPath = message.textOr("$.RecordingPath");
    settings.autoRecordingSession = message.textOr("$.autoRecordingSession") == QLatin1String("1");
    settings.fitToWindowAtConnection = message.textOr("$.fitToWindowAtConnection") == QLatin1String("1");
    settings.hostLastDirectory = message.textOr("$.HostLastDirectory");
    if (const PipeJson::Object* servers = message.find("$.servers"); servers && servers->is_array())
        for (std::size_t i = 0; i < servers->size(); ++i)
            settings.servers.append(readServer(message, i));
    return settings;
}

}  // namespace ViewerHelloSettingsReader
