#include "ui/kit/circled_progress_bar.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/glyph_button.h"
#include "ui/kit/program_icons.h"
#include "ui/kit/password_edit.h"
#include "ui/kit/toggle_switch.h"

#include <QAction>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>
#include <QSignalSpy>
#include <QTest>
#include <QDir>
#include <QFileInfo>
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

// Every picture of the set loads in any colour, and every glyph the forms were drawn with names
// one of them; a name without a picture is reported rather than drawn as a box.
TEST(ProgramIcons, EveryIconOfTheSetLoadsAndEveryGlyphNamesOne) {
    const QStringList names = QDir(QStringLiteral(":/icons")).entryList({QStringLiteral("*.svg")});
    ASSERT_GE(names.size(), 30);
    for (const QString& file : names) {
        const QString name = QFileInfo(file).completeBaseName();
        const QPixmap red = ProgramPixmap(name, 24, Qt::red);
        ASSERT_FALSE(red.isNull()) << name.toStdString();
        // The application icon keeps its own colours; every other picture takes the colour asked for.
        if (name != QLatin1String("zandrex-remote"))
            EXPECT_NE(red.toImage(), ProgramPixmap(name, 24, Qt::blue).toImage()) << name.toStdString() << " ignores its colour";
        EXPECT_FALSE(ProgramIcon(name).isNull()) << name.toStdString();
    }
    for (const char16_t glyph : {u'\u2398', u'\u21BB', u'\u2395', u'\u26BF', u'\u231A', u'\u2715', u'\u2716', u'\u2714', u'\u25C9',
                                 u'\u2315', u'+', u'-'})
        EXPECT_FALSE(GlyphButton::GlyphIcon(QChar(glyph), Qt::black).isNull()) << int(glyph);
    EXPECT_TRUE(ProgramIconFailures().isEmpty()) << ProgramIconFailures().join(QLatin1Char(' ')).toStdString();

    EXPECT_TRUE(ProgramIcon(QStringLiteral("no-such-icon")).isNull());
    EXPECT_TRUE(GlyphButton::GlyphIcon(QChar(0x263A), Qt::black).isNull());
    EXPECT_EQ(ProgramIconFailures(), (QStringList{"no-such-icon", "glyph-263a"}));
    EXPECT_FALSE(ProgramWindowIcon().isNull());
}

// A switch given a text instead of captions shows that text and makes room for it.
TEST(ToggleSwitch, ATextStandsInForMissingCaptions) {
    ToggleSwitch toggle;
    toggle.setText(QStringLiteral("Automatic start (unattended access)"));
    EXPECT_EQ(toggle.ShownCaption(), QStringLiteral("Automatic start (unattended access)"));
    EXPECT_GT(toggle.sizeHint().width(), QFontMetrics(toggle.font()).horizontalAdvance(toggle.text()));
    toggle.SetCaptionOff(QStringLiteral("Off"));
    EXPECT_EQ(toggle.ShownCaption(), QStringLiteral("Off"));
}

}  // namespace
