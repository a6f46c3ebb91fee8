#include "companions/update/exec_utility_thread.h"

#include "foundation/exception_text.h"
#include "foundation/program_log.h"
#include "foundation/update_package.h"
#include "foundation/zip_class.h"
#include "server/network_settings.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <algorithm>

namespace {

constexpr int kTransferTimeoutMs = 30000;
constexpr qint64 kMaxDownloadBytes = qint64(1) << 30;
constexpr int kStopCheckMs = 100;
const QByteArray kAccept = "text/html, image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";
const QByteArray kUserAgent = "ZandrexRemote";

void log(const QString& text) { GF_WriteLog(QStringLiteral("[TExecUtilityThread.Dowloadhttpfile] - ") + text, true); }

QNetworkRequest makeRequest(const QString& link, const QString& host, const NetworkSettings& settings) {
    QNetworkRequest request{QUrl(link)};
    settings.applyTo(request);
    QSslConfiguration tls = request.sslConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    request.setSslConfiguration(tls);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(kTransferTimeoutMs);
    // No Accept-Encoding of ours: Qt offers gzip and deflate itself and decodes them only then.
    request.setRawHeader("Accept", kAccept);
    request.setHeader(QNetworkRequest::UserAgentHeader, kUserAgent);
    if (!host.isEmpty())
        request.setRawHeader("Host", host.toUtf8());
    return request;
}

// Runs the reply's events until it finishes, aborting it once the stop token is set.
void waitFor(QNetworkReply& reply, const std::stop_token& stop) {
    QEventLoop loop;
    QObject::connect(&reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer stopCheck;
    QObject::connect(&stopCheck, &QTimer::timeout, &reply, [&reply, &stop] {
        if (stop.stop_requested())
            reply.abort();
    });
    stopCheck.start(kStopCheckMs);
    if (!reply.isFinished())
        loop.exec();
}

QString replyError(const QNetworkReply& reply) {
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply.error() != QNetworkReply::NoError)
        return reply.errorString();
    if (status >= 300)
        return QStringLiteral("HTTP status %1").arg(status);
    return {};
}

}  // namespace

TExecUtilityThread::TExecUtilityThread(CT_TThreadOperation Operation) : FOperation(Operation) {}

TExecUtilityThread::~TExecUtilityThread() {
    if (FThread.joinable()) {
        FThread.request_stop();
        FThread.join();
    }
}

void TExecUtilityThread::Start(std::function<void()> Ended) {
    FThread = std::jthread([this, ended = std::move(Ended)](std::stop_token stop) { execute(std::move(stop), ended); });
}

QString TExecUtilityThread::sReturnedError() const { return bTerminated() ? FReturnedError : QString(); }

bool TExecUtilityThread::bResult() const { return bTerminated() && FResult; }

void TExecUtilityThread::execute(std::stop_token stop, const std::function<void()>& ended) {
    QString error;
    try {
        if (FOperation == oDownloadUpdate)
            error = download(stop);
        else if (FOperation == oUnzipUpdater)
            error = unzip();
        else
            error = QStringLiteral("not a job of this worker");
    } catch (...) {
        error = CurrentExceptionText();
        GF_WriteLog(QStringLiteral("[TExecUtilityThread.Execute] EX ") + error, true);
    }
    FReturnedError = error;
    FResult = error.isEmpty();
    FTerminated.store(true, std::memory_order_release);
    if (ended)
        ended();
}

QString TExecUtilityThread::download(std::stop_token stop) {
    log(QStringLiteral("start: "));
    const QString target = _sLocalFileFullPath;
    QFile::remove(target);
    if (target.isEmpty() || !CreatePrivateFolders(QFileInfo(target).absolutePath())) {
        log(QStringLiteral("error first try: no folder for ") + target);
        return QStringLiteral("cannot create the folder of ") + target;
    }
    log(QStringLiteral("dopo ForceDirectories: ") + target);
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        log(QStringLiteral("error first try: ") + file.errorString());
        return file.errorString();
    }
    log(QStringLiteral("dopo DownloadedFileStream: "));

    const NetworkSettings settings = SharedNetworkSettings::forProgram();
    QNetworkAccessManager manager;
    manager.setProxy(settings.proxy);
    const QNetworkRequest request = makeRequest(_sRemoteFileUrl, _sHostPath, settings);
    QString error;
    {
        std::unique_ptr<QNetworkReply> head(manager.head(request));
        waitFor(*head, stop);
        error = replyError(*head);
    }
    if (error.isEmpty()) {
        log(QStringLiteral("running: "));
        std::unique_ptr<QNetworkReply> get(manager.get(request));
        qint64 written = 0;
        QObject::connect(get.get(), &QIODevice::readyRead, get.get(), [&] {
            const QByteArray data = get->readAll();
            written += data.size();
            if (written > kMaxDownloadBytes || file.write(data) != data.size()) {
                error = written > kMaxDownloadBytes ? QStringLiteral("the download exceeds its bound") : file.errorString();
                get->abort();
            }
        });
        // The announced total is unknown for a chunked answer and counts compressed bytes for a
        // compressed one, while the received bytes count decoded ones: a percentage only with a
        // known total, and never above 100.
        QObject::connect(get.get(), &QNetworkReply::downloadProgress, get.get(), [this](qint64 received, qint64 total) {
            if (total > 0)
                FPercProgress.store(int(std::clamp<qint64>(received * 100 / total, 0, 100)), std::memory_order_relaxed);
        });
        waitFor(*get, stop);
        if (error.isEmpty())
            error = replyError(*get);
        log(QStringLiteral("dopo get: "));
    }
    file.close();
    if (error.isEmpty() && file.error() != QFileDevice::NoError)
        error = file.errorString();
    if (!error.isEmpty()) {
        log(QStringLiteral("error: ") + error);
        QFile::remove(target);
        return error;
    }
    FPercProgress.store(100, std::memory_order_relaxed);
    return {};
}

QString TExecUtilityThread::unzip() {
    QString error;
    if (!_signature_file.isEmpty()) {
        QFile signature(_signature_file);
        const QByteArray bytes = signature.open(QIODevice::ReadOnly) ? signature.read(4096) : QByteArray();
        VerifyUpdatePackageSignature(_zip_file, bytes, error);
    }
    if (error.isEmpty()) {
        TZIP_CLASS zip;
        zip.UnzipFiles({.sZipFile = _zip_file,
                        .sDestFolder = _dest_folder,
                        .sMask = _mask,
                        .sPassword = _zip_password,
                        .RefuseUnsafeEntries = true},
                       error);
    }
    for (const QString& path : {_zip_file, _signature_file}) {
        if (path.isEmpty() || QFile::remove(path) || !QFileInfo::exists(path))
            continue;
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
        QFile::remove(path);
    }
    return error;
}
