// Opening the settings behind the configuration password, leaving them with unsaved changes, the
// side menu and the two lock buttons.

#include "foundation/string_encryption.h"
#include "tests/ui/settings/settings_fixture.h"

#include <QPushButton>
#include <QStackedWidget>

namespace {

using SettingsGate = SettingsFixture;

const QString kPrompt = QStringLiteral("Program configuration password");
const QString kWrong = QStringLiteral("Warning|Password not valid. You cannot access program settings");
const QString kLeave = QStringLiteral("Settings not saved|Changes you made may not be saved. Continue anyway ?");

TEST_F(SettingsGate, WithoutAPasswordTheGeneralPageOpens) {
    PrimaryFormWidgets& m = Window->widgets();
    Window->settings().scGPCharGlyphButton_OptionsClick();
    EXPECT_TRUE(Asked.isEmpty());
    EXPECT_EQ(m.PGV_Main->currentWidget(), m.Page_Opzioni);
    EXPECT_EQ(W().scGPPageViewer_BodyOpzioni->currentWidget(), W().scGPPageViewerPage_Settings);
    EXPECT_TRUE(W().scGPCharGlyphButton_Settings->isChecked());
    EXPECT_FALSE(W().scGPPanel_RightButtonContainer->isHidden());
    EXPECT_TRUE(W().scGPCharGlyphButton_LockOptions->isHidden());
}

TEST_F(SettingsGate, ThePasswordIsAskedOncePerRunUntilTheLockButton) {
    PrimaryFormWidgets& m = Window->widgets();
    Store("CP", EncryptWithMachineKey(QStringLiteral("Open")));
    Load();

    // Wrong (letter case counts): warned, the page shown stays.
    PasswordAnswer = QStringLiteral("open");
    Window->settings().scGPCharGlyphButton_OptionsClick();
    EXPECT_EQ(Asked, QStringList{kPrompt});
    EXPECT_EQ(Warned, QStringList{kWrong});
    EXPECT_EQ(m.PGV_Main->currentWidget(), m.Page_Home);
    EXPECT_TRUE(GV_SettingsUnlockPassword.get().isEmpty());

    // Cancelled: no warning.
    PasswordAnswer.reset();
    Window->settings().scGPCharGlyphButton_OptionsClick();
    EXPECT_EQ(Warned.size(), 1);
    EXPECT_EQ(m.PGV_Main->currentWidget(), m.Page_Home);

    PasswordAnswer = QStringLiteral("Open");
    Window->settings().scGPCharGlyphButton_OptionsClick();
    EXPECT_EQ(m.PGV_Main->currentWidget(), m.Page_Opzioni);
    EXPECT_FALSE(W().scGPCharGlyphButton_LockOptions->isHidden());
    Asked.clear();
    m.PGV_Main->setCurrentWidget(m.Page_Home);
    Window->settings().scGPCharGlyphButton_OptionsClick();
    EXPECT_TRUE(Asked.isEmpty()) << "asked twice in one run";
    EXPECT_EQ(m.PGV_Main->currentWidget(), m.Page_Opzioni);

    W().scGPCharGlyphButton_LockOptions->click();
    EXPECT_EQ(m.PGV_Main->currentWidget(), m.Page_Home);
    EXPECT_TRUE(W().scGPCharGlyphButton_LockOptions->isHidden());
    PasswordAnswer.reset();
    Window->settings().scGPCharGlyphButton_OptionsClick();
    EXPECT_EQ(Asked, QStringList{kPrompt});
    EXPECT_EQ(m.PGV_Main->currentWidget(), m.Page_Home);
}

TEST_F(SettingsGate, LeavingWithPendingChangesAsksAndNoKeepsThem) {
    PrimaryFormWidgets& m = Window->widgets();
    Load();
    Window->settings().scGPCharGlyphButton_OptionsClick();
    Edit("scEdit_CompanyName")->setText(QStringLiteral("Unsaved"));
    ConfirmAnswer = false;
    W().scGPButton_CancelAllSettings->click();
    EXPECT_EQ(Asked, QStringList{kLeave});
    EXPECT_EQ(m.PGV_Main->currentWidget(), m.Page_Opzioni);
    EXPECT_EQ(Edit("scEdit_CompanyName")->text(), QStringLiteral("Unsaved"));
    EXPECT_TRUE(Flags()._modified);

    // Yes reloads the stored values.
    ConfirmAnswer = true;
    Window->settings().checkPendingSettings(m.Page_Home);
    EXPECT_EQ(Asked.size(), 2);
    EXPECT_EQ(m.PGV_Main->currentWidget(), m.Page_Home);
    EXPECT_TRUE(Edit("scEdit_CompanyName")->text().isEmpty());
    EXPECT_FALSE(Flags()._modified);
    EXPECT_TRUE(Flags()._donotcheckagain);
}

TEST_F(SettingsGate, TheOverloadWithSubPagesKeepsTheUnsavedValues) {
    PrimaryFormWidgets& m = Window->widgets();
    Load();
    Window->settings().scGPCharGlyphButton_OptionsClick();
    Edit("scEdit_CompanyName")->setText(QStringLiteral("Unsaved"));
    ConfirmAnswer = true;
    Window->settings().checkPendingSettings(m.Page_Home, nullptr, nullptr);
    EXPECT_EQ(m.PGV_Main->currentWidget(), m.Page_Home);
    EXPECT_EQ(Edit("scEdit_CompanyName")->text(), QStringLiteral("Unsaved"));
    EXPECT_FALSE(Flags()._modified);

    // Nothing pending: no question.
    Asked.clear();
    Window->settings().scGPCharGlyphButton_OptionsClick();
    Window->settings().checkPendingSettings(m.Page_Cronologia);
    EXPECT_TRUE(Asked.isEmpty());
    EXPECT_EQ(m.PGV_Main->currentWidget(), m.Page_Cronologia);
}

TEST_F(SettingsGate, SideButtonsShowTheirPagesAndInfoAndPrintersHideTheBar) {
    const QList<QToolButton*> buttons = W().sideButtons();
    const QList<QWidget*> pages = W().bodyPages();
    for (int i = 0; i < buttons.size(); ++i) {
        buttons[i]->click();
        EXPECT_EQ(W().scGPPageViewer_BodyOpzioni->currentWidget(), pages[i]) << i;
        EXPECT_EQ(W().scGPPanel_RightButtonContainer->isHidden(),
                  buttons[i] == W().scGPCharGlyphButton_about || buttons[i] == W().scGPCharGlyphButton_Printers)
            << i;
    }
}

TEST_F(SettingsGate, TheAddressBookLockForgetsTheUnlock) {
    Store("ABP", QStringLiteral("ENCRYPTED"));
    GV_AddressBookUnlockPassword = QStringLiteral("ENCRYPTED");
    Load();
    ASSERT_FALSE(W().scGPCharGlyphButton_LockAddressBook->isHidden());
    Window->widgets().PGV_Main->setCurrentWidget(Window->widgets().Page_Rubrica);
    W().scGPCharGlyphButton_LockAddressBook->click();
    EXPECT_TRUE(GV_AddressBookUnlockPassword.get().isEmpty());
    EXPECT_TRUE(W().scGPCharGlyphButton_LockAddressBook->isHidden());
    EXPECT_EQ(Window->widgets().PGV_Main->currentWidget(), Window->widgets().Page_Home);
}

}  // namespace
