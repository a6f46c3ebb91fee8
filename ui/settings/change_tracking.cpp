#include "ui/settings/change_tracking.h"

#include "foundation/global_vars.h"
#include "foundation/operator_logged_in.h"
#include "ui/kit/password_edit.h"
#include "ui/kit/toggle_switch.h"
#include "ui/settings/account_check_mark.h"
#include "ui/settings/password_pairs.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDynamicPropertyChangeEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

namespace {

enum Mark : unsigned { M = 1, A = 2, R = 4 };

void Apply(SettingsChangeFlags& flags, unsigned marks) {
    if (marks & M) flags._modified = true;
    if (marks & A) flags._SouldSendModify = true;
    if (marks & R) flags._ShouldChangeServer = true;
}

// A password box's Tag turning 1 is its first key press: the box was emptied for retyping.
class FirstKeyWatch : public QObject {
public:
    FirstKeyWatch(PasswordEdit* box, SettingsChangeFlags& flags, QObject* context) : QObject(context), box(box), flags(flags) { box->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == box && event->type() == QEvent::DynamicPropertyChange &&
            static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "Tag" && box->Tag() == 1)
            Apply(flags, M);
        return false;
    }

private:
    PasswordEdit* box;
    SettingsChangeFlags& flags;
};

struct Tracker {
    const SettingsWidgets& w;
    SettingsChangeFlags& flags;
    QObject* context;

    void OnToggle(const char* name, unsigned marks, std::function<void()> also = {}) const {
        QObject::connect(w.button(QLatin1String(name)), &QAbstractButton::toggled, context, [&flags = flags, marks, also] {
            if (also) also();
            Apply(flags, marks);
        });
    }
    void OnText(const char* name, unsigned marks) const {
        QObject::connect(w.edit(QLatin1String(name)), &QLineEdit::textChanged, context, [&flags = flags, marks] { Apply(flags, marks); });
    }
    void OnSelect(QComboBox* combo, unsigned marks) const {
        QObject::connect(combo, &QComboBox::currentIndexChanged, context, [&flags = flags, marks] { Apply(flags, marks); });
    }
    void OnPanel(const SwitchPanel& panel, unsigned marks, std::function<void()> also = {}) const {
        OnToggle(qPrintable(panel.toggle->objectName()), marks, [panel, also] {
            ApplySwitchToPanel(panel);
            if (also) also();
        });
    }
};

void TrackSimpleControls(const Tracker& t) {
    for (const char* name : {"scCheckBox_AllowChangeResolution", "scGPToggleSwitch_requireConfirmInConn", "scGPToggleSwitch_allowFileSharing",
                             "scGPToggleSwitch_AllowHideDesktop", "scGPToggleSwitch_ShareClipboard", "scGPToggleSwitch_PreventSleep",
                             "scGPToggleSwitch_fitToWindowAtConnection", "scGPToggleSwitch_LogMode", "scGPCheckBox_ShowComputersWithNoGroup",
                             "scGPCheckBox_ShowComputersNotConnected"})
        t.OnToggle(name, M);
    for (const char* name : {"scCheckBox_AllowRemoteControl", "scCheckBox_LockScreenSessionEnd", "scGPToggleSwitch_NotAllowAddAddressBook",
                             "scGPToggleSwitch_PromptForNote"})
        t.OnToggle(name, M | A);
    t.OnToggle("scGPToggleSwitch_ConsoleManagement", M | R);
    // Privacy mode acts at once elsewhere; a load's setting is not a change.
    QObject::connect(t.w.button(QStringLiteral("scGPToggleSwitch_PrivateMode")), &QAbstractButton::toggled, t.context,
                     [&flags = t.flags] { if (!GV_LoadingSettings) Apply(flags, M); });
    // Recording is an operator's; without one the switch's change is not taken.
    QObject::connect(t.w.button(QStringLiteral("scGPToggleSwitch_AllowAutoRec")), &QAbstractButton::toggled, t.context,
                     [&flags = t.flags] { if (GF_OperatorLoggedIn()) Apply(flags, M | A); });
    t.OnSelect(t.w.scGPComboBox_SpeedSetTuning, M);
    t.OnSelect(t.w.scGPComboBox_VideoCodec, M);
    t.OnSelect(t.w.scComboBox_MasterAccounts, M | A);
    t.OnSelect(t.w.scGPComboBox_ConnectionServer, M | R);
    for (const char* name : {"scEdit_Impersonation", "scPasswordEdit_Impersonation", "scPasswordEdit_Impersonation_Check"})
        t.OnText(name, M);
    for (const char* name : {"scEdit_CompanyName", "scEdit_ComputerDescription", "scGPEdit_CustomRecordingPath"})
        t.OnText(name, M | A);
    for (const char* name : {"scPasswordEdit_UnattendedAccess", "scPasswordEdit_UnattendedAccess_Check"})
        t.OnText(name, A);
    for (const char* name : {"scEdit_AddressProxy", "scEdit_Portproxy", "scEdit_UsernameProxy", "scPasswordEdit_PasswordProxy"})
        t.OnText(name, M | R);
}

void TrackSwitchPanels(const Tracker& t) {
    const SettingsWidgets& w = t.w;
    t.OnPanel(w.configurationPanel, M);
    t.OnPanel(w.impersonationPanel, M);
    ToggleSwitch* addressBook = w.addressBookPanel.toggle;
    t.OnPanel(w.addressBookPanel, M, [addressBook] { addressBook->setProperty("Tag", 1); });
    t.OnPanel(w.unattendedPanel, M | A);
    t.OnPanel(w.masterAccountPanel, M | A, [&w] { ShowAccountVerified(w, QString()); });
    t.OnPanel(w.proxyPanel, M | A | R);
    QAbstractButton* detect = w.button(QStringLiteral("scGPToggleSwitch_DetectProxyServer"));
    t.OnToggle("scGPToggleSwitch_DetectProxyServer", M | R, [panel = w.proxyPanel, detect] {
        ApplySwitchToPanel(panel);
        if (!panel.toggle->isChecked())
            detect->setChecked(false);
    });
    QToolButton* add = w.scGPGlyphButton_addIPID;
    t.OnToggle("scGPToggleSwitchRestrictIDIP", M, [add, toggle = w.button(QStringLiteral("scGPToggleSwitchRestrictIDIP"))] {
        add->setEnabled(toggle->isChecked());
    });
    QAbstractItemModel* list = w.scListBox_RestrictedIDIP->model();
    QObject::connect(list, &QAbstractItemModel::rowsInserted, t.context, [&flags = t.flags] { Apply(flags, M); });
    QObject::connect(list, &QAbstractItemModel::rowsRemoved, t.context, [&flags = t.flags] { Apply(flags, M); });
}

void TrackPasswordPairs(const Tracker& t) {
    for (const PasswordPair& pair : t.w.pairs())
        for (PasswordEdit* box : {pair.box, pair.check}) {
            new FirstKeyWatch(box, t.flags, t.context);
            QObject::connect(box, &QLineEdit::textEdited, t.context, [&w = t.w] { CheckPasswordPairs(w); });
        }
}

}  // namespace

void ConnectChangeTracking(const SettingsWidgets& Widgets, SettingsChangeFlags& Flags, QObject* Context) {
    const Tracker tracker{Widgets, Flags, Context};
    TrackSimpleControls(tracker);
    TrackSwitchPanels(tracker);
    TrackPasswordPairs(tracker);
}
