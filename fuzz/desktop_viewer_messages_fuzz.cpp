// One line from the main program as the desktop viewer reads it: the greeting's settings, the
// host data of "CONTOHOST", and (as a statistics report of the library) the connection's route.
// Whatever the bytes, every reader returns within its limits: thumbnail sides that fit a screen,
// a monitor count and index in range, and no reader throws.

#include "apps/desktopviewer/host_data_reply.h"
#include "apps/desktopviewer/viewer_connection_route.h"
#include "apps/desktopviewer/viewer_hello_settings.h"
#include "foundation/pipe_json.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const PipeJsonReader message(text);
    if (const auto settings = ViewerHelloSettingsReader::read(message)) {
        if (settings->thumbnailWidth < 0 || settings->thumbnailWidth > 4096 || settings->thumbnailHeight < 0 ||
            settings->thumbnailHeight > 4096)
            std::abort();
        for (const CT_IceServer& server : settings->servers)
            if (server.port < 0)
                std::abort();
    }
    if (const auto reply = ReadHostDataReply(message)) {
        if (reply->host._num_monitor < 1 || reply->host._num_monitor > 64 || reply->activeMonitor < 0 ||
            reply->activeMonitor > 63 || reply->host._pc_ram < 0)
            std::abort();
    }
    ViewerConnectionRouteOfReport(text);
    return 0;
}
