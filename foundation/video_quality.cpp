#include "foundation/video_quality.h"

namespace {

struct LevelRow {
    TZRTCVideoQualty level;
    const char* name;
    TZRTCVideoQualityParameter preset;
};

// In ordinal order; VQ_NONE has no preset.
constexpr std::array<LevelRow, 6> kLevels{{
    {VQ_NONE, "VQ_NONE", {}},
    {VQ_Poor, "VQ_Poor", {1, 5, 400000, 2000000, 400000}},
    {VQ_Lower, "VQ_Lower", {2, 10, 7000000, 8000000, 7000000}},
    {VQ_Medium, "VQ_Medium", {5, 15, 3000000, 3500000, 3000000}},
    {VQ_Highest, "VQ_Highest", {10, 60, 1000000, 1500000, 1500000}},
    {VQ_Ultra, "VQ_Ultra", {10, 30, 7000000, 8000000, 8000000}},
}};

}  // namespace

const TZRTCVideoQualitySettings VideoQualitySettings;

QString VideoQualityName(TZRTCVideoQualty Level) {
    return QString::fromLatin1(Level < kLevels.size() ? kLevels[Level].name : kLevels[VQ_NONE].name);
}

std::optional<TZRTCVideoQualty> VideoQualityFromName(const QString& Name) {
    for (const LevelRow& row : kLevels)
        if (Name == QLatin1String(row.name))
            return row.level;
    return std::nullopt;
}

TZRTCVideoQualityParameter TZRTCVideoQualitySettings::getVideoParameters(TZRTCVideoQualty VideoQuality) const {
    return VideoQuality < kLevels.size() ? kLevels[VideoQuality].preset : TZRTCVideoQualityParameter{};
}
