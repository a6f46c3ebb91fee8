// DisconnectControl between two real session components whose clients talk through the fake
// library's relay: the controller's side receives the close code of the reason and reacts to it,
// and the host's call with that controller is closed.

#include "tests/support/qt_pump_until.h"
#include "tests/support/session_component_pair.h"
#include "ui/hostsession/control_disconnect.h"

namespace {

using namespace std::chrono_literals;

class ControlDisconnectPair : public SessionComponentPair {
protected:
    QString ControllerLog() { return LogText(Controller); }
};

TEST_F(ControlDisconnectPair, TheControllerHearsTheReasonAndTheHostsCallEnds) {
    const QString controller = QString::fromLatin1(kControllerId);
    TControlPCDescription description;
    description.id = controller;
    description.Device = QStringLiteral("PC");
    Host.Control->GetControls().AddOrReplace(TControlPC::Create(description));
    QStringList missing;
    DisconnectControl(controller, CT_TReasonsToDisconnect::toRestart,
                      HostSessionLinks::Through(Host.Client, Host.Control, {}),
                      [&](const QString& id) { missing << id; });
    EXPECT_TRUE(missing.isEmpty());
    // The components hand some of their work to this thread: it runs its events while waiting.
    EXPECT_TRUE(PumpQtUntil([&] { return ControllerLog().contains(QStringLiteral("ConnCloseTR received")); }, 20s))
        << ControllerLog().toStdString();
    EXPECT_TRUE(PumpQtUntil([&] { return !Host.Client->ContainPeer(controller); }, 20s));
}

}  // namespace
