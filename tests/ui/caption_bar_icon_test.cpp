#include "ui/caption_bar_icon.h"

#include "foundation/global_vars.h"
#include "tests/support/rcdata_resource_fixture.h"
#include "tests/support/rebranding_resource.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>
#include <memory>

namespace {

QByteArray RedSquarePng() {
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QList<QIcon> FiveEmptyEntries() { return QList<QIcon>(5); }

// A program carrying the partner's icon and a rebranding resource with `ic` on or off.
class RebrandedWithIcon {
public:
    explicit RebrandedWithIcon(bool iconOn)
        : FIcon(QStringLiteral("MAINICON"), RedSquarePng()),
          FRebranding(QStringLiteral("REBR"), RebrandingResource({{QStringLiteral("an"), QStringLiteral("Acme Desk")},
                                                                  {QStringLiteral("ci"), QStringLiteral("Acme|w|m|p")},
                                                                  {QStringLiteral("ic"), iconOn ? QStringLiteral("x|1") : QStringLiteral("x|0")}})) {
        EXPECT_TRUE(FIcon.ok() && FRebranding.ok());
        GF_LoadRebrandingIni();
        GV_bIsRebranded = GF_IsRebrandedBuild();
    }
    ~RebrandedWithIcon() {
        GV_RebrandingIni = nullptr;
        GV_bIsRebranded = false;
    }

private:
    RcDataResourceFixture FIcon;
    RcDataResourceFixture FRebranding;
};

}  // namespace

TEST(CaptionBarIcon, RebrandedBuildWithItsIconReplacesTheCaptionAndListEntries) {
    RebrandedWithIcon program(true);
    QLabel image;
    image.setScaledContents(true);
    QList<QIcon> list = FiveEmptyEntries();
    GF_ConfigureCaptionBarIcon(&image, list);
    EXPECT_FALSE(image.hasScaledContents());
    EXPECT_EQ(image.size(), QSize(20, 20));
    EXPECT_EQ(image.pixmap().size(), QSize(16, 16));
    EXPECT_EQ(image.pixmap().toImage().pixelColor(8, 8), QColor(Qt::red));
    EXPECT_EQ(GV_CaptionIcon.availableSizes().value(0), QSize(60, 60));
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(list[i].isNull()) << i;
    EXPECT_TRUE(list[4].isNull());

    QLabel dialogImage;
    GF_ConfigureCaptionBarIcon(&dialogImage);
    EXPECT_EQ(dialogImage.pixmap().size(), QSize(20, 20));

    QList<QIcon> imageList = FiveEmptyEntries();
    GF_SetRebrandingIconInImageList(imageList);
    EXPECT_EQ((QList<bool>{imageList[0].isNull(), imageList[1].isNull(), imageList[2].isNull(), imageList[3].isNull(), imageList[4].isNull()}),
              (QList<bool>{false, false, false, true, false}));
}

TEST(CaptionBarIcon, WithoutTheIconSwitchOnlyTheCaptionIconIsEmptied) {
    GV_CaptionIcon = QIcon(QPixmap(60, 60));
    RebrandedWithIcon program(false);
    QLabel image;
    QList<QIcon> list = FiveEmptyEntries();
    GF_ConfigureCaptionBarIcon(&image, list);
    GF_SetRebrandingIconInImageList(list);
    EXPECT_TRUE(GV_CaptionIcon.isNull());
    EXPECT_TRUE(image.pixmap().isNull());
    for (const QIcon& icon : list)
        EXPECT_TRUE(icon.isNull());
}
