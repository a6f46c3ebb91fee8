// A glyph button put inside its edit box: inside the box's content margins, as tall as they leave,
// the text starting after it.

#include "ui/glyph_buttons_in_edits.h"

#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

TEST(GlyphButtonsInEdits, TheButtonSitsInsideTheContentMarginsAndTheTextAfterIt) {
    QWidget form;
    auto* edit = new QLineEdit(&form);
    auto* button = new QToolButton(&form);
    edit->setContentsMargins(3, 2, 4, 5);
    edit->setGeometry(10, 10, 200, 31);
    PlaceGlyphButtonInEdit(*edit, *button);
    EXPECT_EQ(button->parentWidget(), edit);
    EXPECT_EQ(button->geometry(), QRect(3, 2, 24, 24));
    EXPECT_EQ(edit->textMargins().left(), 24);
}

}  // namespace
