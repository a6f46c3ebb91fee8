#pragma once
// One router per side of a session: the host's routes what its controllers send, the
// controller's what its hosts send. A handler is registered for a message type
// (`router.on<peer_message::FolderListRequest>(handler)`) and runs on the executor the router was
// declared with. Before any handler, the mirror rule: the sender must have been admitted in the
// role the router serves, and the gate's one table (peer_gate.h) must let a peer of its standing
// ask for what the message's word asks (a word only a host sends is refused from a controller,
// and the other way). What the router turns away — a malformed message, a refused one, a handler
// that failed — is counted, and logged on its 1st, 2nd, 4th, 8th... occurrence of each reason, so
// that a flooding peer cannot flood the log; nothing is thrown past it.
//
// Handlers are registered before the first Dispatch; Dispatch may then be called from any thread.
// `Context` is what the side hands each handler (the session component, the sender); it provides
// `void Log(const QString& Line, bool Error) const`. A router whose executor posts copies the
// context into the task: such a context owns what it refers to.

#include "foundation/exception_text.h"
#include "transport/peer_gate.h"
#include "transport/protocol/peer_codec.h"
#include "transport/protocol/peer_messages.h"

#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>
#include <variant>

enum class PeerRouteResult : uint8_t {
    Handled,    // the handler ran (inline executor) and returned
    Posted,     // the handler was handed to the executor
    NoHandler,  // a message this side takes but does nothing with
    Refused,    // the mirror rule or the gate turned it away
    Failed,     // the handler failed (logged)
};

// Which thread runs a router's handlers, declared once with the router.
struct PeerExecutor {
    const char* Name = "the dispatching thread";
    // Runs the task; null: the handler runs at once on the thread that dispatches.
    std::function<void(std::function<void()>)> Post{};

    static PeerExecutor DispatchingThread() { return {}; }
};

// A router's count of what it turned away, by reason.
class PeerRouterTally {
public:
    enum Reason : uint8_t { Malformed, Refused, Failed, ReasonCount };
    // Counts one; true when this one is to be logged (the 1st, 2nd, 4th, 8th...).
    bool Count(Reason Why);
    uint64_t Counted(Reason Why) const { return FCounts[Why].load(); }

private:
    std::array<std::atomic<uint64_t>, ReasonCount> FCounts{};
};

template <class Context>
class PeerRouter {
public:
    // Serves: the role this side admitted the senders it routes in (the host's router serves
    // peers admitted as controllers).
    PeerRouter(const char* Name, PeerRole Serves, PeerExecutor Executor)
        : FName(Name), FServes(Serves), FExecutor(std::move(Executor)) {}

    // `on<Message>(callable)`, or `on(function)` with the type taken from the function's first
    // parameter. A type registered again replaces its handler.
    template <class Message, class Callable>
    PeerRouter& on(Callable&& Handler) {
        FHandlers[IndexOf<Message>()] = [Handler = std::forward<Callable>(Handler)](const PeerMessage& M,
                                                                                     const Context& C) {
            Handler(std::get<Message>(M), C);
        };
        return *this;
    }
    template <class Message>
    PeerRouter& on(void (*Handler)(const Message&, const Context&)) {
        return on<Message, void (*)(const Message&, const Context&)>(std::move(Handler));
    }

    PeerRouteResult Dispatch(const PeerMessage& Message, const PeerStanding& Sender, const Context& Call) {
        const char* word = PeerMessageWord(Message);
        if (Sender.Role != FServes || !PeerGate::Judge(Sender, PeerMessageAction(Message))) {
            if (FTally.Count(PeerRouterTally::Refused))
                Call.Log(Prefix() + QLatin1String(word) + QStringLiteral(" refused from a ") +
                             (Sender.Role == PeerRole::Controller ? QStringLiteral("controller") : QStringLiteral("host")) +
                             Times(PeerRouterTally::Refused),
                         true);
            return PeerRouteResult::Refused;
        }
        const Route& handler = FHandlers[Message.index()];
        if (!handler)
            return PeerRouteResult::NoHandler;
        if (FExecutor.Post) {
            FExecutor.Post([this, handler, Message, Call] { Run(handler, Message, Call); });
            return PeerRouteResult::Posted;
        }
        return Run(handler, Message, Call);
    }

    // A text the codec could not read as a kind it knows: counted and logged (rate-limited).
    void NoteMalformed(const PeerDecoded& Decoded, const Context& Call) {
        if (FTally.Count(PeerRouterTally::Malformed))
            Call.Log(Prefix() + QStringLiteral("dropped, ") + Decoded.Reason + Times(PeerRouterTally::Malformed), true);
    }

    const PeerRouterTally& Tally() const { return FTally; }
    const char* ExecutorName() const { return FExecutor.Name; }

private:
    using Route = std::function<void(const PeerMessage&, const Context&)>;

    template <class Message, size_t I = 0>
    static constexpr size_t IndexOf() {
        static_assert(I < std::variant_size_v<PeerMessage>, "not a kind of PeerMessage");
        if constexpr (std::is_same_v<std::variant_alternative_t<I, PeerMessage>, Message>)
            return I;
        else
            return IndexOf<Message, I + 1>();
    }

    PeerRouteResult Run(const Route& Handler, const PeerMessage& Message, const Context& Call) {
        try {
            Handler(Message, Call);
            return PeerRouteResult::Handled;
        } catch (...) {
            if (FTally.Count(PeerRouterTally::Failed))
                Call.Log(Prefix() + QLatin1String(PeerMessageWord(Message)) + QStringLiteral(" EX ") +
                             CurrentExceptionText() + Times(PeerRouterTally::Failed),
                         true);
            return PeerRouteResult::Failed;
        }
    }

    QString Prefix() const { return QStringLiteral("[PeerRouter.") + QLatin1String(FName) + QStringLiteral("] "); }
    QString Times(PeerRouterTally::Reason Why) const {
        const uint64_t count = FTally.Counted(Why);
        return count > 1 ? QStringLiteral(" (%1 so far)").arg(count) : QString();
    }

    const char* FName;
    PeerRole FServes;
    PeerExecutor FExecutor;
    std::array<Route, std::variant_size_v<PeerMessage>> FHandlers{};
    PeerRouterTally FTally;
};
