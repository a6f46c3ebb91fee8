#include "ui/controls_enabled_color.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

template <class W>
W* Add(QWidget* parent, const char* name) {
    auto* widget = new W(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A settings page: fields and boxes directly on it, in a frame panel (with a frame inside), in a
// group box (with a frame inside), and two controls named in the skip text.
class SettingsForm : public ::testing::Test {
protected:
    void SetUp() override {
        edit = Add<QLineEdit>(&page, "edPort");
        memo = Add<QPlainTextEdit>(&page, "mmNote");
        combo = Add<QComboBox>(&page, "cbQuality");
        check = Add<QCheckBox>(&page, "chkShare");
        label = Add<QLabel>(&page, "lblTitle");
        skippedEdit = Add<QLineEdit>(&page, "edProxyHost");
        skippedCheck = Add<QCheckBox>(&page, "chkProxy");
        unnamedCheck = new QCheckBox(&page);
        frame = Add<QFrame>(&page, "pnlOptions");
        frameEdit = Add<QLineEdit>(frame, "edInFrame");
        innerFrame = Add<QFrame>(frame, "pnlInner");
        innerFrameCheck = Add<QCheckBox>(innerFrame, "chkDeep");
        group = Add<QGroupBox>(&page, "grpAccess");
        groupCheck = Add<QCheckBox>(group, "chkInGroup");
        groupFrame = Add<QFrame>(group, "pnlInGroup");
        groupFrameEdit = Add<QLineEdit>(groupFrame, "edInGroupFrame");
        for (QCheckBox* box : {check, skippedCheck, unnamedCheck, innerFrameCheck, groupCheck})
            box->setChecked(true);
        page.show();
    }

    // The active group: a disabled widget shows its disabled group, whatever was set on it.
    static QColor Base(const QWidget* widget) { return widget->palette().color(QPalette::Active, QPalette::Base); }

    QWidget page;
    QLineEdit *edit, *skippedEdit, *frameEdit, *groupFrameEdit;
    QPlainTextEdit* memo;
    QComboBox* combo;
    QCheckBox *check, *skippedCheck, *unnamedCheck, *innerFrameCheck, *groupCheck;
    QLabel* label;
    QFrame *frame, *innerFrame, *groupFrame;
    QGroupBox* group;
    const QColor windowColour = QApplication::palette().color(QPalette::Base);
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
};

}  // namespace

TEST_F(SettingsForm, DisablingColoursFieldsUnchecksBoxesAndLeavesSkippedControlsAlone) {
    ASSERT_NE(windowColour, buttonFace);
    GF_SetControlsEnabledColor(&page, false, QStringLiteral("EDPROXYHOST;chkproxy"), true);
    for (QWidget* field : std::initializer_list<QWidget*>{edit, memo, combo, frameEdit}) {
        EXPECT_EQ(Base(field), buttonFace) << field->objectName().toStdString();
        EXPECT_FALSE(field->isEnabled()) << field->objectName().toStdString();
    }
    EXPECT_FALSE(check->isChecked());
    EXPECT_FALSE(unnamedCheck->isChecked());  // an unnamed control is never taken for a skipped one
    EXPECT_FALSE(innerFrameCheck->isChecked());  // frame panels are processed all the way down
    EXPECT_FALSE(groupCheck->isChecked());       // a group box's own children are processed
    EXPECT_NE(Base(groupFrameEdit), buttonFace);  // but not the panels inside it
    EXPECT_TRUE(skippedEdit->isEnabled());
    EXPECT_TRUE(skippedCheck->isChecked());
    EXPECT_TRUE(skippedCheck->isEnabled());
    EXPECT_NE(Base(skippedEdit), buttonFace);
    EXPECT_FALSE(label->isEnabled());
    EXPECT_FALSE(group->isEnabled());
}

TEST_F(SettingsForm, EnablingRestoresTheWindowColourAndKeepsBoxesAsTheyAre) {
    GF_SetControlsEnabledColor(&page, false, QString(), false);
    EXPECT_TRUE(check->isChecked());  // disabling without the uncheck flag
    EXPECT_EQ(Base(edit), buttonFace);
    EXPECT_EQ(Base(skippedEdit), buttonFace);  // nothing skipped now
    check->setChecked(false);
    GF_SetControlsEnabledColor(&page, true, QString(), true);
    for (QWidget* field : std::initializer_list<QWidget*>{edit, memo, combo, skippedEdit, frameEdit}) {
        EXPECT_EQ(Base(field), windowColour) << field->objectName().toStdString();
        EXPECT_TRUE(field->isEnabled()) << field->objectName().toStdString();
    }
    EXPECT_FALSE(check->isChecked());
    EXPECT_TRUE(innerFrameCheck->isChecked());
}
