#pragma once
// Video limits of the local stream and its senders. Sizes in pixels, frame rates in frames per
// second, bit rates in bits per second; 0 means "not set".

#include "foundation/video_quality.h"

#include <cstdint>

struct TVideoConstraints {
    int32_t MaxWidth = 0;      // capture width; 640 when 0
    int32_t MaxFramerate = 0;  // capture rate, sender's maximum rate; 30 when 0
    int32_t MinFramerate = 0;  // kept; filled by the window from its settings
    int32_t MaxHeight = 0;     // capture height; 480 when 0
    int32_t MinBitRate = 0;    // offers, answers, the connection and the sender
    int32_t MaxBitRate = 0;    // offers, answers, the connection and the sender
    int32_t StartBitRate = 0;  // offers, answers and the connection

    void Assign(const TVideoConstraints& Source) { *this = Source; }
    // Takes a quality preset's frame and bit rates; the sizes stay.
    void TakeRates(const TZRTCVideoQualityParameter& Preset) {
        MinFramerate = Preset.MinFramerate;
        MaxFramerate = Preset.MaxFramerate;
        StartBitRate = Preset.StartBitRate;
        MaxBitRate = Preset.MaxBitRate;
        MinBitRate = Preset.MinBitRate;
    }
    bool operator==(const TVideoConstraints&) const = default;
};
