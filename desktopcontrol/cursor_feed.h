#pragma once
// The cursor feed of a host that streams: one thread per streaming period that every 100 ms reads
// the pointer and tells each registered controller where it is and what it looks like (a text
// command, with the image packet first for a shape that is not a standard one). It is also where
// controllers that are gone leave the registry: those marked disconnected, those the client lost
// more than 5000 ms after their creation, and those a message failed to reach.
//
// The thread holds the component only weakly, for one pass at a time. The screen service
// (screen/screen_service.h) owns it: a task group of the service's runs it, and the session's end
// asks it to end and waits for it. That wait never waits for a pass, which may wait for the main
// thread (OnDeleteControl): a pass holds the component, so the session's end, the component's
// destruction, begins only between passes, and the next pass finds the component gone.
//
// How it ends decides what it leaves behind. Asked to (killthread, the component's stop flag, the
// component gone, the session's X server lost): the registry and the stream stay as they are, so
// a restart keeps its controllers. An empty registry at the end of a pass: nothing is left to do.
// An exception outside a visit: every controller still registered is closed and removed the
// ordinary way, which stops the stream with the last of them.

#include "desktopcontrol/desktop_control_ref.h"
#include "foundation/screen_info_icon.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>
#include <set>

class TCapsLockState;
class TaskGroup;
class TWebRtcClientVcl;

class TTHSendMouseCursorInfo : public std::enable_shared_from_this<TTHSendMouseCursorInfo> {
public:
    // Starts the thread at once on Owner, whose stop ends it like killthread. Nothing starts on an
    // Owner already stopped. Any thread.
    static std::shared_ptr<TTHSendMouseCursorInfo> Create(TDesktopControlRef DesktopControl, TaskGroup& Owner);
    // The thread ends at its next check (it may run one more pass). Any thread.
    void killthread() { _kill.store(true); }
    bool IsTerminated() const { return FTerminated.load(); }

    // The pointer image packet: "CUSTOM", the hot spot's x and y as 16 bits each, high byte first,
    // then the PNG; empty when the record has no image. The receiver takes exactly six bytes of
    // name, so the name written is always "CUSTOM".
    static QByteArray MakeIconPacket(const TScreenInfoIcon& Record);
    // |Mouse|Position|x|y|name|GUI or NoGUI|0|caps|shell|1|
    static QString MakePositionMessage(int32_t X, int32_t Y, const QString& Name, bool GUI, bool Caps, bool Shell);

private:
    enum class TPassEnd { Go, Empty, Asked };
    class TTerminatedAtThreadEnd;
    explicit TTHSendMouseCursorInfo(TDesktopControlRef DesktopControl);
    void Execute();
    bool AskedToEnd(IDesktopControl& Control) const;
    TPassEnd Pass(IDesktopControl& Control, TCapsLockState& Caps);
    void Visit(IDesktopControl& Control, bool Caps, QStringList& Removal);
    // What a pass tells every controller: the position message and, for a custom pointer, the
    // image packet before it (empty otherwise). The same for all of them, so made once a pass:
    // the monitor and desktop queries behind it cost X round trips.
    struct TPassMessage {
        QString Text;
        QByteArray Icon;
    };
    TPassMessage MakePassMessage(IDesktopControl& Control, bool Caps);
    static bool ConnectionUp(TWebRtcClientVcl& Client, const QString& Id);
    // Sends to one controller; false when the position message did not go.
    bool SendTo(IDesktopControl& Control, const QString& Id, const TPassMessage& Message);
    void RemoveListed(IDesktopControl& Control, QStringList& Removal);
    // After an exception: every controller closed and removed, the last removal stopping the stream.
    void CloseEveryControl(IDesktopControl& Control);

    const TDesktopControlRef _DesktopControl;
    std::atomic<bool> _kill{false};
    std::atomic<bool> FTerminated{false};
    TScreenInfoIcon FRecord;
    bool FLastGUI = false;
    bool FCapsSent = false;  // the Caps Lock state the controllers were last told
    // Controllers not told a change because their connection was not up yet: told at the first
    // pass that finds it up.
    std::set<QString> FUntold;
};

using TCursorFeedPtr = std::shared_ptr<TTHSendMouseCursorInfo>;
