#include "desktopcontrol/cursor_feed.h"

#include "desktopcontrol/caps_lock_state.h"
#include "desktopcontrol/controls.h"
#include "foundation/cursor_table.h"
#include "foundation/exception_text.h"
#include "foundation/mouse_cursor_info.h"
#include "foundation/screen_info_messages.h"
#include "foundation/session_desktop_tests.h"
#include "platform/clock.h"
#include "platform/desktop_attachment.h"
#include "platform/task_group.h"
#include "transport/protocol/peer_codec.h"
#include "transport/webrtc_client_vcl.h"

namespace {

constexpr std::chrono::milliseconds kPassPause{100};
constexpr std::chrono::milliseconds kRemovalPause{100};
constexpr int64_t kLostPeerGraceMs = 5000;
constexpr int kSendTimeoutMs = 3000;

void Log(IDesktopControl& Control, const QString& Text, bool Error = false) {
    Control.WriteLog(QStringLiteral("[TTHSendMouseCursorInfo.execute]: ") + Text, Error, false);
}

}  // namespace

// Marks the feed terminated as the last thing its thread lets go. Made first on that thread, it
// goes after every thread-local object made later, the pointer reading's X connection among them.
class TTHSendMouseCursorInfo::TTerminatedAtThreadEnd {
public:
    void Watch(std::shared_ptr<TTHSendMouseCursorInfo> Feed) { FFeed = std::move(Feed); }
    ~TTerminatedAtThreadEnd() {
        if (FFeed)
            FFeed->FTerminated.store(true);
    }

private:
    std::shared_ptr<TTHSendMouseCursorInfo> FFeed;
};

std::shared_ptr<TTHSendMouseCursorInfo> TTHSendMouseCursorInfo::Create(TDesktopControlRef DesktopControl,
                                                                       TaskGroup& Owner) {
    std::shared_ptr<TTHSendMouseCursorInfo> feed(new TTHSendMouseCursorInfo(std::move(DesktopControl)));
    // Terminated means the thread's X connections are closed too: the pointer reading keeps one
    // per thread, closed only when that thread ends.
    Owner.Launch([feed](std::stop_token Stop) {
        thread_local TTerminatedAtThreadEnd end;
        end.Watch(feed);
        const std::stop_callback stopped(Stop, [&feed] { feed->killthread(); });
        feed->Execute();
    });
    return feed;
}

TTHSendMouseCursorInfo::TTHSendMouseCursorInfo(TDesktopControlRef DesktopControl)
    : _DesktopControl(std::move(DesktopControl)), FRecord(FindScreenInfoIcon(QStringLiteral("OCR_NORMAL"))) {
    FRecord.Changed = false;
    FRecord.Custom = false;
}

QByteArray TTHSendMouseCursorInfo::MakeIconPacket(const TScreenInfoIcon& Record) {
    if (Record.Img.isEmpty())
        return {};
    QByteArray packet("CUSTOM");
    const auto put16 = [&](uint32_t value) {
        packet.append(char((value >> 8) & 0xFF));
        packet.append(char(value & 0xFF));
    };
    put16(Record.IconInfo.xHotspot);
    put16(Record.IconInfo.yHotspot);
    packet.append(Record.Img);
    return packet;
}

QString TTHSendMouseCursorInfo::MakePositionMessage(int32_t X, int32_t Y, const QString& Name, bool GUI, bool Caps,
                                                    bool Shell) {
    return EncodePeerMessage(peer_message::PointerReport{.What = QStringLiteral("Position"),
                                                         .X = X,
                                                         .Y = Y,
                                                         .Shape = Name,
                                                         .Desktop = GUI ? QStringLiteral("GUI") : QStringLiteral("NoGUI"),
                                                         .Alt = false,
                                                         .Caps = Caps,
                                                         .Shell = Shell,
                                                         .Alpha = true});
}

bool TTHSendMouseCursorInfo::AskedToEnd(IDesktopControl& Control) const {
    return _kill.load() || Control.GetStopAllThread();
}

void TTHSendMouseCursorInfo::Execute() {
    // The thread works on the session's display: its pointer readings and its own connection.
    DesktopAttachment::AttachToInputDesktop();
    TCapsLockState caps;
    bool asked = false;
    bool failed = false;
    WithDesktopControl(_DesktopControl, [&](IDesktopControl& control) { Log(control, QStringLiteral("START ")); });
    while (!_kill.load()) {
        TPassEnd end = TPassEnd::Asked;
        bool gone = true;
        WithDesktopControl(_DesktopControl, [&](IDesktopControl& control) {
            gone = false;
            try {
                end = Pass(control, caps);
            } catch (...) {
                Log(control, QStringLiteral("EX ") + CurrentExceptionText());
                failed = true;
            }
            if (!failed && end == TPassEnd::Go && caps.Lost()) {
                Log(control, QStringLiteral("display lost, feed ends "), true);
                end = TPassEnd::Asked;
            }
        });
        if (gone || failed || end != TPassEnd::Go) {
            asked = gone || end == TPassEnd::Asked;
            break;
        }
        Clock::sleepFor(kPassPause);
    }
    WithDesktopControl(_DesktopControl, [&](IDesktopControl& control) {
        if (failed)
            CloseEveryControl(control);
        else if (asked || _kill.load())
            Log(control, QStringLiteral("asked to end "));
        Log(control, QStringLiteral("Termninated "));
    });
}

TTHSendMouseCursorInfo::TPassEnd TTHSendMouseCursorInfo::Pass(IDesktopControl& Control, TCapsLockState& Caps) {
    if (Control.GetClientWebRTC()) {
        TControls& controls = Control.GetControls();
        if (controls.Count() > 0) {
            QString error;
            if (!UT_GetMouseCursorInfo2(FRecord, error))
                Log(Control, QStringLiteral("UT_GetMouseCursorInfo2 failed ") + error, true);
            // Caps Lock is told when it differs from what the controllers were last told, so a
            // toggle reaches them without the pointer moving.
            const bool caps = Caps.Active();
            QStringList removal;
            Visit(Control, caps, removal);
            FCapsSent = caps;
            RemoveListed(Control, removal);
        }
        if (controls.Count() == 0) {
            Log(Control, QStringLiteral("all controls disconnected "));
            return TPassEnd::Empty;
        }
    }
    return AskedToEnd(Control) ? TPassEnd::Asked : TPassEnd::Go;
}

void TTHSendMouseCursorInfo::Visit(IDesktopControl& Control, bool Caps, QStringList& Removal) {
    const std::shared_ptr<TWebRtcClientVcl> client = Control.GetClientWebRTC();
    const std::vector<IControlPCPtr> snapshot = Control.GetControls().ToArray();
    std::optional<TPassMessage> message;
    try {
        for (auto it = snapshot.rbegin(); it != snapshot.rend() && !_kill.load(); ++it) {
            const IControlPCPtr& control = *it;
            const QString id = control->GetIdRemote();
            if (control->GetDisconnected()) {
                Removal.append(id);
                continue;
            }
            // A controller the client lost leaves even while the pointer is still: a host left
            // alone would otherwise list it for ever.
            if (!client || !client->ContainPeer(id)) {
                if (control->GetConnectionTimeMs() <= kLostPeerGraceMs)
                    continue;
                control->SetEndReason(TControlEndReason::ControllerLeft);
                control->SetDisconnected(true);
                Removal.append(id);
                continue;
            }
            // A controller whose connection is still being made is told once it is up: a send
            // now would wait for the channels, give up after its time-out and end a session that
            // was only slow to start (over a relay, on a busy computer).
            const bool news = FRecord.Changed || Caps != FCapsSent;
            if (!ConnectionUp(*client, id)) {
                if (news)
                    FUntold.insert(id);
                continue;
            }
            if (FUntold.erase(id) == 0 && !news)
                continue;
            if (_kill.load())
                break;
            if (!message)
                message = MakePassMessage(Control, Caps);
            if (!SendTo(Control, id, *message)) {
                control->SetEndReason(TControlEndReason::ConnectionFailed);
                control->SetDisconnected(true);
                Log(Control, QStringLiteral("close connection with control ") + id +
                                 QStringLiteral(" because fail to send msg "));
                Control.ReqCloseCall(id);
                Removal.append(id);
            } else {
                control->SetIsGUIActive(FLastGUI);
            }
        }
    } catch (...) {
        Log(Control, QStringLiteral("while Ex ") + CurrentExceptionText());
    }
}

TTHSendMouseCursorInfo::TPassMessage TTHSendMouseCursorInfo::MakePassMessage(IDesktopControl& Control, bool Caps) {
    TPassMessage message;
    QString name = FRecord.Name;
    if (FRecord.Custom) {
        message.Icon = MakeIconPacket(FRecord);
        name = message.Icon.isEmpty() ? QStringLiteral("OCR_NORMAL") : QStringLiteral("CUSTOM");
    }
    const int64_t packed = ScreenToMonitorPoint(FRecord.Position.x(), FRecord.Position.y(), Control.GetActiveMonitor());
    const auto x = int32_t(uint32_t(uint64_t(packed) & 0xFFFFFFFFu));
    const auto y = int32_t(uint32_t(uint64_t(packed) >> 32));
    bool shell = false;
    FLastGUI = IsInteractiveDesktopActive(shell);
    message.Text = MakePositionMessage(x, y, name, FLastGUI, Caps, shell);
    return message;
}

bool TTHSendMouseCursorInfo::ConnectionUp(TWebRtcClientVcl& Client, const QString& Id) {
    TWebRtcClientVcl::TPeerRef peer;
    return Client.GetPeer(Id, peer) && peer && PeerConnectionUp(peer->GetConnectionStatus());
}

bool TTHSendMouseCursorInfo::SendTo(IDesktopControl& Control, const QString& Id, const TPassMessage& Message) {
    uint64_t channel = 0;
    if (!Message.Icon.isEmpty())
        Control.SecureSendPackToPeer(Id, TPackType::PkT_Icon, QString(), channel, false, Message.Icon, kSendTimeoutMs);
    channel = 0;
    return Control.SecureSendPackToPeer(Id, TPackType::PkT_TXT, Message.Text, channel, false, QByteArray(),
                                        kSendTimeoutMs);
}

void TTHSendMouseCursorInfo::RemoveListed(IDesktopControl& Control, QStringList& Removal) {
    for (const QString& id : Removal) {
        FUntold.erase(id);
        if (_kill.load())
            break;
        if (const IControlPCPtr removed = Control.GetControls().RemoveById(id))
            Control.DoOnRemoveControl(removed);
        Clock::sleepFor(kRemovalPause);
    }
    Removal.clear();
}

void TTHSendMouseCursorInfo::CloseEveryControl(IDesktopControl& Control) {
    for (const IControlPCPtr& control : Control.GetControls().ToArray()) {
        const QString id = control->GetIdRemote();
        try {
            Control.ReqCloseCall(id);
        } catch (...) {
            Log(Control, QStringLiteral("EX ") + CurrentExceptionText());
        }
        if (const IControlPCPtr removed = Control.GetControls().RemoveById(id))
            Control.DoOnRemoveControl(removed);
    }
}
