#include "foundation/canvas_options.h"

#include "foundation/host_pc.h"

#include <gtest/gtest.h>

namespace {

class OtherSettings : public TPersistent {};

TEST(CanvasOptionsTest, StartsWithButtonFaceBlackAndOpenSans) {
    const TZRTC2D2Canvas_Options options;
    EXPECT_EQ(options.BackGroundColor, 0xFF00000Fu);
    EXPECT_EQ(options.TextColor, 0u);
    EXPECT_EQ(options.TextFontFamily, QStringLiteral("Open sans"));
}

TEST(CanvasOptionsTest, AssignTakesAnotherCanvasOptionsAndRefusesAnyOtherKind) {
    TZRTC2D2Canvas_Options source;
    source.BackGroundColor = 0x00102030;
    source.TextColor = 0x00FFFFFF;
    source.TextFontFamily = QStringLiteral("DejaVu Sans");
    TZRTC2D2Canvas_Options target;
    EXPECT_TRUE(target.Assign(source));
    EXPECT_EQ(target.BackGroundColor, 0x00102030u);
    EXPECT_EQ(target.TextColor, 0x00FFFFFFu);
    EXPECT_EQ(target.TextFontFamily, QStringLiteral("DejaVu Sans"));

    const OtherSettings other;
    EXPECT_FALSE(target.Assign(other));
    EXPECT_EQ(target.TextFontFamily, QStringLiteral("DejaVu Sans"));
}

TEST(HostPCTest, ANewRecordHasOneMonitorAndSharesFiles) {
    const THostPC empty;
    EXPECT_EQ(empty._num_monitor, 1);
    EXPECT_TRUE(empty._ShareFiles);
    EXPECT_FALSE(empty._service_installed);
    EXPECT_TRUE(empty._pcname.isEmpty());
    EXPECT_EQ(empty._pc_ram, 0);

    const THostPC described{._pcname = QStringLiteral("desk"), ._id_remote = QStringLiteral("123456789"),
                            ._password_remote = QStringLiteral("pw"), ._username = QStringLiteral("ann"),
                            ._service_installed = true, ._ShareFiles = false};
    EXPECT_EQ(described._num_monitor, 1);
    EXPECT_FALSE(described._ShareFiles);
    EXPECT_TRUE(described._service_installed);
    EXPECT_EQ(described._username, QStringLiteral("ann"));
    EXPECT_TRUE(described._device.isEmpty());
}

}  // namespace
