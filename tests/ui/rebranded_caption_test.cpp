// The main window's named widgets, and the caption a rebranded build gets: the options panel is
// as wide as the option buttons it keeps.

#include "ui/primary_form.h"
#include "ui/rebranded_caption.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

TEST(PrimaryFormWidgets, TheWindowCarriesItsNamedPagesAndBars) {
    TPrimaryForm window;
    for (const char* name : {"PGV_Main", "Page_Home", "Page_Rubrica", "Page_Cronologia", "Page_Opzioni",
                             "scGPLabelLab_AppTitle", "scGPPanelContainerThreadBar", "scGPButton_DoUpdate",
                             "scGPButton_Elevate", "scGPCharGlyphButton_BadgeInvite", "scGPPanel_Options",
                             "scGPPageViewerPage_Settings", "StatusBar"})
        EXPECT_NE(window.findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
    const PrimaryFormWidgets& w = window.widgets();
    EXPECT_EQ(w.PGV_Main->count(), 4);
    EXPECT_EQ(w.PGV_Main->indexOf(w.Page_Opzioni), 3);
    EXPECT_EQ(window.statusBar(), w.StatusBar);
    EXPECT_EQ(w.scGPPanel_Options->maximumWidth(), 6 * PrimaryFormWidgets::kOptionButtonWidth);
}

struct CaptionCase {
    const char* name;
    RebrandedCaptionFlags flags;
    int buttons;  // the options panel's width in option buttons
    bool connectControlsShown;
};

TEST(RebrandedCaption, TheOptionsPanelKeepsTheWidthOfTheButtonsLeft) {
    const CaptionCase cases[] = {
        {"not rebranded", {.Rebranded = false, .ReceiveOnly = true}, 6, true},
        {"rebranded, invitations", {.Rebranded = true, .InvitationsEnabled = true}, 7, true},
        {"rebranded, no invitations", {.Rebranded = true, .InvitationsEnabled = false}, 6, true},
        {"ro without rs", {.Rebranded = true, .ReceiveOnly = true, .InvitationsEnabled = false}, 0, false},
        {"ro without rs, invitations", {.Rebranded = true, .ReceiveOnly = true, .InvitationsEnabled = true}, 1, false},
        {"ro with rs", {.Rebranded = true, .ReceiveOnly = true, .ReceiveOnlyShowSettings = true, .InvitationsEnabled = false},
         2, false},
    };
    for (const CaptionCase& c : cases) {
        TPrimaryForm window;
        PrimaryFormWidgets& w = window.widgets();
        ConfigureRebrandedCaption(w, c.flags);
        EXPECT_EQ(w.scGPPanel_Options->maximumWidth(), c.buttons * PrimaryFormWidgets::kOptionButtonWidth) << c.name;
        EXPECT_EQ(!w.BT_connetti->isHidden(), c.connectControlsShown) << c.name;
        EXPECT_EQ(!w.ed_IDTargetHost->isHidden(), c.connectControlsShown) << c.name;
        if (c.flags.Rebranded) {
            EXPECT_EQ(!w.scGPCharGlyphButton_MakeInvite->isHidden(), c.flags.InvitationsEnabled) << c.name;
        }
        if (c.flags.Rebranded && c.flags.ReceiveOnly) {
            EXPECT_TRUE(w.scGPPanelContainerThreadBar->isHidden()) << c.name;
            EXPECT_FALSE(w.scGPCharGlyphButton_Anonymous->isEnabled()) << c.name;
            EXPECT_EQ(w.scGPCharGlyphButton_Options->isHidden(), !c.flags.ReceiveOnlyShowSettings) << c.name;
        }
    }
}

}  // namespace
