#pragma once
// The host's desktop event queue: every input event a controller sends (a text message of the
// input grammar or the JSON "SimulateInput" event) is queued by DoEvent and carried out by one
// worker, one event at a time, in the order of the DoEvent calls (desktop_event_interpreter.h).
// The session component creates it once and frees it with itself; events still queued then are
// dropped.

#include "desktopcontrol/desktop_event_interpreter.h"
#include "desktopcontrol/simple_thread_pool.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>

// One queued event; the worker frees it after interpretation, also when that fails.
struct TEventRequest {
    QString cmd;
    QString idPeer;
    bool isJSON = false;
    // Bytes as the peer sent them, decoded on the worker; unset when cmd holds the text.
    std::optional<QByteArray> utf8;
};

class TTDesktopEvent {
public:
    explicit TTDesktopEvent(TDesktopEventServices Services);
    ~TTDesktopEvent();
    TTDesktopEvent(const TTDesktopEvent&) = delete;
    TTDesktopEvent& operator=(const TTDesktopEvent&) = delete;

    // Queues the event and returns at once. Any thread.
    void DoEvent(const QString& cmdline, const QString& PeerId, bool IsJSON);
    // The same for a text message still in the peer's UTF-8: a message that is no valid UTF-8 is
    // abandoned with its log line on the worker. Any thread.
    void DoEventUtf8(const QByteArray& cmdline, const QString& PeerId);
    // Queues a text a controller has typed, as it came in its typed message. Any thread.
    void DoTypeText(const QString& Text, const QString& PeerId);
    // Queues the release of every key controllers may have left down on the host: Shift, Ctrl and
    // Alt (Caps Lock stays) and the special keys, and the key codes lent to characters go back to
    // the keyboard map. Called when the last controller is gone. Any thread.
    void ReleaseHeldKeys();

    // Messages interpreted so far (the worker's counter, readable from any thread).
    int64_t Counter() const { return FCounter.load(); }
    // The worker's character-translated key-down is still unmatched; for tests and the cursor feed.
    bool SpecialKeyTranslatio() const { return FSpecialKeyTranslation.load(); }

private:
    enum class TKind : uint8_t { Text, Json, TypeText, ReleaseKeys };
    struct TQueued {
        TKind Kind = TKind::Text;
        std::unique_ptr<TEventRequest> Request;
    };
    void ProcessEventRequest(std::unique_ptr<TQueued> Item);

    // Held for each event, so that the owner, when the worker's hold is the last one, goes only
    // after the worker is done with this object.
    std::weak_ptr<void> FOwner;
    TDesktopEventInterpreter FInterpreter;  // touched by the worker only
    std::atomic<int64_t> FCounter{0};
    std::atomic<bool> FSpecialKeyTranslation{false};
    // Last: destroyed first, so that the worker stops before the interpreter goes.
    TSimpleThreadPool<TQueued> _FThreadPool;
};
