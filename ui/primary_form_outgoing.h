#pragma once
// The main window as an outgoing connection sees it: the home page's identifier and password
// boxes, their prompts and error label, the host-password dialog, the busy cursor and the modal
// progress dialog, which the connection thread closes. The second-factor dialog does not exist
// yet: a host that asks for a verification code counts as cancelled (logged).
//
// Threads: main thread; CloseProgressDialog and ShowConnectionFailure from the connection thread
// too, which then waits until the main thread has run them (or the window is going).

#include "server/outgoing_connection_window.h"

#include <QPointer>
#include <functional>
#include <memory>

class MainThreadSyncCalls;
class QWidget;
class TFMessageConnectionInProgress;
struct PrimaryFormWidgets;

struct PrimaryFormOutgoingParts {
    QWidget* owner = nullptr;                   // required: the dialogs' owner
    PrimaryFormWidgets* widgets = nullptr;      // required: the home page's boxes
    std::function<bool()> windowAlive;          // required: the waits of other threads give up once false
    std::function<bool(const QString& id)> isControllingThisComputer{};  // empty: false
    std::function<void()> abortAttempt{};       // the progress dialog's Abort
};

class PrimaryFormOutgoingWindow final : public IOutgoingConnectionWindow {
public:
    explicit PrimaryFormOutgoingWindow(PrimaryFormOutgoingParts parts);
    ~PrimaryFormOutgoingWindow() override;
    void setAbortAttempt(std::function<void()> abort) { FParts.abortAttempt = std::move(abort); }

    bool CheckTokenExpiry() override;
    bool IsControllingThisComputer(const QString& id) override;
    QString HomeIdText() override;
    QString HomePasswordText() override;
    void ClearHomePassword() override;
    void SetHomeId(const QString& text) override;
    void ClearHomeId() override;
    void FocusHomePassword() override;
    void SetHomeIdPrompt(const QString& text, bool error) override;
    void SetHomePasswordPrompt(const QString& text, bool error) override;
    void SetHomeErrorLabel(const QString& text) override;
    void ShowWarning(const QString& text, int closeAfterMs) override;
    std::optional<QString> AskHostPassword() override;
    std::optional<QString> AskVerificationCode(bool previousInvalid) override;
    void SetBusyCursor(bool busy) override;
    void RunProgressDialog(const QString& hostId) override;
    void CloseProgressDialog() override;
    void ShowConnectionFailure(const QString& text) override;

private:
    void OnMainThread(const std::function<void()>& work);

    PrimaryFormOutgoingParts FParts;
    std::unique_ptr<MainThreadSyncCalls> FSync;
    QPointer<TFMessageConnectionInProgress> FProgress;
    bool FCloseBeforeOpen = false;  // main thread
    bool FBusy = false;
};
