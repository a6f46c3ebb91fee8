#include "ui/home/invite_to_session_form.h"

#include "foundation/global_vars.h"
#include "foundation/language_lookup.h"
#include "foundation/program_log.h"
#include "foundation/string_utils.h"
#include "ui/form_translation.h"
#include "ui/kit/toggle_switch.h"
#include "ui/message_functions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace {

constexpr int kIdLength = 9;

struct ValidityEntry {
    CT_TimeUnit units;
    int64_t value;
};

constexpr std::array<ValidityEntry, 10> kValidityEntries{{
    {CT_TimeUnit::minutes, 10}, {CT_TimeUnit::minutes, 30}, {CT_TimeUnit::minutes, 60},
    {CT_TimeUnit::hours, 2},    {CT_TimeUnit::hours, 4},    {CT_TimeUnit::hours, 12},
    {CT_TimeUnit::hours, 24},   {CT_TimeUnit::days, 2},     {CT_TimeUnit::days, 5},
    {CT_TimeUnit::days, 7},
}};

QString CaptionPattern(CT_TimeUnit units) {
    switch (units) {
    case CT_TimeUnit::hours:
        return QStringLiteral("@1 hours");
    case CT_TimeUnit::days:
        return QStringLiteral("@1 days");
    default:
        return QStringLiteral("@1 minutes");
    }
}

// Digits only: a sign would make a number of the part, but no identifier that can be sent.
bool IdPartValid(const QString& part) {
    const QString id = RemoveBlanks(part);
    if (id.length() != kIdLength)
        return false;
    for (const QChar c : id)
        if (c < u'0' || c > u'9')
            return false;
    return id.toLongLong() > 0;
}

template <class Control>
Control* Named(const char* name, Control* control) {
    control->setObjectName(QLatin1String(name));
    return control;
}

ToggleSwitch* Switch(const char* name, const QString& caption, QWidget* parent) {
    auto* toggle = Named(name, new ToggleSwitch(parent));
    toggle->setText(caption);
    return toggle;
}

QLabel* Label(const char* name, const QString& text, QWidget* parent) {
    return Named(name, new QLabel(text, parent));
}

}  // namespace

bool InviteIdsValid(const QString& Ids) {
    if (Ids.isEmpty())
        return false;
    const QStringList parts = Ids.split(QLatin1Char(','));
    for (const QString& part : parts)
        if (!IdPartValid(part))
            return false;
    return true;
}

TForm_InviteToSession::TForm_InviteToSession(QWidget* Owner, MainFormHandle<IAddressBookRole> Main)
    : TBorderlessDialog(Owner, QStringLiteral("Form_InviteToSession"), QSize(538, 469), QStringLiteral("CloseButton_GR")),
      _fmain(std::move(Main)) {
    SetTitleText(QStringLiteral("Connection request"));
    BuildControls();
    scGPMemo_InvitationNote->clear();
    connect(scGPEdit_ToClientID, &QLineEdit::textChanged, this, [this] { CheckInput(); });
    // The box takes no more than the note may carry.
    connect(scGPMemo_InvitationNote, &QPlainTextEdit::textChanged, this, [this] {
        const QString note = scGPMemo_InvitationNote->toPlainText();
        if (note.length() > kMaxNoteLength)
            scGPMemo_InvitationNote->setPlainText(note.left(kMaxNoteLength));
    });
    connect(btnSendInvite, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnAnnulla, &QPushButton::clicked, this, [this] { done(3); });
    LF_ExportCaptions(this);
    LF_TranslateForm(this, 0, false);
}

void TForm_InviteToSession::BuildControls() {
    auto* body = new QVBoxLayout;
    body->setContentsMargins(24, 12, 24, 0);
    body->addWidget(Label("scGPLabel_UpperText", QStringLiteral("Create a link for the connection request"), this));
    scGPEdit_ToClientID = Named("scGPEdit_ToClientID", new QLineEdit(this));
    scGPEdit_ToClientID->setMaxLength(kMaxIdsLength);
    scGPEdit_ToClientID->setPlaceholderText(QStringLiteral("Remote client IDs separated by commas"));
    body->addWidget(scGPEdit_ToClientID);
    scGPComboBox_Validity = Named("scGPComboBox_Validity", new QComboBox(this));
    body->addWidget(scGPComboBox_Validity);
    scGPMemo_InvitationNote = Named("scGPMemo_InvitationNote", new QPlainTextEdit(this));
    scGPMemo_InvitationNote->setPlaceholderText(QStringLiteral("Message details"));
    body->addWidget(scGPMemo_InvitationNote, 1);

    auto* permissions = Named("scGPGroupBox_Permissions", new QGroupBox(QStringLiteral("Permissions"), this));
    auto* column = new QVBoxLayout(permissions);
    scCheckBox_AllowRemoteControl =
        Named("scCheckBox_AllowRemoteControl", new QCheckBox(QStringLiteral("Allow remote control (mouse, keyboard)"), permissions));
    scGPToggleSwitch_ShareClipboard = Switch("scGPToggleSwitch_ShareClipboard", QStringLiteral("Share the clipboard"), permissions);
    scGPToggleSwitch_allowFileSharing = Switch("scGPToggleSwitch_allowFileSharing", QStringLiteral("Allow file sharing"), permissions);
    scGPToggleSwitch_requireConfirmInConn = Switch("scGPToggleSwitch_requireConfirmInConn",
                                                   QStringLiteral("Request confirmation for incoming connections"), permissions);
    for (QWidget* control : {static_cast<QWidget*>(scCheckBox_AllowRemoteControl), static_cast<QWidget*>(scGPToggleSwitch_ShareClipboard),
                             static_cast<QWidget*>(scGPToggleSwitch_allowFileSharing),
                             static_cast<QWidget*>(scGPToggleSwitch_requireConfirmInConn)})
        column->addWidget(control);
    body->addWidget(permissions);

    btnAnnulla = Named("btnAnnulla", new QPushButton(QStringLiteral("Cancel"), this));
    btnSendInvite = Named("btnSendInvite", new QPushButton(QStringLiteral("Send invitation"), this));
    btnSendInvite->setEnabled(false);
    BodyLayout()->addLayout(body, 1);
    AddButtonRow({btnAnnulla, btnSendInvite});
}

void TForm_InviteToSession::showEvent(QShowEvent* Event) {
    TBorderlessDialog::showEvent(Event);
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    scGPToggleSwitch_allowFileSharing->setChecked(_allowFileSharing);
    scCheckBox_AllowRemoteControl->setChecked(!_allowOnlyVieving);
    scGPToggleSwitch_ShareClipboard->setChecked(_shareClipboard);
    scGPToggleSwitch_requireConfirmInConn->setChecked(_NeedApprovation);
    FillValidityList();
    CheckInput();
}

// Each entry owns its duration; a second show replaces the entries of the first.
void TForm_InviteToSession::FillValidityList() {
    for (int index = 0; index < scGPComboBox_Validity->count(); ++index)
        delete scGPComboBox_Validity->itemData(index).value<QObject*>();
    scGPComboBox_Validity->clear();
    for (const ValidityEntry& entry : kValidityEntries) {
        auto* duration = new TInviteDuration(entry.units, entry.value, scGPComboBox_Validity);
        scGPComboBox_Validity->addItem(LF_TradStrArgs(CaptionPattern(entry.units), {QString::number(entry.value)}),
                                       QVariant::fromValue<QObject*>(duration));
    }
    scGPComboBox_Validity->setCurrentIndex(0);
}

const TInviteDuration* TForm_InviteToSession::SelectedDuration() const {
    return dynamic_cast<const TInviteDuration*>(scGPComboBox_Validity->currentData().value<QObject*>());
}

void TForm_InviteToSession::CheckInput() {
    btnSendInvite->setEnabled(false);
    if (scGPComboBox_Validity->currentText().isEmpty())
        return;
    btnSendInvite->setEnabled(InviteIdsValid(scGPEdit_ToClientID->text()));
}

void TForm_InviteToSession::btnOKClick() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    btnSendInvite->setEnabled(false);
    btnAnnulla->setEnabled(false);
    CloseButton()->setEnabled(false);
    try {
        SendInvitation();
    } catch (const std::exception& error) {
        GF_WriteLog(QStringLiteral("[TForm_InviteToSession.btnOKClick] EX: ") + QString::fromUtf8(error.what()), true);
    }
    QApplication::restoreOverrideCursor();
    done(1);
}

void TForm_InviteToSession::SendInvitation() {
    _allowFileSharing = scGPToggleSwitch_allowFileSharing->isChecked();
    _allowOnlyVieving = !scCheckBox_AllowRemoteControl->isChecked();
    _shareClipboard = scGPToggleSwitch_ShareClipboard->isChecked();
    _NeedApprovation = scGPToggleSwitch_requireConfirmInConn->isChecked();
    const QStringList ids = RemoveBlanks(scGPEdit_ToClientID->text()).split(QLatin1Char(','));
    if (ids.contains(RemoveBlanks(GV_IDRemote.get()))) {
        MU_ShowWarning(QStringLiteral("Warning"), QStringLiteral("Cannot send invite to yourself, please remove your Id"));
        return;
    }
    const TInviteDuration* duration = SelectedDuration();
    if (!duration)
        return;
    const QString note = scGPMemo_InvitationNote->toPlainText();
    _fmain.with([&](IAddressBookRole& main) {
        main.SendInviteToSession(ids, duration->Units, duration->Value, note, _allowFileSharing, _allowOnlyVieving,
                                 _shareClipboard, _NeedApprovation);
    });
}
