#pragma once
// What an outgoing connection asks of the main window: the home page's boxes, the message boxes,
// the password and verification-code dialogs, the cursor and the modal progress dialog. The
// window implements it; tests record the calls and script the answers. Every call is made on the
// main thread, except CloseProgressDialog and ShowConnectionFailure, which the connection thread
// makes and the window runs on its own thread before returning.

#include <QString>
#include <optional>

class IOutgoingConnectionWindow {
public:
    virtual ~IOutgoingConnectionWindow() = default;

    // The operator account's token is still valid or was renewed (MAF_CheckTokenExpiry).
    virtual bool CheckTokenExpiry() = 0;
    // `id` controls this computer in a connected session (TControls.IsControl).
    virtual bool IsControllingThisComputer(const QString& id) = 0;

    virtual QString HomeIdText() = 0;
    virtual QString HomePasswordText() = 0;
    virtual void ClearHomePassword() = 0;
    virtual void SetHomeId(const QString& text) = 0;
    virtual void ClearHomeId() = 0;
    virtual void FocusHomePassword() = 0;
    // The boxes' prompts, translated; `error`: in the error colour $000C43F4, else the default.
    virtual void SetHomeIdPrompt(const QString& text, bool error) = 0;
    virtual void SetHomePasswordPrompt(const QString& text, bool error) = 0;
    // The home page's error label (scGPLabel_WrongIdFormat); the text is translated.
    virtual void SetHomeErrorLabel(const QString& text) = 0;

    // "Warning" with a translated text; closeAfterMs 0: stays until the user closes it.
    virtual void ShowWarning(const QString& text, int closeAfterMs) = 0;
    // The modal host-password dialog (TFRM_REQUEST_PASSWORD); nullopt when cancelled.
    virtual std::optional<QString> AskHostPassword() = 0;
    // The modal second-factor dialog (TForm_OtpCodeRequest); `previousInvalid` makes it say the
    // last code was not valid. nullopt when cancelled; an empty code when confirmed without one.
    virtual std::optional<QString> AskVerificationCode(bool previousInvalid) = 0;

    virtual void SetBusyCursor(bool busy) = 0;
    // Shows the progress dialog for `hostId` modally; returns when it has closed.
    virtual void RunProgressDialog(const QString& hostId) = 0;
    // Closes the progress dialog if it is open. Any thread.
    virtual void CloseProgressDialog() = 0;
    // The failed attempt's "Warning", closing by itself after 10 s. Any thread; returns after
    // the box was shown.
    virtual void ShowConnectionFailure(const QString& text) = 0;
};
