#pragma once
// The signalling half of the service: web-socket connections handed over by the HTTP front,
// the login, the account and address-book frames and the relay of peer messages. Every frame
// both ways and every drop goes to the journal; a malformed frame is dropped and the connection
// stays. Connections are bounded: in number, in frame size (much smaller before the login), in
// time to log in, and in logins per address per minute. Confined to the service thread.

#include "tools/localservice/bounded_json.h"
#include "tools/localservice/service_journal.h"
#include "tools/localservice/service_state.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <QWebSocket>
#include <chrono>
#include <functional>
#include <map>
#include <memory>

class SignallingServer : public QObject {
    Q_OBJECT
public:
    // A client frame may be this long (a 1 MiB peer message travels whole).
    static constexpr quint64 kMaxFrameBytes = 8u << 20;
    // Before its login, a client may send no longer frame than this.
    static constexpr quint64 kMaxLoginFrameBytes = 64u << 10;
    // Bytes waiting for a client that does not read; beyond this, frames to it are dropped.
    static constexpr qint64 kMaxPendingOutBytes = 32 << 20;

    SignallingServer(LocalServiceState& state, ServiceJournal& journal, QObject* parent = nullptr);
    ~SignallingServer() override;

    void accept(std::unique_ptr<QWebSocket> socket);
    // Sends `text` as it stands to the connection routed to `id`; false when offline.
    bool sendText(const QString& id, const QString& text);
    bool closeComputer(const QString& id, QWebSocketProtocol::CloseCode code);
    // A text "ping" to every logged-in connection each `interval`; zero turns it off.
    void setPingInterval(std::chrono::milliseconds interval);
    void closeAll();

private:
    struct Connection {
        int number = 0;
        std::unique_ptr<QWebSocket> socket;
        QString address;
        QString id;  // empty until a login is accepted
        // Real time: a network time-out, not one of the service's long waits.
        std::chrono::steady_clock::time_point acceptedAt{};
    };
    // The frame being handled: its connection, its text and its parsed object.
    struct Frame {
        Connection& from;
        const QString& text;
        const ordered_json& object;
    };
    using Handler = void (SignallingServer::*)(const Frame&);

    void onText(int number, const QString& text);
    void onClosed(int number);
    void forget(std::map<int, Connection>::iterator connection);
    void closeLoginLaggards();
    void send(Connection& to, const QString& text);
    void drop(const Connection& from, const QString& text, const QString& why);
    QString peerName(const Connection& connection) const;
    Connection* routeTo(const QString& id);
    // The record of a logged-in connection whose frame names itself by `idKey` and proves its
    // password with "control"; drops the frame and returns nothing otherwise.
    ComputerRecord* authenticatedSender(const Frame& frame, const char* idKey);

    const ServiceAccount* signedInOperator(const Frame& frame, const char* tokenKey);
    ordered_json operatorMembers(const Frame& frame, const char* tokenKey, ComputerRecord& computer);

    void onLogin(const Frame& frame);
    void onUpdateDisplaySettings(const Frame& frame);
    void onUpdateLogin(const Frame& frame);
    void onAddToBook(const Frame& frame);
    void onAutoAddToBook(const Frame& frame);
    void onRemoveFromBook(const Frame& frame);
    void onMessage(const Frame& frame);
    void addToBook(const Frame& frame, const AddressBookMembership& book);

    static const QHash<QString, Handler>& handlers();

    LocalServiceState& FState;
    ServiceJournal& FJournal;
    std::map<int, Connection> FConnections;
    int FLastNumber = 0;
    int FUnauthenticated = 0;  // connections in FConnections without an identifier
    QTimer FPingTimer;
    QTimer FLoginDeadlines;
};
