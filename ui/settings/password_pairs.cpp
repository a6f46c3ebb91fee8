#include "ui/settings/password_pairs.h"

#include "ui/controls_enabled_color.h"
#include "ui/kit/password_edit.h"
#include "ui/kit/toggle_switch.h"

#include <QLabel>
#include <QPushButton>

void LoadPasswordPair(const PasswordPair& Pair, const QString& Stored) {
    for (PasswordEdit* box : {Pair.box, Pair.check}) {
        box->setText(Stored);
        box->SetTag(0);
    }
    Pair.mismatch->hide();
}

bool PasswordPairMatches(const PasswordPair& Pair) { return Pair.box->text() == Pair.check->text(); }

bool CheckPasswordPairs(const SettingsWidgets& Widgets) {
    bool all = true;
    for (const PasswordPair& pair : Widgets.pairs()) {
        const bool matches = PasswordPairMatches(pair);
        pair.mismatch->setVisible(!matches);
        all = all && matches;
    }
    Widgets.scGPButton_SaveAllSettings->setEnabled(all);
    return all;
}

void ApplySwitchToPanel(const SwitchPanel& Switch) {
    GF_SetControlsEnabledColor(Switch.panel, Switch.toggle->isChecked(), QString(), false);
}
