#include "server/network_settings.h"

#include "foundation/guarded_value.h"
#include "foundation/ini_file.h"
#include "foundation/program_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QNetworkRequest>
#include <QSslCertificate>

namespace {

// A CA bundle is a few hundred kilobytes at most; a larger file is not a CA file.
constexpr qint64 kMaxCaFileBytes = 4 << 20;

GuardedValue<QString> testProgramFolder;
GuardedValue<std::optional<QNetworkProxy>> configuredProxy;

QString configuredCaFile(const QString& programFolder) {
    const QString sconfPath = QDir(programFolder).filePath(QStringLiteral("SConf.ini"));
    if (!QFile::exists(sconfPath))
        return QString();
    const QString caFile = IniFile(sconfPath).ReadString(QStringLiteral("TLS"), QStringLiteral("CAFile"), QString());
    return caFile.isEmpty() ? QString() : QDir(programFolder).absoluteFilePath(caFile);
}

QList<QSslCertificate> readCaFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxCaFileBytes) {
        GF_WriteLog(QStringLiteral("[NetworkSettings] CA file not readable, no extra certificate trusted: ") + path, true);
        return {};
    }
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    if (certificates.isEmpty())
        GF_WriteLog(QStringLiteral("[NetworkSettings] CA file holds no certificate: ") + path, true);
    return certificates;
}

// The CA file's certificates, read again only when the file changed (its size or its time):
// every web call asks, and reading and parsing it each time made a call that much slower.
QList<QSslCertificate> caFileCertificates(const QString& path) {
    struct Read {
        QString path;
        qint64 size = -1;
        QDateTime modified;
        QList<QSslCertificate> certificates;
    };
    static GuardedValue<std::optional<Read>> lastRead;
    const QFileInfo info(path);
    const qint64 size = info.exists() ? info.size() : -1;
    const QDateTime modified = info.lastModified();
    if (const std::optional<Read> last = lastRead.get();
        last && last->path == path && last->size == size && last->modified == modified)
        return last->certificates;
    Read read{.path = path, .size = size, .modified = modified, .certificates = readCaFile(path)};
    QList<QSslCertificate> certificates = read.certificates;
    lastRead = std::move(read);
    return certificates;
}

// The system's store, read once: reading its few hundred files took tens of milliseconds, on the
// road of every web call.
const QList<QSslCertificate>& systemCertificates() {
    static const QList<QSslCertificate> certificates = QSslConfiguration::systemCaCertificates();
    return certificates;
}

}  // namespace

void NetworkSettings::applyTo(QNetworkRequest& request) const { request.setSslConfiguration(tls); }

namespace SharedNetworkSettings {

NetworkSettings load(const QString& programFolder) {
    NetworkSettings settings;
    settings.tls = QSslConfiguration::defaultConfiguration();
    settings.tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    QList<QSslCertificate> trusted = systemCertificates();
    const QString caFile = configuredCaFile(programFolder);
    if (!caFile.isEmpty())
        trusted += caFileCertificates(caFile);
    settings.tls.setCaCertificates(trusted);
    if (const std::optional<QNetworkProxy> proxy = configuredProxy.get())
        settings.proxy = *proxy;
    return settings;
}

NetworkSettings forProgram() { return load(programFolder()); }

QString programFolder() {
    const QString folder = testProgramFolder.get();
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

void setProgramFolderForTests(const QString& folder) { testProgramFolder = folder; }

void setConfiguredProxy(const std::optional<QNetworkProxy>& proxy) { configuredProxy = proxy; }

}  // namespace SharedNetworkSettings
