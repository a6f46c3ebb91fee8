#pragma once
// The main window's handlers of the session component's events, as a recorder: Install hooks the
// main window's ten events and the resolution change, which the window lets pass (leaving the
// other three as they are), and every call is kept as one line ("PeerEvent 123 0") with the
// thread it came on. A test may add a reaction to an event by its name.

#include "desktopcontrol/zrtc_desktop_control.h"
#include "transport/peer_interface.h"

#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

class FakeMainWindowHandlers {
public:
    struct Call {
        QString Line;
        std::thread::id Thread;
    };

    // The handlers hold this recorder: it must outlive the component's use of them.
    void Install(TZRTCDesktopControl& Control) {
        using namespace control_event;
        Control.EditEvents([this](TZRTCDesktopControlEvents& events) {
            Hook<OnDeleteControl>(events, "DeleteControl",
                                  [](const auto& e) { return QStringList{Id(e.ControlConnected)}; });
            Hook<OnAddControl>(events, "AddControl", [](const auto& e) { return QStringList{Id(e.ControlConnected)}; });
            Hook<OnReceiveChatMessage>(events, "ReceiveChatMessage", [](const auto& e) {
                return QStringList{e.idPeer, e.Msg};
            });
            Hook<OnActiveMonitorChange>(events, "ActiveMonitorChange",
                                        [](const auto& e) { return QStringList{QString::number(e.ActiveMonitor)}; });
            Hook<OnStopStreaming>(events, "StopStreaming",
                                  [](const auto& e) { return QStringList{QString::number(e.ActiveMonitor)}; });
            Hook<OnReceiveCMDAppMessage>(events, "ReceiveCMDAppMessage", [](const auto& e) {
                return QStringList{e.idPeer, e.Msg};
            });
            Hook<OnReceiveFileToPrint>(events, "ReceiveFileToPrint", [](const auto& e) {
                return QStringList{e.id, e.idFile, e.TitleDoc, QString::number(int(e.Status)),
                                   QString::number(e.fileToPrint.size())};
            });
            Hook<OnSendingfileToPrint>(events, "SendingfileToPrint", [](const auto& e) {
                return QStringList{e.id,
                                   e.idFile,
                                   QString::number(int(e.Status)),
                                   QString::number(e.Progress),
                                   QString::number(e.ToSend),
                                   QString::number(e.Sending)};
            });
            Hook<OnPeerEvent>(events, "PeerEvent", [](const auto& e) {
                return QStringList{e.id, QString::number(int(e.EventType))};
            });
            Hook<OnScreenResolutionChange>(events, "ScreenResolutionChange", [](const auto& e) {
                return QStringList{QString::number(e.ActiveMon), e.ScreenSetting.id, e.ScreenSetting.Name};
            });
            Hook<OnReceiveClipboard>(events, "ReceiveClipboard", [](const auto& e) {
                return QStringList{e.Sender ? e.Sender->GetIdPeer() : QString(), e.ClipbrdFormat, e.Values};
            });
        });
    }

    void React(const QString& Event, std::function<void()> Reaction) {
        std::lock_guard lock(FLock);
        FReactions[Event] = std::move(Reaction);
    }
    std::vector<Call> Calls() const {
        std::lock_guard lock(FLock);
        return FCalls;
    }
    QStringList Lines() const {
        QStringList lines;
        for (const Call& call : Calls())
            lines << call.Line;
        return lines;
    }
    // Waits up to `limit` for at least `count` calls.
    bool WaitForCalls(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        std::unique_lock lock(FLock);
        return FCalled.wait_for(lock, limit, [&] { return FCalls.size() >= count; });
    }

private:
    // Every call of the kind recorded as its name followed by what Args makes of the event.
    template <class Kind, class Args>
    void Hook(TZRTCDesktopControlEvents& Events, const char* Event, Args args) {
        Events.on<Kind>([this, Event, args](const Kind& e) { Record(QLatin1String(Event), args(e)); });
    }

    static QString Id(const IControlPCPtr& Control) { return Control ? Control->GetIdRemote() : QString(); }

    void Record(const QString& Event, const QStringList& Args) {
        std::function<void()> reaction;
        {
            std::lock_guard lock(FLock);
            FCalls.push_back({(QStringList{Event} + Args).join(QLatin1Char(' ')), std::this_thread::get_id()});
            if (const auto found = FReactions.find(Event); found != FReactions.end())
                reaction = found->second;
        }
        FCalled.notify_all();
        if (reaction)
            reaction();
    }

    mutable std::mutex FLock;  // guards everything below
    std::condition_variable FCalled;
    std::vector<Call> FCalls;
    std::map<QString, std::function<void()>> FReactions;
};
