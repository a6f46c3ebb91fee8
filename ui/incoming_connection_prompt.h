#pragma once
// The approval prompt of an incoming connection: the controller's identity, the three permissions
// the connection would get, "Accept" (with the permissions as the user left them) and "Refuse".
// Unanswered, it refuses by itself 30000 ms after it was made (not after it was shown), on the
// program's clock, ending its modal loop without any input.
//
// Threads: main thread only.

#include "server/incoming_admission.h"
#include "ui/borderless_dialog.h"

class QLabel;
class QPushButton;
class TTHCloseForm;
class ToggleSwitch;

class TFMessageIncomingConnection final : public TBorderlessDialog {
public:
    static constexpr int kCloseTimerIntervalMs = 30000;
    static constexpr int kWidth = 367;
    static constexpr int kHeight = 359;

    // Refuses by default; the closing clock starts here.
    explicit TFMessageIncomingConnection(QWidget* Owner = nullptr);
    ~TFMessageIncomingConnection() override;

    // Set by the caller before showing, read after.
    bool _allowFileSharing = true;
    bool _allowOnlyVieving = false;
    bool _shareClipboard = true;
    bool _aborted = true;
    QString _idIncomingConnection;
    QString _pcNameIncomingConnection;
    QString _ipIncomingConnection;

    QLabel* scGPLabel_question;
    QLabel* scGPLabel_info;
    QLabel* scGPLabel_info2;
    QLabel* scLabel_TextIncomingConnections;
    ToggleSwitch* scCheckBox_AllowRemoteControl;
    ToggleSwitch* scGPToggleSwitch_ShareClipboard;
    ToggleSwitch* scGPToggleSwitch_allowFileSharing;
    QPushButton* btnAnnulla;
    QPushButton* OkButton;

protected:
    void showEvent(QShowEvent* Event) override;
    void CloseButtonClicked() override { Refuse(); }

private:
    void FormShow();
    void Accept();
    void Refuse();

    TTHCloseForm* _THCloseForm;
};

// Shows the prompt for `request` modally and gives the answer; while it is open,
// CloseIncomingConnectionPrompt reaches it. Main thread.
IncomingPromptAnswer ShowIncomingConnectionPrompt(const IncomingPromptRequest& request, QWidget* owner = nullptr);
// Closes the open prompt when it asks about `controllerId` (it counts as refused); nothing
// otherwise. Main thread.
void CloseIncomingConnectionPrompt(const QString& controllerId);
// The prompt open now, null when none (the program-wide variable the admission closes it by).
TFMessageIncomingConnection* OpenIncomingConnectionPrompt();
