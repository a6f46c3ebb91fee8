#pragma once
// The main window's handlers of the session component's events, as a recorder: Install hooks the
// eleven events the main window hooks (leaving the other three as they are), and every call is
// kept as one line ("PeerEvent 123 0") with the thread it came on. A test may add a reaction to
// an event by its name.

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
        Control.EditEvents([this](TZRTCDesktopControlEvents& events) {
            events.OnDeleteControl = [this](const IControlPCPtr& c) { Record("DeleteControl", {Id(c)}); };
            events.OnAddControl = [this](const IControlPCPtr& c) { Record("AddControl", {Id(c)}); };
            events.OnReceiveChatMessage = [this](const QString& id, const QString& msg) {
                Record("ReceiveChatMessage", {id, msg});
            };
            events.OnActiveMonitorChange = [this](int32_t monitor) {
                Record("ActiveMonitorChange", {QString::number(monitor)});
            };
            events.OnStopStreaming = [this](int32_t monitor) { Record("StopStreaming", {QString::number(monitor)}); };
            events.OnReceiveCMDAppMessage = [this](const QString& id, const QString& msg) {
                Record("ReceiveCMDAppMessage", {id, msg});
            };
            events.OnReceiveFileToPrint = [this](const QString& id, const QString& idFile, const QString& title,
                                                 TFileToPrintStatus status, const QByteArray& data) {
                Record("ReceiveFileToPrint", {id, idFile, title, QString::number(int(status)),
                                              QString::number(data.size())});
            };
            events.OnSendingfileToPrint = [this](const QString& id, const QString& idFile, TFileToPrintStatus status,
                                                 int32_t progress, int32_t toSend, int32_t sending) {
                Record("SendingfileToPrint", {id, idFile, QString::number(int(status)), QString::number(progress),
                                              QString::number(toSend), QString::number(sending)});
            };
            events.OnPeerEvent = [this](const QString& id, TPerrEvent type) {
                Record("PeerEvent", {id, QString::number(int(type))});
            };
            events.OnScreenResolutionChange = [this](int32_t monitor, const TZRTCScreenResolution& setting) {
                Record("ScreenResolutionChange", {QString::number(monitor), setting.id, setting.Name});
            };
            events.OnReceiveClipboard = [this](const std::shared_ptr<IPeer>& sender, const QString& format,
                                               const QString& values) {
                Record("ReceiveClipboard", {sender ? sender->GetIdPeer() : QString(), format, values});
            };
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
