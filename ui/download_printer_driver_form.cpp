#include "ui/download_printer_driver_form.h"

#include "foundation/deployment_endpoints.h"
#include "foundation/exception_text.h"
#include "foundation/file_system_functions.h"
#include "foundation/global_vars.h"
#include "foundation/language_lookup.h"
#include "foundation/program_log.h"
#include "foundation/update_package.h"
#include "foundation/zip_class.h"
#include "platform/process_spawner.h"
#include "server/network_settings.h"
#include "ui/kit/circled_progress_bar.h"
#include "ui/message_functions.h"
#include "ui/progress_dialog_row.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <cmath>

namespace {

const QByteArray kDriverAccept = "text/html, image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";
// No answer, or no further bytes, for this long ends the download.
constexpr int kDriverTransferTimeoutMs = 5000;
// A driver package is a few megabytes; a server that sends more is not sending one.
constexpr qint64 kMaxDriverPackageBytes = qint64(256) << 20;
// An Ed25519 signature is 64 bytes; the update packages' reader takes no more than this either.
constexpr qint64 kMaxDriverSignatureBytes = 4096;
const QString kDriverSetupName = QStringLiteral("SetupVARivozov");

void DriverLog(const QString& text, bool forced = false) { GF_WriteLog(text, forced); }

// Plays the role of opening the setup with the shell: a shell script of the package, run by the
// shell in its own session, outliving the window.
bool StartSetupDetached(const QString& setup, const QString& folder) {
    ProcessSpawner* spawner = ProcessSpawner::instance();
    if (!spawner)
        return false;
    const ChildStarted started = spawner->start({.program = QStringLiteral("/bin/sh"),
                                                 .arguments = {setup},
                                                 .workingFolder = folder,
                                                 .newSession = true,
                                                 .nullStandardStreams = true});
    return started.processId != 0;
}

}  // namespace

QString PrinterDriverLink() {
    QString site = Deployment::endpoints().contentSiteUrl;
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return site + QStringLiteral("/public/zandrexremoteIV/SetupRemotePrinter.zip");
}

QString DriverDownloadProgressText(qint64 Received, qint64 Total) {
    if (Total <= 0)
        return {};
    const auto percentage = qint64(std::llround(double(std::min(Received, Total)) * 100.0 / double(Total)));
    return LF_TradStr(QStringLiteral("Downloading driver setup")) + QLatin1Char(' ') + QString::number(percentage) +
           QLatin1Char('%');
}

TFDownloadPrinterDriver::TFDownloadPrinterDriver(QWidget* Owner, DownloadPrinterDriverParts Parts)
    : TBorderlessDialog(Owner, QStringLiteral("FDownloadPrinterDriver"), QSize(604, 122), QStringLiteral("btnClose")),
      FParts(std::move(Parts)) {
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    const ProgressDialogRow row = BuildProgressDialogRow(*this);
    MessageLabel = row.MessageLabel;
    cPb = row.cPb;
    btnAnnulla = row.btnAnnulla;
    connect(btnAnnulla, &QPushButton::clicked, this, [this] { btnAnnullaClick(); });
    SetTitleText(LF_TradStr(QStringLiteral("Zandrex Remote Printer Driver")));
    SetMessage(LF_TradStr(QStringLiteral("Initializing download procedures")));
}

void TFDownloadPrinterDriver::SetMessage(const QString& Msg) {
    MessageLabel->setText(Msg);
    MessageLabel->repaint();
}

QString TFDownloadPrinterDriver::Message() const { return MessageLabel->text(); }

void TFDownloadPrinterDriver::showEvent(QShowEvent* Event) {
    TBorderlessDialog::showEvent(Event);
    if (FStarted)
        return;
    FStarted = true;
    _errorString.clear();
    // The window paints first; the steps then run on the main thread, its events kept going.
    QTimer::singleShot(kStartDelayMs, this, [this] { run(); });
}

void TFDownloadPrinterDriver::run() {
    const QPointer<TFDownloadPrinterDriver> alive(this);
    const QString archive = runDownload();
    if (!alive)
        return;
    if (archive.isEmpty()) {
        const auto showError = FParts.showError ? FParts.showError
                                                : [](const QString& title, const QString& text, const QStringList& arguments,
                                                     int delayMs) { MU_ShowError(title, text, arguments, delayMs); };
        showError(QStringLiteral("Warning"), QStringLiteral("An error occurred during driver download: @1"), {_errorString},
                  kErrorBoxCloseMs);
        if (alive)
            close();
        return;
    }
    runInstall(archive);
    if (alive)
        close();
}

QString TFDownloadPrinterDriver::runDownload() {
    const QString file = GV_ProgramTempFolder.get() + QStringLiteral("PrinterDriver.zip");
    const QString signature = file + QString::fromLatin1(kUpdateSignatureSuffix);
    DriverLog(QStringLiteral("[TFDownloadPrinterDriver.runDownload] download: ") + _link + QStringLiteral(" to") + file);
    bool done = CreatePrivateFolders(QFileInfo(file).absolutePath()) && download(_link, file, kMaxDriverPackageBytes, true);
    // The package is signed like the update packages, its signature beside it on the server.
    if (done)
        done = download(_link + QString::fromLatin1(kUpdateSignatureSuffix), signature, kMaxDriverSignatureBytes, false);
    if (done && !_abort) {
        QFile signatureFile(signature);
        const QByteArray bytes = signatureFile.open(QIODevice::ReadOnly) ? signatureFile.read(kMaxDriverSignatureBytes) : QByteArray();
        QString error;
        done = VerifyUpdatePackageSignature(file, bytes, error);
        if (!done) {
            _errorString = QStringLiteral("the driver package is not signed by the maker: ") + error;
            DriverLog(QStringLiteral("[TFDownloadPrinterDriver.runDownload] ex: ") + _errorString, true);
        }
    }
    QFile::remove(signature);
    if (!done || _abort) {
        QFile::remove(file);
        return {};
    }
    return file;
}

bool TFDownloadPrinterDriver::download(const QString& Link, const QString& File, qint64 MaxBytes, bool ShowProgress) {
    QFile::remove(File);
    QFile stream(File);
    if (!stream.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        _errorString = stream.errorString();
        DriverLog(QStringLiteral("[TFDownloadPrinterDriver.runDownload] ex: ") + _errorString, true);
        return false;
    }
    bool done = false;
    if (!_link.isEmpty()) {
        const NetworkSettings settings = SharedNetworkSettings::forProgram();
        QNetworkAccessManager manager;
        manager.setProxy(settings.proxy);
        QNetworkRequest request{QUrl(Link)};
        settings.applyTo(request);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setTransferTimeout(kDriverTransferTimeoutMs);
        request.setRawHeader("Accept", kDriverAccept);
        // Qt offers "gzip, deflate" itself, and decodes the answer only when it made the offer.
        request.setRawHeader("UserAgent", "Mozilla/4.0");
        std::unique_ptr<QNetworkReply> reply(manager.get(request));
        qint64 received = 0;
        QEventLoop loop;
        connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        connect(reply.get(), &QIODevice::readyRead, &loop, [&] {
            const QByteArray data = reply->readAll();
            received += data.size();
            if (received > MaxBytes || stream.write(data) != data.size()) {
                _errorString = received > MaxBytes ? QStringLiteral("the download exceeds its bound") : stream.errorString();
                reply->abort();
            }
        });
        connect(reply.get(), &QNetworkReply::downloadProgress, &loop, [&](qint64 bytes, qint64 total) {
            if (_abort) {
                reply->abort();
                return;
            }
            const QString text = DriverDownloadProgressText(bytes, total);
            if (!ShowProgress || text.isEmpty())
                return;
            cPb->SetValue(int(std::llround(double(std::min(bytes, total)) * 100.0 / double(total))));
            SetMessage(text);
        });
        if (!reply->isFinished())
            loop.exec();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (_errorString.isEmpty() && _abort)
            _errorString.clear();
        else if (_errorString.isEmpty() && reply->error() != QNetworkReply::NoError)
            _errorString = reply->errorString();
        else if (_errorString.isEmpty() && status >= 300)
            _errorString = QStringLiteral("HTTP status %1").arg(status);
        else if (_errorString.isEmpty() && length.isValid() && reply->rawHeader("Content-Encoding").isEmpty() &&
                 length.toLongLong() != received)
            _errorString = QStringLiteral("the download ended after %1 of %2 bytes").arg(received).arg(length.toLongLong());
        done = _errorString.isEmpty() && !_abort;
        if (!_errorString.isEmpty())
            DriverLog(QStringLiteral("[TFDownloadPrinterDriver.runDownload] ex: ") + _errorString, true);
    }
    stream.close();
    if (!done)
        QFile::remove(File);
    return done;
}

void TFDownloadPrinterDriver::runInstall(const QString& Archive) {
    try {
        const QString folder = QFileInfo(Archive).absolutePath() + QLatin1Char('/');
        SetMessage(QStringLiteral("Extracting archive"));
        DriverLog(QStringLiteral("[TFDownloadPrinterDriver.runInstall] unzip: ") + Archive + QStringLiteral(" to ") + folder);
        bool unzipped = false;
        if (!_abort) {
            QString error;
            TZIP_CLASS zipper;
            unzipped = zipper.UnzipFiles({.sZipFile = Archive,
                                          .sDestFolder = folder,
                                          .sPassword = QString::fromLatin1(kUpdatePackagePassword),
                                          .RefuseUnsafeEntries = true},
                                         error);
            if (!unzipped)
                DriverLog(QStringLiteral("[TFDownloadPrinterDriver.runInstall] Unizp EX: ") + error);
        }
        // A package that did not unpack is of no use either: nothing of it stays behind.
        FS_DeleteFileForced(Archive);
        if (!unzipped || _abort)
            return;
        const QString setup = folder + kDriverSetupName;
        DriverLog(QStringLiteral("[TFDownloadPrinterDriver.runInstall] Execute : ") + setup);
        SetMessage(QStringLiteral("Launching the driver setup"));
        if (_abort)
            return;
        if (!QFileInfo(setup).isFile()) {
            DriverLog(QStringLiteral("[TFDownloadPrinterDriver.runInstall] eX : the package holds no ") + kDriverSetupName);
            return;
        }
        const bool started = FParts.runSetup ? FParts.runSetup(setup, folder) : StartSetupDetached(setup, folder);
        if (!started)
            DriverLog(QStringLiteral("[TFDownloadPrinterDriver.runInstall] eX : the setup did not start"));
    } catch (...) {
        DriverLog(QStringLiteral("[TFDownloadPrinterDriver.runInstall] eX : ") + CurrentExceptionText());
    }
}

void DownloadAndInstallPrinterDriver(QWidget* Owner) {
    auto* form = new TFDownloadPrinterDriver(Owner);
    form->SetLink(PrinterDriverLink());
    form->show();
}
