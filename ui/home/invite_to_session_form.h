#pragma once
// "Connection request": invites one or more controllers, by their nine-digit IDs separated by
// commas, to connect to this computer within a chosen time, with a note and the permissions such
// a session gets. "Send invitation" is enabled only while every comma-separated part, its blanks
// removed, is a nine-digit number above 0. The own ID among them is refused with a warning and
// nothing is sent; otherwise the window's SendInviteToSession sends one "session_invite" per ID.
// The dialog closes itself after a send attempt, on Cancel and on the title-bar button.
//
// Threads: main thread.

#include "foundation/custom_types.h"
#include "mainform/main_form_interface.h"
#include "ui/borderless_dialog.h"

#include <QObject>
#include <cstdint>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// A validity entry of the list: a count of a time unit.
class TInviteDuration : public QObject {
public:
    TInviteDuration(CT_TimeUnit Units, int64_t Value, QObject* Parent) : QObject(Parent), Units(Units), Value(Value) {}
    const CT_TimeUnit Units;
    const int64_t Value;
};

class TForm_InviteToSession : public TBorderlessDialog {
public:
    static constexpr int kMaxIdsLength = 49;
    static constexpr int kMaxNoteLength = 250;

    TForm_InviteToSession(QWidget* Owner, MainFormHandle<IAddressBookRole> Main);

    // Set by the opener from the current settings before showing; rewritten from the switches on
    // sending.
    bool _allowFileSharing = false;
    bool _allowOnlyVieving = false;
    bool _shareClipboard = false;
    bool _NeedApprovation = false;

    QLineEdit* scGPEdit_ToClientID;
    QComboBox* scGPComboBox_Validity;
    QPlainTextEdit* scGPMemo_InvitationNote;
    QAbstractButton* scCheckBox_AllowRemoteControl;
    QAbstractButton* scGPToggleSwitch_ShareClipboard;
    QAbstractButton* scGPToggleSwitch_allowFileSharing;
    QAbstractButton* scGPToggleSwitch_requireConfirmInConn;
    QPushButton* btnSendInvite;
    QPushButton* btnAnnulla;

    // The selected validity entry; null when none is selected.
    const TInviteDuration* SelectedDuration() const;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void BuildControls();
    void FillValidityList();
    void CheckInput();
    void btnOKClick();
    void SendInvitation();

    MainFormHandle<IAddressBookRole> _fmain;
};

// The ID text passes: every part between commas, blanks removed, is nine digits above 0.
bool InviteIdsValid(const QString& Ids);
