#include "companions/console/console_agent_call.h"

#include "foundation/program_log.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

const QString kLogPrefix = QStringLiteral("[TWEB_CONSOLE_HTTP_THREAD.QueryConsoleAgent]");

TaskGroup& ConsoleCalls() {
    static TaskGroup calls;
    return calls;
}

}  // namespace

QByteArray ConsoleAgentSoapEnvelope() {
    return QByteArrayLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
               "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
               "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
               "<soap:Body><PostRemote xmlns=\"") +
           ConsoleAgentEndpoint::kMethodNamespace +
           QByteArrayLiteral("\"><zandrex_call>PostRemote</zandrex_call></PostRemote></soap:Body></soap:Envelope>");
}

bool QueryConsoleAgent(const ConsoleAgentEndpoint& Endpoint, QString& ResultTXT, std::stop_token Stop) {
    ResultTXT.clear();
    QNetworkAccessManager manager;
    QNetworkRequest request(Endpoint.url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/xml; charset=utf-8"));
    request.setRawHeader("SOAPAction", QByteArray("\"") + ConsoleAgentEndpoint::kSoapAction + "\"");
    request.setTransferTimeout(int(Endpoint.limit.count()));
    QNetworkReply* reply = manager.post(request, ConsoleAgentSoapEnvelope());
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer stopWatch;
    QObject::connect(&stopWatch, &QTimer::timeout, &loop, [&] {
        if (Stop.stop_requested())
            reply->abort();
    });
    stopWatch.start(50);
    if (!reply->isFinished())
        loop.exec();
    const QByteArray answer = reply->readAll();
    const bool ok = reply->error() == QNetworkReply::NoError;
    const QString error = reply->errorString();
    delete reply;
    if (!ok) {
        GF_WriteLog(kLogPrefix + QStringLiteral(" Exception : ") + error + QStringLiteral(" - ") + QString::fromUtf8(answer),
                    true);
        return false;
    }
    ResultTXT = QString::fromUtf8(answer);
    GF_WriteLog(kLogPrefix + QStringLiteral(" Result = ") + ResultTXT, false);
    return true;
}

void StartConsoleAgentCall(const ConsoleAgentEndpoint& Endpoint) {
    ConsoleCalls().Launch([Endpoint](std::stop_token stop) {
        QString result;
        QueryConsoleAgent(Endpoint, result, stop);
    });
}
