#pragma once
// The local service as its own program on a free loopback port, or deployed on a machine of the
// test's network namespaces, reached from outside as the programs reach it: its test hooks over
// HTTPS (curl, trusting the CA file it wrote, run in its machine). It writes its "SConf.ini" and
// CA file into a folder of its own, from which installations copy them. Ended by its process id
// when the object goes.

#include "tests/support/line_child_process.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

// A computer the deployed server knows. Not ServiceComputer: a test program that links this beside
// the in-process service (tools/localservice) would get two types of that name and one layout.
struct DeployedComputer {
    QString id;
    QString password;
    bool online = false;
};

// The server as a person deploys it on a machine of the test's network namespaces: its real
// command line (listen address, data folder, name, relay, the client configuration it writes),
// with the test hooks added so that the test can read its journal and the computers' passwords.
struct DeployedServer {
    QStringList runIn;  // the command a program runs in the machine by (NetworkNamespaces::runIn)
    QString address;    // listened on and named; its relay listens there on kRelayPort
    static constexpr quint16 kRelayPort = 3478;
};

class LocalServiceProgram {
public:
    // `bin`: the build's bin folder, where ZandrexLocalService lives.
    explicit LocalServiceProgram(const QString& bin);
    LocalServiceProgram(const QString& bin, const DeployedServer& deployed);
    ~LocalServiceProgram();
    LocalServiceProgram(const LocalServiceProgram&) = delete;
    LocalServiceProgram& operator=(const LocalServiceProgram&) = delete;

    bool started() const { return FPort != 0; }
    quint16 port() const { return FPort; }
    // The address the programs reach it by.
    QString host() const { return FHost; }
    QString sconfFile() const;
    QString caFile() const;

    // A request to the service as a program makes it: GET without a body, POST with one, the
    // `headers` ("Name: value") added. The answer's status (0: none) and body.
    struct Answer {
        int status = 0;
        QByteArray body;
    };
    Answer request(const QString& path, const QByteArray& body = {}, const QStringList& headers = {},
                   std::chrono::seconds timeout = std::chrono::seconds(15)) const;
    // A test hook ("computers", "journal?after=3"), as request() below "/_test/": the answer's
    // body; nothing when the hook gave no 200 answer within `timeout`.
    std::optional<QByteArray> hook(const QString& name, const QByteArray& body = {},
                                   std::chrono::seconds timeout = std::chrono::seconds(15)) const;
    // Serves the file at `path` as /packages/<name>, with the package hook's `options` ("chunked",
    // "gzip", "cut_at"; or "status" alone, and no file); false when the service refused it.
    bool servePackage(const QString& name, const QString& path, QJsonObject options = {}) const;
    // The address a program downloads that package from.
    QString packageLink(const QString& name) const;
    std::vector<DeployedComputer> computers() const;
    // Journal entries (objects with sequence, kind, peer, text, note, verb, path) after `sequence`.
    QJsonArray journal(uint64_t afterSequence = 0) const;
    // The journal's requests after `afterSequence` whose path ends with `pathTail`.
    QJsonArray requests(const QString& pathTail, uint64_t afterSequence) const;
    // The sequence number of the newest entry, 0 when there is none.
    uint64_t lastSequence() const;
    // The first entry after `afterSequence` of `kind` ("in", "out", "request", "dropped"; empty:
    // any) whose text contains `contains`, waiting up to `timeout`.
    std::optional<QJsonObject> waitFor(const QString& kind, const QString& contains, uint64_t afterSequence,
                                       std::chrono::milliseconds timeout) const;

private:
    void start(const std::vector<std::string>& command);

    QTemporaryDir FFolder;
    QStringList FRunIn;
    QString FHost = QStringLiteral("127.0.0.1");
    QString FSconfFile;
    QString FCaFile;
    std::unique_ptr<LineChildProcess> FProcess;
    quint16 FPort = 0;
};
