#include "foundation/video_quality.h"

#include <gtest/gtest.h>

namespace {

TEST(VideoQualityTest, ThePresetsAreExactlyTheFieldsOnes) {
    struct Case {
        TZRTCVideoQualty level;
        TZRTCVideoQualityParameter preset;
    };
    const Case cases[] = {
        {VQ_NONE, {0, 0, 0, 0, 0}},
        {VQ_Poor, {1, 5, 400000, 2000000, 400000}},
        {VQ_Lower, {2, 10, 7000000, 8000000, 7000000}},
        {VQ_Medium, {5, 15, 3000000, 3500000, 3000000}},
        {VQ_Highest, {10, 60, 1000000, 1500000, 1500000}},
        {VQ_Ultra, {10, 30, 7000000, 8000000, 8000000}},
        {TZRTCVideoQualty(6), {0, 0, 0, 0, 0}},
        {TZRTCVideoQualty(255), {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.level));
        const TZRTCVideoQualityParameter got = VideoQualitySettings.getVideoParameters(c.level);
        EXPECT_EQ(got, c.preset) << got.MinFramerate << " " << got.MaxFramerate << " " << got.StartBitRate << " "
                                 << got.MaxBitRate << " " << got.MinBitRate;
    }
}

TEST(VideoQualityTest, LevelNamesRoundTripAndNothingElseIsALevel) {
    const char* names[] = {"VQ_NONE", "VQ_Poor", "VQ_Lower", "VQ_Medium", "VQ_Highest", "VQ_Ultra"};
    for (int ordinal = 0; ordinal < 6; ++ordinal) {
        const auto level = TZRTCVideoQualty(ordinal);
        EXPECT_EQ(VideoQualityName(level), QString::fromLatin1(names[ordinal]));
        EXPECT_EQ(VideoQualityFromName(VideoQualityName(level)), level);
    }
    for (const char* text : {"", "vq_medium", "VQ_MEDIUM", "VQ_Medium ", "Medium", "3"})
        EXPECT_EQ(VideoQualityFromName(QString::fromLatin1(text)), std::nullopt) << text;
    EXPECT_EQ(VideoQualityName(TZRTCVideoQualty(9)), QStringLiteral("VQ_NONE"));
}

}  // namespace
