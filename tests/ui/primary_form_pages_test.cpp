// The main page viewer's page change: the unsaved-settings question and the first visits.

#include "ui/primary_form.h"

#include <QStackedWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Leaving the settings with unsaved changes asks; No returns to them without asking again.
TEST(PrimaryFormPages, LeavingUnsavedSettingsAsksAndNoReturnsToThem) {
    TPrimaryForm window;
    PrimaryFormWidgets& w = window.widgets();
    QStringList asked;
    bool answer = false;
    window.setQuestions([&](const QString& title, const QString& text) {
        asked << title + QLatin1Char('|') + text;
        return answer;
    });
    w.PGV_Main->setCurrentWidget(w.Page_Opzioni);
    w.PGV_Main->setCurrentWidget(w.Page_Home);
    EXPECT_TRUE(asked.isEmpty()) << "asked without changes";

    window.setSettingsModified(true);
    w.PGV_Main->setCurrentWidget(w.Page_Opzioni);
    w.PGV_Main->setCurrentWidget(w.Page_Rubrica);
    EXPECT_EQ(asked, QStringList{"Settings not saved|Changes you made may not be saved. Continue anyway ?"});
    EXPECT_EQ(w.PGV_Main->currentWidget(), w.Page_Opzioni);
    // Answered once: leaving again does not ask.
    w.PGV_Main->setCurrentWidget(w.Page_Home);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(w.PGV_Main->currentWidget(), w.Page_Home);
    EXPECT_TRUE(w.scGPCharGlyphButton_ControlloRemoto->isChecked());

    // The address book's first visit starts at its first page of cards.
    w.PGV_Main->setCurrentWidget(w.Page_Rubrica);
    EXPECT_TRUE(w.scGPCharGlyphButton_AddressBook->isChecked());
    EXPECT_EQ(window.GetGroupOffSet(), 19);
    EXPECT_EQ(window.GetComputerOffSet(), 14);
}

TEST(PrimaryFormPages, YesLeavesTheSettings) {
    TPrimaryForm window;
    PrimaryFormWidgets& w = window.widgets();
    int asked = 0;
    window.setQuestions([&](const QString&, const QString&) { return ++asked > 0; });
    window.setSettingsModified(true);
    w.PGV_Main->setCurrentWidget(w.Page_Opzioni);
    w.PGV_Main->setCurrentWidget(w.Page_Cronologia);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(w.PGV_Main->currentWidget(), w.Page_Cronologia);
    EXPECT_TRUE(w.scGPCharGlyphButton_OutBoundHistory->isChecked());
}

}  // namespace
