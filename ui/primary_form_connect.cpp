// The window's outgoing connections: the home page's connect button (also Enter in its password
// box), the connections other parts start through the window's interface, and the connect-back
// of received invitations, all through one outgoing connection.

#include "desktopcontrol/zrtc_desktop_control.h"
#include "foundation/global_vars.h"
#include "server/outgoing_connection.h"
#include "server/server_hub.h"
#include "ui/main_thread_sync_calls.h"
#include "ui/primary_form.h"
#include "ui/primary_form_outgoing.h"
#include "viewerlink/desktop_viewer_links.h"

#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QThread>

void TPrimaryForm::CreateOutgoingConnection() {
    FOutgoingWindow = std::make_unique<PrimaryFormOutgoingWindow>(PrimaryFormOutgoingParts{
        .owner = this,
        .widgets = &FWidgets,
        .windowAlive = [this] { return Alive(); },
        .isControllingThisComputer = [control = std::weak_ptr(RTCDesktopControl)](const QString& id) {
            const auto held = control.lock();
            return held && held->GetControls().IsControl(id);
        },
    });
    FOutgoing = std::make_unique<OutgoingConnection>(OutgoingConnectionParts{
        .window = FOutgoingWindow.get(),
        .viewerLinks = FViewerLinks.get(),
        .hub = FServerHub.get(),
        .signallingConnected = [this] { return GetClientStatus() == CT_TClientState::Connected; },
    });
    FOutgoingWindow->setAbortAttempt([connection = FOutgoing.get()] { connection->Abort(); });
    connect(FWidgets.BT_connetti, &QPushButton::clicked, this, [this] { ClickConnettiButton(nullptr); });
    connect(FWidgets.scGPPasswordEdit_HomeConnect, &QLineEdit::returnPressed, this,
            [this] { ClickConnettiButton(nullptr); });
}

void TPrimaryForm::ConnectToHost(const QString& HostId, const QString& Pwd, const QString& Hashed_password,
                                 const QString& sender, const QString& AllowFileSharing,
                                 const QString& AllowOnlyVieving, const QString& ShareClipboard,
                                 const QString& NeedApprovation) {
    if (FOutgoing)
        FOutgoing->ConnectToHost(HostId, Pwd, Hashed_password, sender,
                                 {.AllowFileSharing = AllowFileSharing,
                                  .AllowOnlyVieving = AllowOnlyVieving,
                                  .ShareClipboard = ShareClipboard,
                                  .NeedApprovation = NeedApprovation});
}

// The status thread calls this when the link reaches Connected. The connection it may start
// fills the home page and runs the modal progress dialog, so it runs on the main thread while the
// caller waits (given up when the window ends first).
void TPrimaryForm::CheckAndGetAutomaticConnect() {
    FSyncCalls->RunAndWait(
        [this] {
            if (FOutgoing)
                FOutgoing->CheckAndGetAutomaticConnect();
        },
        [this] { return Alive(); });
}

void TPrimaryForm::Answer(const QString& id, TZRTCVideoQualty VQuality) {
    if (FOutgoing)
        FOutgoing->Answer(id, VQuality);
}

// The pipe server calls these two on its own thread: they go to the main thread in the order they
// came, without waiting, so that a connection attempt that opens a dialog there does not hold up
// the pipe. The waiting password travels with its click: a later hand-over may replace it before
// the main thread gets to this one.
void TPrimaryForm::Seted_IDTargetHost(const QString& id) {
    QMetaObject::invokeMethod(this, [this, id] { FWidgets.ed_IDTargetHost->setText(id); }, Qt::AutoConnection);
}

void TPrimaryForm::ClickConnettiButton(QObject*) {
    if (QThread::currentThread() == thread()) {
        if (FOutgoing)
            FOutgoing->BT_connettiClick();
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this, password = GV_AutoConnectPassword.get()] {
            GV_AutoConnectPassword = password;
            if (FOutgoing)
                FOutgoing->BT_connettiClick();
        },
        Qt::QueuedConnection);
}
