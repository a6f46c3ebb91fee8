#include "ui/rebranded_caption.h"

#include "foundation/global_vars.h"
#include "ui/primary_form_widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

RebrandedCaptionFlags RebrandedCaptionFlags::fromGlobals() {
    return {.Rebranded = GV_bIsRebranded,
            .ReceiveOnly = GV_ReceiveOnly,
            .ReceiveOnlyShowSettings = GV_ReceiveOnlyShowSettings,
            .InvitationsEnabled = GV_EnableInvitations};
}

namespace {

void HideAll(std::initializer_list<QWidget*> widgets) {
    for (QWidget* widget : widgets)
        widget->hide();
}

// The information panel takes the place of everything that would reach another computer.
int ShowReceiveOnly(PrimaryFormWidgets& w, const RebrandedCaptionFlags& flags) {
    int buttons = 2;
    w.scGPPanel_LogoSxTopContainer->setFixedWidth(37);
    w.scGPPanelContainerThreadBar->hide();
    w.scGPLabelLab_AppTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    HideAll({w.scGPButton_DoUpdate, w.scGPCharGlyphButton_AddressBook, w.scGPCharGlyphButton_AdminArea,
             w.scGPCharGlyphButton_OutBoundHistory, w.MaxButton});
    if (!flags.ReceiveOnlyShowSettings) {
        HideAll({w.scGPCharGlyphButton_ControlloRemoto, w.scGPCharGlyphButton_Options});
        buttons = 0;
    }
    w.scGPCharGlyphButton_Anonymous->setEnabled(false);
    HideAll({w.scGPLabel_InstestControlRemoteComputer, w.ed_IDTargetHost, w.scGPCharGlyphButton_Computer,
             w.scGPPasswordEdit_HomeConnect, w.scGPCharGlyphButton_LockHomePassword, w.BT_connetti});
    return buttons;
}

}  // namespace

void ConfigureRebrandedCaption(PrimaryFormWidgets& Widgets, const RebrandedCaptionFlags& Flags) {
    if (!Flags.Rebranded)
        return;
    int buttons = int(Widgets.optionButtons().size());
    if (Flags.ReceiveOnly)
        buttons = ShowReceiveOnly(Widgets, Flags);
    Widgets.scGPCharGlyphButton_MakeInvite->setVisible(Flags.InvitationsEnabled);
    Widgets.scGPCharGlyphButton_BadgeInvite->setVisible(Flags.InvitationsEnabled);
    if (Flags.InvitationsEnabled)
        ++buttons;
    Widgets.scGPPanel_Options->setFixedWidth(buttons * Widgets.scGPCharGlyphButton_Options->width());
}
