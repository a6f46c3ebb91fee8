#include "ui/kit/password_edit.h"
#include "ui/kit/toggle_switch.h"

#include <QAction>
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

}  // namespace
