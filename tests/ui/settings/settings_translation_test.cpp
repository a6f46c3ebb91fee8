// The settings controls are translated through the language file by their names, with the main
// window's section.

#include "tests/ui/test_language.h"
#include "ui/form_translation.h"
#include "ui/kit/toggle_switch.h"
#include "ui/primary_form.h"
#include "ui/settings/settings_pages.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class SettingsTranslation : public TestLanguageTest {
protected:
    SettingsTranslation()
        : TestLanguageTest(QStringLiteral("[PrimaryForm]\n"
                                          "scGPToggleSwitch_PreventSleep=Nicht schlafen\n"
                                          "scCheckBox_AllowRemoteControl=Fernsteuerung\n"
                                          "scGPButton_SaveAllSettings=Alles sichern\n"
                                          "scGPLabel_PasswordNotMatch=Ungleich\n"
                                          "scEdit_CompanyName=Firma\n")) {}
};

TEST_F(SettingsTranslation, ControlsTakeTheirCaptionsByName) {
    TPrimaryForm window;
    LF_TranslateForm(&window, 0, false);
    const SettingsWidgets& w = window.settings().widgets();
    auto* sleep = window.findChild<ToggleSwitch*>(QStringLiteral("scGPToggleSwitch_PreventSleep"));
    ASSERT_NE(sleep, nullptr);
    EXPECT_EQ(sleep->CaptionOn(), QStringLiteral("Nicht schlafen"));
    EXPECT_EQ(window.findChild<QCheckBox*>(QStringLiteral("scCheckBox_AllowRemoteControl"))->text(), QStringLiteral("Fernsteuerung"));
    EXPECT_EQ(w.scGPButton_SaveAllSettings->text(), QStringLiteral("Alles sichern"));
    EXPECT_EQ(w.unattended.mismatch->text(), QStringLiteral("Ungleich"));
    EXPECT_EQ(w.edit(QStringLiteral("scEdit_CompanyName"))->placeholderText(), QStringLiteral("Firma"));
    // Untranslated keys keep their English captions.
    EXPECT_EQ(w.scGPButton_CancelAllSettings->text(), QStringLiteral("Cancel"));
}

}  // namespace
