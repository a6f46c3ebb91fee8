#include "ui/incoming_connection_prompt.h"

#include "foundation/language_lookup.h"
#include "foundation/string_utils.h"
#include "ui/auto_close_timer.h"
#include "ui/form_translation.h"
#include "ui/kit/toggle_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The prompt on screen; main thread only, so a plain pointer that clears itself suffices.
QPointer<TFMessageIncomingConnection> GV_MessageIncomingConnection;

QLabel* NamedLabel(QWidget* parent, const char* name, const QString& text = {}) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    return label;
}

ToggleSwitch* NamedSwitch(QWidget* parent, const char* name, const char* caption) {
    auto* toggle = new ToggleSwitch(parent);
    toggle->setObjectName(QLatin1String(name));
    toggle->setCheckable(true);
    toggle->SetCaptionOn(QLatin1String(caption));
    toggle->SetCaptionOff(QLatin1String(caption));
    return toggle;
}

}  // namespace

TFMessageIncomingConnection::TFMessageIncomingConnection(QWidget* Owner)
    : TBorderlessDialog(Owner, QStringLiteral("FMessageIncomingConnection"), QSize(kWidth, kHeight),
                        QStringLiteral("scGPGlyphButton_Close")) {
    // The count runs from the creation: a prompt waiting behind another window still ends in time.
    _THCloseForm = new TTHCloseForm(this, kCloseTimerIntervalMs, [this] { reject(); });
    _THCloseForm->Start();

    QWidget* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    scGPLabel_question = NamedLabel(body, "scGPLabel_question");
    scGPLabel_info = NamedLabel(body, "scGPLabel_info");
    scGPLabel_info2 = NamedLabel(body, "scGPLabel_info2");
    scLabel_TextIncomingConnections = NamedLabel(body, "scLabel_TextIncomingConnections", QStringLiteral("Permissions"));
    scCheckBox_AllowRemoteControl =
        NamedSwitch(body, "scCheckBox_AllowRemoteControl", "Allow remote control (mouse, keyboard)");
    scGPToggleSwitch_ShareClipboard = NamedSwitch(body, "scGPToggleSwitch_ShareClipboard", "Share the clipboard");
    scGPToggleSwitch_allowFileSharing = NamedSwitch(body, "scGPToggleSwitch_allowFileSharing", "Allow file sharing");
    for (QWidget* control : std::initializer_list<QWidget*>{scGPLabel_question, scGPLabel_info, scGPLabel_info2,
                                                            scLabel_TextIncomingConnections, scCheckBox_AllowRemoteControl,
                                                            scGPToggleSwitch_ShareClipboard, scGPToggleSwitch_allowFileSharing})
        layout->addWidget(control);

    auto* buttons = new QHBoxLayout();
    btnAnnulla = new QPushButton(QStringLiteral("Refuse"), body);
    btnAnnulla->setObjectName(QStringLiteral("btnAnnulla"));
    OkButton = new QPushButton(QStringLiteral("Accept"), body);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    buttons->addWidget(btnAnnulla);
    buttons->addWidget(OkButton);
    layout->addLayout(buttons);
    BodyLayout()->addWidget(body);

    connect(OkButton, &QPushButton::clicked, this, [this] { Accept(); });
    connect(btnAnnulla, &QPushButton::clicked, this, [this] { Refuse(); });
    LF_TranslateForm(this, 0, false);
}

TFMessageIncomingConnection::~TFMessageIncomingConnection() { _THCloseForm->Stop(); }

void TFMessageIncomingConnection::showEvent(QShowEvent* Event) {
    TBorderlessDialog::showEvent(Event);
    FormShow();
}

void TFMessageIncomingConnection::FormShow() {
    SetTitleText(LF_TradStr(QStringLiteral("Connection Request")));
    scGPToggleSwitch_allowFileSharing->setChecked(_allowFileSharing);
    scCheckBox_AllowRemoteControl->setChecked(!_allowOnlyVieving);
    scGPToggleSwitch_ShareClipboard->setChecked(_shareClipboard);
    scGPLabel_question->setText(LF_TradStr(QStringLiteral("Allow this connection?")));
    const QString groupedId = FormatIDRemote(_idIncomingConnection);
    scGPLabel_info->setText(
        _pcNameIncomingConnection.isEmpty()
            ? LF_TradStrArgs(QStringLiteral("From @1"), {groupedId})
            : LF_TradStrArgs(QStringLiteral("From @1 (@2)"), {_pcNameIncomingConnection, groupedId}));
    scGPLabel_info2->setText(_ipIncomingConnection.isEmpty()
                                 ? QString()
                                 : LF_TradStrArgs(QStringLiteral("IP @1 "), {_ipIncomingConnection}));
}

void TFMessageIncomingConnection::Accept() {
    _aborted = false;
    _allowFileSharing = scGPToggleSwitch_allowFileSharing->isChecked();
    _allowOnlyVieving = !scCheckBox_AllowRemoteControl->isChecked();
    _shareClipboard = scGPToggleSwitch_ShareClipboard->isChecked();
    _THCloseForm->Stop();
    accept();
}

void TFMessageIncomingConnection::Refuse() {
    _aborted = true;
    _THCloseForm->Stop();
    reject();
}

IncomingPromptAnswer ShowIncomingConnectionPrompt(const IncomingPromptRequest& request, QWidget* owner) {
    TFMessageIncomingConnection prompt(owner);
    prompt._allowFileSharing = request.allowFileSharing;
    prompt._allowOnlyVieving = request.allowOnlyVieving;
    prompt._shareClipboard = request.shareClipboard;
    prompt._idIncomingConnection = request.idIncomingConnection;
    prompt._pcNameIncomingConnection = request.pcNameIncomingConnection;
    prompt._ipIncomingConnection = request.ipIncomingConnection;
    // A newer prompt may open inside this one's loop; when it ends, this one is the open one again.
    const QPointer<TFMessageIncomingConnection> outer = GV_MessageIncomingConnection;
    GV_MessageIncomingConnection = &prompt;
    prompt.exec();
    GV_MessageIncomingConnection = outer;
    return {.allowFileSharing = prompt._allowFileSharing,
            .allowOnlyVieving = prompt._allowOnlyVieving,
            .shareClipboard = prompt._shareClipboard,
            .aborted = prompt._aborted};
}

void CloseIncomingConnectionPrompt(const QString& controllerId) {
    TFMessageIncomingConnection* prompt = GV_MessageIncomingConnection.data();
    if (!prompt || prompt->_idIncomingConnection != controllerId)
        return;
    prompt->_aborted = true;
    prompt->reject();
}

TFMessageIncomingConnection* OpenIncomingConnectionPrompt() { return GV_MessageIncomingConnection.data(); }
