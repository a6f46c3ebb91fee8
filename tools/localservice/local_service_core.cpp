#include "tools/localservice/local_service_core.h"

#include "tools/localservice/account_routes.h"
#include "tools/localservice/address_book_routes.h"
#include "tools/localservice/host_operation_routes.h"
#include "tools/localservice/host_second_factor_routes.h"
#include "tools/localservice/service_info_routes.h"
#include "tools/localservice/service_http_server.h"
#include "tools/localservice/signalling_server.h"
#include "tools/localservice/where_is_host.h"

#include <QDir>

LocalServiceCore::LocalServiceCore(const LocalServiceOptions& options, ServiceJournal& journal, QObject* parent)
    : QObject(parent), FState(options), FJournal(journal) {
    FSignalling = new SignallingServer(FState, FJournal, this);
    FHttp = new ServiceHttpServer(FRoutes, FJournal, FState, this);
    connect(FHttp, &QAbstractHttpServer::newWebSocketConnection, this, [this] {
        while (FHttp->hasPendingWebSocketConnections()) {
            std::unique_ptr<QWebSocket> socket(FHttp->nextPendingWebSocketConnection());
            // Its connection goes with it, after it: a child is deleted once its parent's own
            // destructor, which still uses it, has run.
            if (QTcpSocket* connection = FHttp->takeUpgraded(socket->peerAddress(), socket->peerPort()))
                connection->setParent(socket.get());
            FSignalling->accept(std::move(socket));
        }
    });
    addOperations();
}

LocalServiceCore::~LocalServiceCore() { FSignalling->closeAll(); }

void LocalServiceCore::addOperations() {
    FRoutes.addSimple(QStringLiteral("GET"), QStringLiteral("/"), [](const ServiceRequest&) {
        return HttpAnswer{.body = "<!DOCTYPE html><html><head><title>Zandrex Remote</title></head>"
                                  "<body><h1>Zandrex Remote</h1><p>Local service.</p></body></html>",
                          .contentType = "text/html; charset=utf-8"};
    });
    FRoutes.addSimple(QStringLiteral("POST"), QStringLiteral("/api/computers/whereisthehost"),
                      [this](const ServiceRequest& request) { return AnswerWhereIsHost(FState, request); });
    AddAccountRoutes(FRoutes, FState.accounts, FState.switches);
    AddHostSecondFactorRoutes(FRoutes, FState);
    AddAddressBookRoutes(FRoutes, FState);
    AddHostOperationRoutes(FRoutes, FState);
    AddServiceInfoRoutes(FRoutes, FState);
}

bool LocalServiceCore::start(QString& error) {
    const LocalServiceOptions& options = FState.options;
    const QStringList names = options.serverNames.isEmpty()
                                  ? QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("localhost")}
                                  : options.serverNames;
    const std::optional<TlsIdentity> identity =
        options.dataFolder.isEmpty() ? MakeTlsIdentity(error) : KeptTlsIdentity(options.dataFolder, names, error);
    if (!identity)
        return false;
    if (!options.dataFolder.isEmpty()) {
        FState.store = ServiceStore::open(options.dataFolder, error);
        if (!FState.store)
            return false;
        ServiceStore* store = FState.store.get();
        FState.computers.keepIn(store);
        FState.accounts.keepIn(store);
        FState.addressBook.keepIn(store);
        FState.hostSecondFactor.keepIn(store);
        FState.records.keepIn(store);
    }
    FCaFilePath = options.caFilePath;
    if (FCaFilePath.isEmpty() && !options.dataFolder.isEmpty())
        FCaFilePath = QDir(options.dataFolder).filePath(QStringLiteral("ca.pem"));
    if (FCaFilePath.isEmpty()) {
        FOwnFolder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zr-localservice-XXXXXX"));
        FCaFilePath = FOwnFolder->filePath(QStringLiteral("localservice-ca.pem"));
    }
    if (!WriteCaFile(*identity, FCaFilePath)) {
        error = QStringLiteral("cannot write the CA file %1").arg(FCaFilePath);
        return false;
    }
    FPort = FHttp->listenTls(FState.options.port, *identity);
    if (FPort == 0)
        error = QStringLiteral("cannot listen on %1:%2").arg(FState.options.listenAddress.toString()).arg(FState.options.port);
    return FPort != 0;
}

std::vector<ServiceComputer> LocalServiceCore::computers() const {
    std::vector<ServiceComputer> result;
    for (const ComputerRecord& record : FState.computers.all())
        result.push_back({record.id, record.guid, record.password, record.yourIp(), record.connection != 0});
    return result;
}

void LocalServiceCore::reset() {
    FSignalling->closeAll();
    FSignalling->setPingInterval({});
    FState.computers.clear();
    FState.computers.save();
    FState.grants.clear();
    FState.accounts.reset();
    FState.switches = {};
    FState.addressBook.clear();
    FState.hostSecondFactor.reset();
    FState.records.clear();
    FState.marketing = ordered_json::array();
    FState.latestVersion = ordered_json::object();
    FState.loginBehaviour = {};
    FState.yourIpOverrides.clear();
    FState.logins.clear();
    FRoutes.clearOverrides();
    FJournal.clear();
}

void LocalServiceCore::setYourIp(const QString& id, const QString& address) {
    FState.yourIpOverrides[id] = address;
    if (ComputerRecord* computer = FState.computers.find(id))
        computer->yourIpOverride = address;
}
