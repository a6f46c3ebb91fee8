#include "tests/endtoend/local_service_program.h"

#include "tests/support/finished_child_process.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonValue>
#include <algorithm>
#include <thread>

namespace {

// The longest a single wait hook may take: the service's own limit.
constexpr std::chrono::milliseconds kLongestHookWait{60000};

}  // namespace

LocalServiceProgram::LocalServiceProgram(const QString& bin)
    : FSconfFile(FFolder.filePath(QStringLiteral("SConf.ini"))), FCaFile(FFolder.filePath(QStringLiteral("ca.pem"))) {
    if (!FFolder.isValid())
        return;
    start({QDir(bin).filePath(QStringLiteral("ZandrexLocalService")).toStdString(), "--port", "0", "--sconf-folder",
           FFolder.path().toStdString(), "--ca-file", caFile().toStdString(), "--test-hooks"});
}

LocalServiceProgram::LocalServiceProgram(const QString& bin, const DeployedServer& deployed)
    : FRunIn(deployed.runIn), FHost(deployed.address),
      FSconfFile(FFolder.filePath(QStringLiteral("client/SConf.ini"))),
      FCaFile(FFolder.filePath(QStringLiteral("client/zandrex-ca.pem"))) {
    if (!FFolder.isValid())
        return;
    std::vector<std::string> command;
    for (const QString& part : FRunIn)
        command.push_back(part.toStdString());
    const std::string address = deployed.address.toStdString();
    for (const std::string& part :
         {QDir(bin).filePath(QStringLiteral("ZandrexLocalService")).toStdString(), std::string("--listen"), address + ":0",
          std::string("--data"), FFolder.filePath(QStringLiteral("data")).toStdString(), std::string("--name"), address,
          std::string("--relay"), address + ":" + std::to_string(DeployedServer::kRelayPort),
          std::string("--write-client-config"), FFolder.filePath(QStringLiteral("client")).toStdString(),
          std::string("--test-hooks")})
        command.push_back(part);
    start(command);
}

void LocalServiceProgram::start(const std::vector<std::string>& command) {
    FProcess = std::make_unique<LineChildProcess>(command, std::map<std::string, std::string>{});
    std::size_t from = 0;
    const std::string port = FProcess->waitLine("", from, std::chrono::seconds(30));
    FPort = quint16(QString::fromStdString(port).trimmed().toUInt());
}

LocalServiceProgram::~LocalServiceProgram() {
    if (FProcess)
        FProcess->terminate(std::chrono::seconds(10));
    // The process object kills a service still running, by its id.
}

QString LocalServiceProgram::sconfFile() const { return FSconfFile; }

QString LocalServiceProgram::caFile() const { return FCaFile; }

LocalServiceProgram::Answer LocalServiceProgram::request(const QString& path, const QByteArray& body,
                                                         const QStringList& headers, std::chrono::seconds timeout) const {
    QStringList arguments{QStringLiteral("-sS"), QStringLiteral("--max-time"), QString::number(timeout.count()),
                          QStringLiteral("-w"), QStringLiteral("\n%{http_code}"), QStringLiteral("--cacert"), caFile()};
    for (const QString& header : headers)
        arguments << QStringLiteral("-H") << header;
    if (!body.isEmpty())
        arguments << QStringLiteral("-X") << QStringLiteral("POST") << QStringLiteral("--data-binary")
                  << QString::fromUtf8(body);
    arguments << QStringLiteral("https://%1:%2%3").arg(FHost).arg(FPort).arg(path);
    // curl runs where the server does: in its machine's namespace, when it has one.
    const QStringList command = FRunIn + QStringList{QStringLiteral("curl")} + arguments;
    const FinishedChild curl =
        RunChildToEnd(command.first(), command.mid(1), {.timeout = timeout + std::chrono::seconds(5)});
    const QByteArray output = QByteArray::fromStdString(curl.output);
    const qsizetype split = output.lastIndexOf('\n');
    if (curl.exitCode != 0 || split < 0)
        return {};
    return {output.mid(split + 1).toInt(), output.left(split)};
}

std::optional<QByteArray> LocalServiceProgram::hook(const QString& name, const QByteArray& body,
                                                    std::chrono::seconds timeout) const {
    const Answer answer = request(QStringLiteral("/_test/") + name, body, {}, timeout);
    if (answer.status != 200)
        return std::nullopt;
    return answer.body;
}

bool LocalServiceProgram::servePackage(const QString& name, const QString& path, QJsonObject options) const {
    options[QStringLiteral("name")] = name;
    if (!path.isEmpty())
        options[QStringLiteral("path")] = path;
    const std::optional<QByteArray> answer = hook(QStringLiteral("package"), QJsonDocument(options).toJson(QJsonDocument::Compact));
    return answer && answer->contains("true");
}

QString LocalServiceProgram::packageLink(const QString& name) const {
    return QStringLiteral("https://%1:%2/packages/%3").arg(FHost).arg(FPort).arg(name);
}

std::vector<DeployedComputer> LocalServiceProgram::computers() const {
    std::vector<DeployedComputer> computers;
    const std::optional<QByteArray> answer = hook(QStringLiteral("computers"));
    if (!answer)
        return computers;
    for (const QJsonValue& value : QJsonDocument::fromJson(*answer).array()) {
        const QJsonObject computer = value.toObject();
        computers.push_back({computer.value(QStringLiteral("id")).toString(),
                             computer.value(QStringLiteral("password")).toString(),
                             computer.value(QStringLiteral("online")).toBool()});
    }
    return computers;
}

QJsonArray LocalServiceProgram::journal(uint64_t afterSequence) const {
    const std::optional<QByteArray> answer = hook(QStringLiteral("journal?after=%1").arg(afterSequence));
    return answer ? QJsonDocument::fromJson(*answer).array() : QJsonArray();
}

QJsonArray LocalServiceProgram::requests(const QString& pathTail, uint64_t afterSequence) const {
    QJsonArray found;
    for (const QJsonValue& entry : journal(afterSequence))
        if (entry[QLatin1String("kind")].toString() == QLatin1String("request") &&
            entry[QLatin1String("path")].toString().endsWith(pathTail))
            found.append(entry);
    return found;
}

uint64_t LocalServiceProgram::lastSequence() const {
    const QJsonArray entries = journal();
    return entries.isEmpty() ? 0 : uint64_t(entries.last().toObject().value(QStringLiteral("sequence")).toInteger());
}

std::optional<QJsonObject> LocalServiceProgram::waitFor(const QString& kind, const QString& contains,
                                                        uint64_t afterSequence, std::chrono::milliseconds timeout) const {
    // The service answers each wait within its own limit: a longer one is asked in turns.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const QJsonObject request{{QStringLiteral("after"), qint64(afterSequence)},
                                  {QStringLiteral("kind"), kind},
                                  {QStringLiteral("contains"), contains},
                                  {QStringLiteral("timeout_ms"), qint64(std::clamp(left, std::chrono::milliseconds(0), kLongestHookWait).count())}};
        const std::optional<QByteArray> answer =
            hook(QStringLiteral("wait"), QJsonDocument(request).toJson(QJsonDocument::Compact), std::chrono::seconds(70));
        const QJsonObject found = answer ? QJsonDocument::fromJson(*answer).object() : QJsonObject();
        if (found.contains(QStringLiteral("sequence")))
            return found;
        if (!answer)  // the service did not answer at all: not asked again at once
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}
