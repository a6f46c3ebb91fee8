#pragma once
// What the desktop viewer keeps of the main program's "HELLO": the host it is for and that host's
// device (a viewer started ahead of any host takes them from here; an ID of anything but letters
// and digits, or longer than any ID, reads empty, as does a device name beyond any device's),
// the thumbnail size its end report must have, the video quality (an empty or unknown one means medium), the recording choices,
// the fit choice, and the relay servers with their user names and passwords unscrambled.
// Outside text: read under the pipe's JSON limits; anything missing reads empty or off.

#include "foundation/custom_types.h"
#include "foundation/video_quality.h"

#include <QList>
#include <QString>
#include <optional>

class PipeJsonReader;

struct ViewerHelloSettings {
    QString hostId;
    QString device;
    int thumbnailWidth = 0;
    int thumbnailHeight = 0;
    TZRTCVideoQualty videoQuality = VQ_Medium;
    QString language;
    QString recordingPath;
    bool autoRecordingSession = false;
    bool fitToWindowAtConnection = false;
    QString hostLastDirectory;
    QList<CT_IceServer> servers;  // in the order "HELLO" lists them
};

namespace ViewerHelloSettingsReader {
// Nothing when the message is no "HELLO".
std::optional<ViewerHelloSettings> read(const PipeJsonReader& message);
}
