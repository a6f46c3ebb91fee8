#pragma once
// Video quality levels a session can ask for; each has a preset of frame and bit rates. The level
// names ("VQ_Medium") are also the vocabulary of the peer command that changes the quality and
// of the stored quality setting.

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

enum TZRTCVideoQualty : uint8_t { VQ_NONE, VQ_Poor, VQ_Lower, VQ_Medium, VQ_Highest, VQ_Ultra };

// The level's name as it travels and is stored; "VQ_NONE" for any value outside the levels.
QString VideoQualityName(TZRTCVideoQualty Level);
// The level of a name, compared exactly; nullopt for any other text (a peer's text is not
// trusted to be one of ours).
std::optional<TZRTCVideoQualty> VideoQualityFromName(const QString& Name);

struct TZRTCVideoQualityParameter {
    int32_t MinFramerate = 0;  // frames per second
    int32_t MaxFramerate = 0;  // frames per second
    int32_t StartBitRate = 0;  // bits per second
    int32_t MaxBitRate = 0;    // bits per second
    int32_t MinBitRate = 0;    // bits per second
    friend bool operator==(const TZRTCVideoQualityParameter&, const TZRTCVideoQualityParameter&) = default;
};

// The fixed presets. The figures are kept as they are although the bit rates do not grow with
// the level: peers and stored settings of the field expect exactly these limits.
class TZRTCVideoQualitySettings {
public:
    // The preset of the level; all five fields 0 for VQ_NONE or any value outside the levels.
    // Never fails; any thread.
    TZRTCVideoQualityParameter getVideoParameters(TZRTCVideoQualty VideoQuality) const;
};

// The pack's preset table, one per process, read-only.
extern const TZRTCVideoQualitySettings VideoQualitySettings;
