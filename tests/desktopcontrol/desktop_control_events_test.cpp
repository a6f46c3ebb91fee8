// The session component's event table: each kind reaches the handler registered for it and no
// other, a kind nobody registered for is counted and goes nowhere, and a table replaced while
// other threads raise through the component is never read half-assigned (run under TSan).
#include "desktopcontrol/desktop_control_events.h"

#include "desktopcontrol/zrtc_desktop_control.h"
#include "tests/support/desktop_control_fixture.h"

#include <QStringList>
#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace control_event;

// Every kind once, with fields a mix-up would show.
auto EveryKind() {
    return std::make_tuple(
        OnAddControl{TControlPC::Create({.id = QStringLiteral("add")})},
        OnDeleteControl{TControlPC::Create({.id = QStringLiteral("delete")})},
        OnReceiveChatMessage{QStringLiteral("1"), QStringLiteral("chat")},
        OnReceiveCMDAppMessage{QStringLiteral("2"), QStringLiteral("CReboot")}, OnActiveMonitorChange{3},
        OnStartStreaming{4}, OnStopStreaming{5}, OnPeerConnectionStatusChange{QStringLiteral("6"), pcCONNECTED},
        OnReceiveFileToPrint{QStringLiteral("7"), QStringLiteral("job"), QStringLiteral("Doc"),
                             TFileToPrintStatus::Complete, QByteArray("%PDF")},
        OnSendingfileToPrint{QStringLiteral("8"), QStringLiteral("job"), TFileToPrintStatus::Sending, 40, 3, 2},
        OnPeerEvent{QStringLiteral("9"), TPerrEvent::TPE_DropPath},
        OnScreenResolutionChange{10,
                                 TZRTCScreenResolution{.id = QStringLiteral("m"), .Name = QStringLiteral("1920x1080")}},
        OnReceiveClipboard{nullptr, QStringLiteral("CLIPTXT"), QStringLiteral("text")},
        OnReceiveRigths{nullptr, true, false});
}

// What a handler saw, as one line per event.
QString Line(const OnAddControl& e) { return QStringLiteral("AddControl ") + e.ControlConnected->GetIdRemote(); }
QString Line(const OnDeleteControl& e) { return QStringLiteral("DeleteControl ") + e.ControlConnected->GetIdRemote(); }
QString Line(const OnReceiveChatMessage& e) {
    return QStringLiteral("ReceiveChatMessage ") + e.idPeer + QLatin1Char(' ') + e.Msg;
}
QString Line(const OnReceiveCMDAppMessage& e) {
    return QStringLiteral("ReceiveCMDAppMessage ") + e.idPeer + QLatin1Char(' ') + e.Msg;
}
QString Line(const OnActiveMonitorChange& e) { return QStringLiteral("ActiveMonitorChange %1").arg(e.ActiveMonitor); }
QString Line(const OnStartStreaming& e) { return QStringLiteral("StartStreaming %1").arg(e.ActiveMonitor); }
QString Line(const OnStopStreaming& e) { return QStringLiteral("StopStreaming %1").arg(e.ActiveMonitor); }
QString Line(const OnPeerConnectionStatusChange& e) {
    return QStringLiteral("PeerConnectionStatusChange %1 %2").arg(e.id).arg(int(e.State));
}
QString Line(const OnReceiveFileToPrint& e) {
    return QStringLiteral("ReceiveFileToPrint %1 %2 %3 %4 %5")
        .arg(e.id, e.idFile, e.TitleDoc)
        .arg(int(e.Status))
        .arg(QString::fromLatin1(e.fileToPrint));
}
QString Line(const OnSendingfileToPrint& e) {
    return QStringLiteral("SendingfileToPrint %1 %2 %3 %4 %5 %6")
        .arg(e.id, e.idFile)
        .arg(int(e.Status))
        .arg(e.Progress)
        .arg(e.ToSend)
        .arg(e.Sending);
}
QString Line(const OnPeerEvent& e) { return QStringLiteral("PeerEvent %1 %2").arg(e.id).arg(int(e.EventType)); }
QString Line(const OnScreenResolutionChange& e) {
    return QStringLiteral("ScreenResolutionChange %1 %2").arg(e.ActiveMon).arg(e.ScreenSetting.Name);
}
QString Line(const OnReceiveClipboard& e) {
    return QStringLiteral("ReceiveClipboard ") + e.ClipbrdFormat + QLatin1Char(' ') + e.Values;
}
QString Line(const OnReceiveRigths& e) {
    return QStringLiteral("ReceiveRigths %1 %2").arg(int(e.AllowControl)).arg(int(e.AllowFileSharing));
}

template <class Each>
void ForEveryKind(Each&& each) {
    std::apply([&](const auto&... event) { (each(event), ...); }, EveryKind());
}

TEST(DesktopControlEvents, EachKindReachesItsOwnHandlerWithItsFields) {
    QStringList heard;
    TZRTCDesktopControlEvents table;
    ForEveryKind([&](const auto& event) {
        using Kind = std::decay_t<decltype(event)>;
        table.on<Kind>([&heard](const Kind& e) { heard << Line(e); });
    });
    ForEveryKind([&](const auto& event) {
        heard.clear();
        EXPECT_TRUE(table.Raise(event));
        EXPECT_EQ(heard, QStringList{Line(event)});
    });
    EXPECT_EQ(table.Undelivered(), 0u);
}

TEST(DesktopControlEvents, AKindNobodyRegisteredForIsCountedAndGoesNowhere) {
    QStringList heard;
    TZRTCDesktopControlEvents table;
    table.on<OnPeerEvent>([&](const OnPeerEvent& e) { heard << Line(e); });
    ForEveryKind([&](const auto& event) {
        using Kind = std::decay_t<decltype(event)>;
        EXPECT_EQ(table.Handles<Kind>(), (std::is_same_v<Kind, OnPeerEvent>));
        EXPECT_EQ(table.Raise(event), (std::is_same_v<Kind, OnPeerEvent>));
    });
    EXPECT_EQ(heard, QStringList{Line(std::get<OnPeerEvent>(EveryKind()))});
    EXPECT_EQ(table.Undelivered(), std::tuple_size_v<decltype(EveryKind())> - 1);

    // An edited copy goes on counting for the same owner; an empty handler unhooks its kind.
    TZRTCDesktopControlEvents edited = table;
    edited.on<OnPeerEvent>(nullptr);
    EXPECT_FALSE(edited.Raise(std::get<OnPeerEvent>(EveryKind())));
    EXPECT_EQ(table.Undelivered(), std::tuple_size_v<decltype(EveryKind())>);
    EXPECT_TRUE(table.Handles<OnPeerEvent>());
}

// The component's raisers take the table current at the moment; an edit publishes a new table.
// Raisers on three threads, one editor swapping the handler between two counters: every raise
// reaches exactly one of them.
using DesktopControlEventsOfTheComponent = DesktopControlFixture;

TEST_F(DesktopControlEventsOfTheComponent, ATableReplacedWhileOthersRaiseIsNeverReadHalfAssigned) {
    // Each counter held by the handlers that count into it, so a table still being raised keeps it.
    auto first = std::make_shared<std::atomic<int>>(0);
    auto second = std::make_shared<std::atomic<int>>(0);
    const auto hookTo = [&](const std::shared_ptr<std::atomic<int>>& counter) {
        Control->EditEvents([&](TZRTCDesktopControlEvents& events) {
            events.on<OnReceiveCMDAppMessage>([counter](const OnReceiveCMDAppMessage& e) {
                if (e.Msg == QLatin1String("CReboot"))
                    ++*counter;
            });
        });
    };
    hookTo(first);

    constexpr int kRaisers = 3;
    constexpr int kRaisesEach = 2000;
    std::atomic<bool> raising{true};
    std::vector<std::thread> raisers;
    for (int r = 0; r < kRaisers; ++r)
        raisers.emplace_back([&] {
            for (int i = 0; i < kRaisesEach; ++i)
                Control->DoOnReceiveCMDAppMessage(QStringLiteral("1"), QStringLiteral("CReboot"));
        });
    std::thread editor([&] {
        for (int i = 0; raising.load(); ++i)
            hookTo(i % 2 ? first : second);
    });
    for (std::thread& raiser : raisers)
        raiser.join();
    raising = false;
    editor.join();

    EXPECT_EQ(*first + *second, kRaisers * kRaisesEach);
    EXPECT_EQ(Control->Events()->Undelivered(), 0u);
}

}  // namespace
