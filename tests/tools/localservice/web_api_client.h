#pragma once
// A plain QNetworkAccessManager on the test's thread that trusts only the local service's CA
// file and follows no redirect: the client side as the program's web API client sees the wire.

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>
#include <chrono>

struct WebApiReply {
    int status = 0;  // 0: no HTTP answer
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;

    QList<QByteArray> headerValues(const QByteArray& name) const {
        QList<QByteArray> values;
        for (const auto& [key, value] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                values.append(value);
        return values;
    }
};

class WebApiClient {
public:
    // Trusts only the certificates of `caFilePath` from here on.
    void trust(const QString& caFilePath) {
        FTls = QSslConfiguration::defaultConfiguration();
        FTls.setCaCertificates(QSslCertificate::fromPath(caFilePath));
    }

    // Sends `verb` to `url` and waits for the answer or the failure; a transfer time-out other
    // than zero gives up after it.
    WebApiReply send(const QByteArray& verb, const QUrl& url, const QByteArray& body = {},
                     const QList<QPair<QByteArray, QByteArray>>& headers = {},
                     std::chrono::milliseconds transferTimeout = std::chrono::seconds(15)) {
        QNetworkRequest request(url);
        request.setSslConfiguration(FTls);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setTransferTimeout(int(transferTimeout.count()));
        for (const auto& [name, value] : headers)
            request.setRawHeader(name, value);
        QNetworkReply* reply = FManager.sendCustomRequest(request, verb, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        WebApiReply answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.body = reply->isOpen() ? reply->readAll() : QByteArray();
        answer.headers = reply->rawHeaderPairs();
        answer.error = reply->error();
        answer.errorText = reply->errorString();
        reply->deleteLater();
        return answer;
    }

    WebApiReply bearer(const QByteArray& verb, const QUrl& url, const QString& token, const QByteArray& body = {}) {
        return send(verb, url, body, {{"Authorization", "Bearer " + token.toLatin1()}});
    }

private:
    QNetworkAccessManager FManager;
    QSslConfiguration FTls;
};
