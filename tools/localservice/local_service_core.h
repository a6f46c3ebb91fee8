#pragma once
// Everything of a running service, on its own thread: the certificate, the TLS port with its
// routes, the signalling server and the shared state. The facade (local_service.h) and the
// "/_test/" routes reach it only on that thread.

#include "tools/localservice/http_route_table.h"
#include "tools/localservice/service_journal.h"
#include "tools/localservice/service_state.h"

#include <QObject>
#include <QTemporaryDir>
#include <memory>

class ServiceHttpServer;
class SignallingServer;

// A logged-in or known computer as tests see it.
struct ServiceComputer {
    QString id{};
    QString guid{};
    QString password{};
    QString yourIp{};
    bool online = false;
};

class LocalServiceCore : public QObject {
    Q_OBJECT
public:
    LocalServiceCore(const LocalServiceOptions& options, ServiceJournal& journal, QObject* parent = nullptr);
    ~LocalServiceCore() override;

    // Makes or reads the TLS identity, writes the CA file and listens; false with `error` set on
    // failure.
    bool start(QString& error);
    quint16 port() const { return FPort; }
    QString caFilePath() const { return FCaFilePath; }

    LocalServiceState& state() { return FState; }
    SignallingServer& signalling() { return *FSignalling; }
    HttpRouteTable& routes() { return FRoutes; }
    ServiceJournal& journal() { return FJournal; }

    std::vector<ServiceComputer> computers() const;
    // Forgets computers, grants, tokens, overrides, bent answers and the journal, keeps only the
    // options' accounts; closes every connection.
    void reset();
    void grant(const QString& caller, const QString& host) { FState.grants.grant(caller, host); }
    void setYourIp(const QString& id, const QString& address);

private:
    void addOperations();

    LocalServiceState FState;
    ServiceJournal& FJournal;
    HttpRouteTable FRoutes;
    SignallingServer* FSignalling = nullptr;
    ServiceHttpServer* FHttp = nullptr;
    std::unique_ptr<QTemporaryDir> FOwnFolder;
    QString FCaFilePath{};
    quint16 FPort = 0;
};
