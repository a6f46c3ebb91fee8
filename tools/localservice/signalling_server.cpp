#include "tools/localservice/signalling_server.h"

#include "tools/localservice/account_routes.h"
#include "tools/localservice/control_value.h"
#include "tools/localservice/relay_rules.h"
#include "tools/localservice/signalling_answers.h"

#include <QHostAddress>

namespace {

QString ObservedAddress(const QHostAddress& peer) {
    bool isV4 = false;
    const quint32 v4 = peer.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : peer.toString();
}

bool AllMembersAreStrings(const ordered_json& object) {
    return std::all_of(object.begin(), object.end(), [](const ordered_json& value) { return value.is_string(); });
}

// The login's description of the computer, without what proves or carries a password.
ordered_json Description(const ordered_json& login) {
    ordered_json description = login;
    for (const char* secret : {"msg", "control", "password_remote", "operator_pwd", "token"})
        description.erase(secret);
    return description;
}

// Takes the `keys` that `frame` carries into the computer's description.
void KeepDescription(ComputerRecord& computer, const ordered_json& frame, std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        if (frame.contains(key))
            computer.description[key] = frame[key];
}

}  // namespace

// The operator account a login or account frame signs in: its user and password, or a live
// token. An account with a second factor signs in only by token, so that its password alone
// never yields a token the web API honours.
const ServiceAccount* SignallingServer::signedInOperator(const Frame& frame, const char* tokenKey) {
    const QString user = StringMember(frame.object, "operator_user").value_or(QString());
    const QString password = StringMember(frame.object, "operator_pwd").value_or(QString());
    const QString token = StringMember(frame.object, tokenKey).value_or(QString());
    const ServiceAccount* byPassword = user.isEmpty() ? nullptr : FState.accounts.authenticate(user, password);
    if (byPassword && byPassword->totpSecret.isEmpty())
        return byPassword;
    return token.isEmpty() ? nullptr : FState.accounts.bearer(token);
}

// The operator keys of the answer to `frame`, with a new token; records the computer's operator.
ordered_json SignallingServer::operatorMembers(const Frame& frame, const char* tokenKey, ComputerRecord& computer) {
    const ServiceAccount* account = signedInOperator(frame, tokenKey);
    computer.operatorAccount = account ? account->username : QString();
    return account ? AccountLoginMembers(FState.accounts, *account) : ordered_json::object();
}

SignallingServer::SignallingServer(LocalServiceState& state, ServiceJournal& journal, QObject* parent)
    : QObject(parent), FState(state), FJournal(journal), FPingTimer(this), FLoginDeadlines(this) {
    connect(&FPingTimer, &QTimer::timeout, this, [this] {
        for (auto& [number, connection] : FConnections)
            if (!connection.id.isEmpty())
                send(connection, QStringLiteral("ping"));
    });
    // A quarter of the time-out between sweeps: a laggard goes at most a quarter late.
    connect(&FLoginDeadlines, &QTimer::timeout, this, &SignallingServer::closeLoginLaggards);
    FLoginDeadlines.start(std::max(FState.options.limits.loginTimeout / 4, std::chrono::milliseconds(10)));
}

SignallingServer::~SignallingServer() { closeAll(); }

const QHash<QString, SignallingServer::Handler>& SignallingServer::handlers() {
    static const QHash<QString, Handler> table = {
        {QStringLiteral("login"), &SignallingServer::onLogin},
        {QStringLiteral("updatedisplaysettings"), &SignallingServer::onUpdateDisplaySettings},
        {QStringLiteral("updatelogin1"), &SignallingServer::onUpdateLogin},
        {QStringLiteral("addtobook"), &SignallingServer::onAddToBook},
        {QStringLiteral("autoaddtobook"), &SignallingServer::onAutoAddToBook},
        {QStringLiteral("remfrombook"), &SignallingServer::onRemoveFromBook},
        {QStringLiteral("message"), &SignallingServer::onMessage},
    };
    return table;
}

void SignallingServer::accept(std::unique_ptr<QWebSocket> socket) {
    const ConnectionLimits& limits = FState.options.limits;
    const bool full = FConnections.size() >= size_t(limits.maxConnections);
    if (full || FUnauthenticated >= limits.maxUnauthenticated) {
        FState.log.note(ObservedAddress(socket->peerAddress()),
                        full ? QStringLiteral("web socket refused: the service holds all the connections it may")
                             : QStringLiteral("web socket refused: too many connections not logged in"));
        socket->abort();
        return;
    }
    const int number = ++FLastNumber;
    QWebSocket* raw = socket.get();
    raw->setMaxAllowedIncomingFrameSize(kMaxLoginFrameBytes);
    raw->setMaxAllowedIncomingMessageSize(kMaxLoginFrameBytes);
    connect(raw, &QWebSocket::textMessageReceived, this, [this, number](const QString& text) { onText(number, text); });
    connect(raw, &QWebSocket::binaryMessageReceived, this, [this, number](const QByteArray&) {
        if (const auto found = FConnections.find(number); found != FConnections.end())
            drop(found->second, QString(), QStringLiteral("binary frame"));
    });
    connect(raw, &QWebSocket::disconnected, this, [this, number] { onClosed(number); });
    FConnections[number] =
        Connection{number, std::move(socket), ObservedAddress(raw->peerAddress()), {}, std::chrono::steady_clock::now()};
    ++FUnauthenticated;
}

void SignallingServer::onClosed(int number) {
    if (const auto found = FConnections.find(number); found != FConnections.end())
        forget(found);
}

void SignallingServer::forget(std::map<int, Connection>::iterator connection) {
    FState.computers.disconnect(connection->second.id, connection->first);
    if (connection->second.id.isEmpty())
        --FUnauthenticated;
    // Unhooked before the abort, whose own "disconnected" would come back here; deleted later,
    // since this may run inside one of the socket's signals.
    connection->second.socket->disconnect(this);
    connection->second.socket->abort();
    connection->second.socket.release()->deleteLater();
    FConnections.erase(connection);
}

void SignallingServer::closeAll() {
    while (!FConnections.empty())
        forget(FConnections.begin());
}

void SignallingServer::closeLoginLaggards() {
    const auto deadline = std::chrono::steady_clock::now() - FState.options.limits.loginTimeout;
    for (auto connection = FConnections.begin(); connection != FConnections.end();) {
        const auto next = std::next(connection);
        if (connection->second.id.isEmpty() && connection->second.acceptedAt <= deadline) {
            drop(connection->second, QString(), QStringLiteral("no login within the time-out"));
            forget(connection);
        }
        connection = next;
    }
}

QString SignallingServer::peerName(const Connection& connection) const {
    return connection.id.isEmpty() ? QStringLiteral("#%1").arg(connection.number) : connection.id;
}

void SignallingServer::send(Connection& to, const QString& text) {
    if (to.socket->bytesToWrite() > kMaxPendingOutBytes) {
        FJournal.add({.kind = JournalKind::Dropped, .peer = peerName(to), .text = text,
                      .note = QStringLiteral("client does not read")});
        return;
    }
    if (FJournal.recording())
        FJournal.add({.kind = JournalKind::FrameOut, .peer = peerName(to), .text = text});
    to.socket->sendTextMessage(text);
}

void SignallingServer::drop(const Connection& from, const QString& text, const QString& why) {
    FJournal.add({.kind = JournalKind::Dropped, .peer = peerName(from), .text = text, .note = why});
    FState.log.note(from.address, QStringLiteral("frame dropped: ") + why);
}

SignallingServer::Connection* SignallingServer::routeTo(const QString& id) {
    const ComputerRecord* computer = FState.computers.find(id);
    if (!computer || computer->connection == 0)
        return nullptr;
    const auto found = FConnections.find(computer->connection);
    return found == FConnections.end() ? nullptr : &found->second;
}

bool SignallingServer::sendText(const QString& id, const QString& text) {
    Connection* connection = routeTo(id);
    if (connection)
        send(*connection, text);
    return connection != nullptr;
}

bool SignallingServer::closeComputer(const QString& id, QWebSocketProtocol::CloseCode code) {
    Connection* connection = routeTo(id);
    if (connection)
        connection->socket->close(code);
    return connection != nullptr;
}

void SignallingServer::setPingInterval(std::chrono::milliseconds interval) {
    FPingTimer.stop();
    if (interval.count() > 0)
        FPingTimer.start(interval);
}

void SignallingServer::onText(int number, const QString& text) {
    const auto found = FConnections.find(number);
    if (found == FConnections.end())
        return;
    Connection& connection = found->second;
    if (FJournal.recording())
        FJournal.add({.kind = JournalKind::FrameIn, .peer = peerName(connection), .text = text});
    if (text == QStringLiteral("pong"))
        return;
    const std::optional<ordered_json> object = ParseClientObject(text.toUtf8());
    if (!object)
        return drop(connection, text, QStringLiteral("not a JSON object"));
    const std::optional<QString> msg = StringMember(*object, "msg", std::nullopt);
    if (!msg)
        return drop(connection, text, QStringLiteral("no \"msg\" text"));
    if (connection.id.isEmpty() && *msg != QStringLiteral("login"))
        return drop(connection, text, QStringLiteral("not logged in"));
    const Handler handler = handlers().value(*msg);
    if (!handler)
        return drop(connection, text, QStringLiteral("unknown \"msg\""));
    (this->*handler)(Frame{connection, text, *object});
}

void SignallingServer::onLogin(const Frame& frame) {
    const ordered_json& login = frame.object;
    const auto control = StringMember(login, "control", std::nullopt);
    const auto password = StringMember(login, "password_remote", std::nullopt);
    const auto idRemote = StringMember(login, "id_remote", std::nullopt);
    if (!FState.logins.allow(frame.from.address)) {
        drop(frame.from, frame.text, QStringLiteral("too many logins from this address"));
        return frame.from.socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
    }
    if (!control || !password || !idRemote || !AllMembersAreStrings(login))
        return drop(frame.from, frame.text, QStringLiteral("login with missing or mistyped keys"));
    if (FState.loginBehaviour.refuse || *control != SignallingControlValue(*password))
        return send(frame.from, LoginRefusedFrame());

    FState.computers.disconnect(frame.from.id, frame.from.number);
    ComputerRecord* admitted = FState.computers.admit(
        {.idRemote = *idRemote, .remoteGuid = *StringMember(login, "remote_guid")}, *password);
    if (!admitted) {
        // Unanswered, the login is tried again by the client's own reconnection.
        drop(frame.from, frame.text, QStringLiteral("the identifier could not be stored"));
        return frame.from.socket->close(QWebSocketProtocol::CloseCodeBadOperation);
    }
    ComputerRecord& computer = *admitted;
    // A new run of the computer knows no controller admitted before: each proves the password again.
    FState.grants.forgetHost(computer.id);
    computer.description = Description(login);
    computer.versionRemote = *StringMember(login, "version_remote");
    computer.observedAddress = frame.from.address;
    if (const auto chosen = FState.yourIpOverrides.find(computer.id); chosen != FState.yourIpOverrides.end())
        computer.yourIpOverride = chosen->second;
    computer.connection = frame.from.number;
    if (frame.from.id.isEmpty()) {
        --FUnauthenticated;
        frame.from.socket->setMaxAllowedIncomingFrameSize(kMaxFrameBytes);
        frame.from.socket->setMaxAllowedIncomingMessageSize(kMaxFrameBytes);
    }
    frame.from.id = computer.id;
    const ordered_json signedIn = operatorMembers(frame, "token", computer);
    send(frame.from, LoginAuthorizedFrame(computer, FState.options, FState.loginBehaviour, signedIn));
}

ComputerRecord* SignallingServer::authenticatedSender(const Frame& frame, const char* idKey) {
    const auto id = StringMember(frame.object, idKey, std::nullopt);
    const auto password = StringMember(frame.object, "password_remote", std::nullopt);
    const auto control = StringMember(frame.object, "control", std::nullopt);
    if (!id || !password || !control || !AllMembersAreStrings(frame.object)) {
        drop(frame.from, frame.text, QStringLiteral("missing or mistyped keys"));
        return nullptr;
    }
    if (*id != frame.from.id || *control != SignallingControlValue(*password)) {
        drop(frame.from, frame.text, QStringLiteral("not the sender's identifier or control"));
        return nullptr;
    }
    ComputerRecord* computer = FState.computers.find(frame.from.id);
    if (computer && computer->password != *password) {
        // What the old password let in ends with it.
        FState.grants.forgetHost(computer->id);
        if (!FState.computers.setPassword(*computer, *password)) {
            drop(frame.from, frame.text, QStringLiteral("the new password could not be stored"));
            return nullptr;
        }
    }
    return computer;
}

void SignallingServer::onUpdateDisplaySettings(const Frame& frame) {
    if (ComputerRecord* computer = authenticatedSender(frame, "id_remote"))
        KeepDescription(*computer, frame.object, {"screen_width", "screen_height", "num_monitor", "active_monitor"});
}

void SignallingServer::onUpdateLogin(const Frame& frame) {
    ComputerRecord* computer = authenticatedSender(frame, "id_remote");
    if (!computer)
        return;
    KeepDescription(*computer, frame.object,
                    {"organization_name", "computer_descr", "allowonlyviewing", "notallowaddaddressbook"});
    send(frame.from, UpdateLoginFrame(*computer, operatorMembers(frame, "token_user", *computer)));
}

void SignallingServer::onAddToBook(const Frame& frame) {
    const auto own = StringMember(frame.object, "id_remote", std::nullopt);
    if (!own || *own != frame.from.id)
        return drop(frame.from, frame.text, QStringLiteral("not the sender's identifier"));
    const ComputerRecord* sender = FState.computers.find(frame.from.id);
    const QString company = sender ? StringMember(sender->description, "computer_name").value_or(QString()) : QString();
    addToBook(frame, {.id = frame.from.id, .company = company.isEmpty() ? frame.from.id : company});
}

void SignallingServer::onAutoAddToBook(const Frame& frame) {
    const auto account = StringMember(frame.object, "ma_username", std::nullopt);
    if (!account || account->isEmpty())
        return drop(frame.from, frame.text, QStringLiteral("no \"ma_username\""));
    addToBook(frame, {.id = *account, .company = *account, .maUsername = *account});
}

void SignallingServer::addToBook(const Frame& frame, const AddressBookMembership& book) {
    const auto target = StringMember(frame.object, "id_target", std::nullopt);
    const auto password = StringMember(frame.object, "password_target", std::nullopt);
    const auto hashed = StringMember(frame.object, "hashed_password");
    if (!target || !password || !hashed)
        return drop(frame.from, frame.text, QStringLiteral("missing or mistyped keys"));
    ComputerRecord* host = FState.computers.find(*target);
    bool added = host && HostPasswordMatches(*host, *password, *hashed == QStringLiteral("1"));
    if (added) {
        std::vector<AddressBookMembership> books = host->books;
        std::erase_if(books, [&](const AddressBookMembership& kept) { return kept.id == book.id; });
        books.push_back(book);
        added = FState.computers.setBooks(*host, std::move(books));
    }
    if (added)
        sendText(host->id, HostInBookNotification(book.id));
    send(frame.from, AddToBookNotification(*target, added));
}

void SignallingServer::onRemoveFromBook(const Frame& frame) {
    const auto own = StringMember(frame.object, "id_remote", std::nullopt);
    const auto book = StringMember(frame.object, "id_license", std::nullopt);
    if (!own || !book || *own != frame.from.id)
        return drop(frame.from, frame.text, QStringLiteral("not the sender's identifier, or no \"id_license\""));
    ComputerRecord* computer = FState.computers.find(frame.from.id);
    if (computer) {
        std::vector<AddressBookMembership> books = computer->books;
        std::erase_if(books, [&](const AddressBookMembership& kept) { return kept.id == *book; });
        if (!FState.computers.setBooks(*computer, std::move(books)))
            return drop(frame.from, frame.text, QStringLiteral("the address books could not be stored"));
    }
    send(frame.from, RemovedFromBookNotification(*book));
}

void SignallingServer::onMessage(const Frame& frame) {
    const auto from = StringMember(frame.object, "from", std::nullopt);
    const auto to = StringMember(frame.object, "to", std::nullopt);
    const auto type = StringMember(frame.object, "type", std::nullopt);
    if (!from || !to || !type)
        return drop(frame.from, frame.text, QStringLiteral("message without \"from\", \"to\" or \"type\" text"));

    const ComputerRecord* sender = FState.computers.find(frame.from.id);
    Connection* target = routeTo(*to);
    RelayFacts facts{.senderLoggedIn = sender != nullptr,
                     .fromIsSender = *from == frame.from.id,
                     .type = *type,
                     .targetOnline = target != nullptr,
                     .grantFromTo = FState.grants.allows(*from, *to),
                     .grantEitherWay = FState.grants.allowsEitherWay(*from, *to)};
    if (FState.options.strictPublicAddress)
        facts.publicAddressAccepted =
            sender && StringMember(frame.object, "ipaddress_public") == std::optional(sender->observedAddress);

    const RelayDecision decision = DecideRelay(facts);
    switch (decision.verdict) {
    case RelayVerdict::Forward:
        FState.grants.touch(*from, *to);
        return send(*target, frame.text);
    case RelayVerdict::AnswerIdNotFound:
        drop(frame.from, frame.text, decision.reason);
        return send(frame.from, QStringLiteral("IDNOTFOUND"));
    case RelayVerdict::Drop:
        return drop(frame.from, frame.text, decision.reason);
    }
}
