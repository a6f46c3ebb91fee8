#include "ui/kit/circled_progress_bar.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/glyph_button.h"
#include "ui/kit/password_edit.h"
#include "ui/kit/toggle_switch.h"

#include <QAction>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(ToggleSwitch, TheChangeHandlerRunsAlsoWhenCodeSetsTheState) {
    ToggleSwitch toggle;
    toggle.SetCaptionOn(QStringLiteral("On"));
    toggle.SetCaptionOff(QStringLiteral("Off"));
    QSignalSpy changes(&toggle, &QAbstractButton::toggled);
    toggle.setChecked(true);
    EXPECT_EQ(toggle.CurrentCaption(), QStringLiteral("On"));
    toggle.setChecked(true);  // no change, no handler
    QTest::mouseClick(&toggle, Qt::LeftButton);
    ASSERT_EQ(changes.count(), 2);
    EXPECT_TRUE(changes.at(0).at(0).toBool());
    EXPECT_FALSE(changes.at(1).at(0).toBool());
    EXPECT_EQ(toggle.CurrentCaption(), QStringLiteral("Off"));
    // Form translation recognises a switch by these two properties.
    EXPECT_TRUE(toggle.property("captionOn").isValid());
    EXPECT_TRUE(toggle.property("captionOff").isValid());
}

TEST(PasswordEdit, TheFirstKeyEmptiesALoadedPasswordAndOnlyThenOffersReveal) {
    PasswordEdit edit;
    edit.setText(QStringLiteral("ENCRYPTED=="));
    EXPECT_EQ(edit.Tag(), 0);
    EXPECT_FALSE(edit.RevealAction()->isVisible());
    QTest::keyClick(&edit, Qt::Key_Left);  // moving is not typing
    EXPECT_EQ(edit.text(), QStringLiteral("ENCRYPTED=="));
    QTest::keyClicks(&edit, QStringLiteral("new"));
    EXPECT_EQ(edit.text(), QStringLiteral("new"));
    EXPECT_EQ(edit.Tag(), 1);
    EXPECT_TRUE(edit.RevealAction()->isVisible());
    QTest::keyClicks(&edit, QStringLiteral("er"));
    EXPECT_EQ(edit.text(), QStringLiteral("newer"));
    edit.RevealAction()->trigger();
    EXPECT_EQ(edit.echoMode(), QLineEdit::Normal);
}

TEST(FlowLayout, ItemsWrapToANewRowWhenTheWidthRunsOut) {
    QWidget host;
    auto* layout = new FlowLayout(&host, 10);
    layout->setContentsMargins(0, 0, 0, 0);
    QList<QWidget*> tiles;
    for (int i = 0; i < 5; ++i) {
        auto* tile = new QWidget(&host);
        tile->setFixedSize(100, 40);
        layout->addWidget(tile);
        tiles << tile;
    }
    layout->setGeometry(QRect(0, 0, 330, 200));  // three fit in a row: 100 + 10 + 100 + 10 + 100
    EXPECT_EQ(tiles[2]->geometry().topLeft(), QPoint(220, 0));
    EXPECT_EQ(tiles[3]->geometry().topLeft(), QPoint(0, 50));
    EXPECT_EQ(layout->heightForWidth(330), 90);
    EXPECT_EQ(layout->heightForWidth(100), 5 * 40 + 4 * 10);
}

TEST(CircledProgressBar, TheShareDoneStaysWithinTheRange) {
    CircledProgressBar bar;
    bar.SetRange(10, 30);
    struct Case {
        int value, percent;
    };
    for (const Case& c : {Case{20, 50}, Case{-5, 0}, Case{99, 100}, Case{15, 25}}) {
        bar.SetValue(c.value);
        EXPECT_EQ(bar.Percent(), c.percent) << c.value;
    }
    bar.SetRange(5, 5);  // undetermined: no share, no division by an empty range
    EXPECT_TRUE(bar.IsUndetermined());
    EXPECT_EQ(bar.Percent(), 0);
    EXPECT_FALSE(bar.grab().isNull());
}

TEST(GlyphButton, AGlyphInsideAnEditClicksLikeAButton) {
    QLineEdit edit;
    edit.resize(200, 30);
    QAction* search = GlyphButton::AddToEdit(&edit, QChar(0x2315));
    QSignalSpy clicks(search, &QAction::triggered);
    edit.show();
    auto* button = edit.findChild<QToolButton*>();
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
    GlyphButton close(QChar(0x2715));
    EXPECT_FALSE(close.icon().isNull());
}

}  // namespace
