#include "ui/viewer/panel_transform.h"

#include <gtest/gtest.h>

namespace {

TPanelTransformInput Connected(QSize Panel, QSize Desktop) {
    return {.Panel = Panel, .Desktop = Desktop, .Connected = true};
}

TEST(PanelTransform, AHalfSizedPanelZoomsByAHalfWithoutPan) {
    const TPanelView view = RefitPanel(Connected({960, 540}, {1920, 1080}));
    EXPECT_DOUBLE_EQ(view.Zoom, 0.5);
    EXPECT_EQ(view.Pan, QPoint(0, 0));
    EXPECT_EQ(view.Transform.map(QPointF(1920, 1080)), QPointF(960, 540));
}

TEST(PanelTransform, TheSmallerRatioWinsAndThePictureIsCentred) {
    const TPanelView view = RefitPanel(Connected({1000, 1000}, {1920, 1080}));
    EXPECT_DOUBLE_EQ(view.Zoom, 1000.0 / 1920);
    EXPECT_EQ(view.Pan, QPoint(0, (1000 - 562) / 2));
    EXPECT_EQ(view.Transform.map(QPointF(0, 0)), QPointF(0, 219));
}

TEST(PanelTransform, NotConnectedOrNoDesktopGivesZoomOneAndTheIdentity) {
    TPanelTransformInput in = Connected({960, 540}, {1920, 1080});
    in.Connected = false;
    EXPECT_DOUBLE_EQ(ZoomFull(in), 1);
    EXPECT_EQ(PanCenter(in, 1), QPoint(0, 0));
    EXPECT_TRUE(ComputeTransform(in, 0.5, {3, 4}).isIdentity());
    EXPECT_DOUBLE_EQ(ZoomFull(Connected({960, 540}, {0, 0})), 1);
}

struct CornerCase {
    const char* Name;
    bool FlipHoriz;
    bool FlipVert;
    double Rotate;
    QPointF TopLeftLandsAt;  // the desktop's corner 0,0 in a 200x100 panel showing 400x200
};

TEST(PanelTransform, FlipsAndRotationActOnTheDesktopBeforeZoomAndPan) {
    const CornerCase cases[] = {
        {"plain", false, false, 0, {0, 0}},
        {"mirrored", true, false, 0, {200, 0}},
        {"upside down", false, true, 0, {0, 100}},
        {"both", true, true, 0, {200, 100}},
        {"half a turn about the centre", false, false, 180, {200, 100}},
    };
    for (const CornerCase& c : cases) {
        TPanelTransformInput in = Connected({200, 100}, {400, 200});
        in.FlipHoriz = c.FlipHoriz;
        in.FlipVert = c.FlipVert;
        in.RotateDegrees = c.Rotate;
        const QPointF at = RefitPanel(in).Transform.map(QPointF(0, 0));
        EXPECT_NEAR(at.x(), c.TopLeftLandsAt.x(), 1e-9) << c.Name;
        EXPECT_NEAR(at.y(), c.TopLeftLandsAt.y(), 1e-9) << c.Name;
    }
}

}  // namespace
