#include "foundation/database_key.h"

#include "platform/file_ownership.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kSecretBytes = 32;
// Kept apart from any other use the secret might ever get.
const QByteArray kDerivationLabel = QByteArrayLiteral("zandrex-remote database pass phrase");

QString SystemErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Reads the secret through a descriptor opened without following a link; the secret, or empty
// with Reason set. Its owner must be the folder's.
QByteArray ReadSecret(const QString& path, uid_t folderOwner, QString& Reason) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        Reason = path + QStringLiteral(" cannot be read: ") + SystemErrorText(errno);
        return {};
    }
    struct stat facts {};
    QByteArray secret(kSecretBytes, '\0');
    ssize_t got = -1;
    if (::fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode) || facts.st_nlink != 1)
        Reason = path + QStringLiteral(" is not a plain file");
    else if (facts.st_uid != folderOwner)
        Reason = path + QStringLiteral(" belongs to user id ") + QString::number(facts.st_uid);
    else if ((got = ::read(fd, secret.data(), secret.size())) != kSecretBytes)
        Reason = path + QStringLiteral(" holds no secret");
    ::close(fd);
    return Reason.isEmpty() ? secret : QByteArray();
}

// Gives the partial file the secret's name unless one is there already. Renamed without
// replacing, so the secret never shows with a second name: a reader takes a second name for a
// planted file and replaces the secret, which left two threads with two keys. Where the file
// system cannot rename that way it is linked and the partial name removed.
bool PublishSecret(const QByteArray& partialName, const QByteArray& secretName) {
    if (::renameat2(AT_FDCWD, partialName.constData(), AT_FDCWD, secretName.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return true;  // another process made it first: that one is used
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    return ::link(partialName.constData(), secretName.constData()) == 0 || errno == EEXIST;
}

// Writes a new secret under a name of its own, then publishes it under the secret's name, which
// fails when another process published one first: that one is then used.
bool MakeSecret(const QString& path, QString& Reason) {
    const QString partial = path + QStringLiteral(".") + QString::number(::getpid()) + QStringLiteral(".") +
                            QString::number(QRandomGenerator::system()->generate(), 16);
    const QByteArray partialName = QFile::encodeName(partial);
    if (!FileOwnership::CreateFileForFolderOwner(partial)) {
        Reason = path + QStringLiteral(" cannot be made: ") + SystemErrorText(errno);
        return false;
    }
    QByteArray secret(kSecretBytes, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(secret.data()), kSecretBytes / 4);
    const int fd = ::open(partialName.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    const bool written = fd >= 0 && ::fchmod(fd, 0600) == 0 && ::write(fd, secret.constData(), secret.size()) == kSecretBytes &&
                         ::fsync(fd) == 0;
    const int writeError = errno;
    if (fd >= 0)
        ::close(fd);
    secret.fill('\0');
    const bool linked = written && PublishSecret(partialName, QFile::encodeName(path));
    if (!linked)
        Reason = path + QStringLiteral(" cannot be written: ") + SystemErrorText(written ? errno : writeError);
    ::unlink(partialName.constData());
    return linked;
}

}  // namespace

namespace DatabaseKey {

QByteArray forFolder(const QString& Folder, QString& Reason) {
    Reason.clear();
    const QString folder = QDir::cleanPath(Folder);
    const QString path = QDir(folder).filePath(SecretFileName);
    struct stat folderFacts {};
    if (Folder.isEmpty() || ::stat(QFile::encodeName(folder).constData(), &folderFacts) != 0 || !S_ISDIR(folderFacts.st_mode)) {
        Reason = Folder + QStringLiteral(" is no folder");
        return {};
    }
    QByteArray secret;
    for (int attempt = 0; attempt < 2 && secret.isEmpty(); ++attempt) {
        Reason.clear();
        struct stat existing {};
        if (::lstat(QFile::encodeName(path).constData(), &existing) != 0 && !MakeSecret(path, Reason))
            return {};
        secret = ReadSecret(path, folderFacts.st_uid, Reason);
        // A secret this process could not have made (put there while the folder was open to
        // others, or a link) is no secret: replaced where this process may.
        const bool mayReplace = ::geteuid() == 0 || ::geteuid() == folderFacts.st_uid;
        if (secret.isEmpty() && (!mayReplace || ::unlink(QFile::encodeName(path).constData()) != 0))
            return {};
    }
    if (secret.isEmpty())
        return {};
    const QByteArray key = QMessageAuthenticationCode::hash(kDerivationLabel, secret, QCryptographicHash::Sha256).toHex();
    secret.fill('\0');
    return key;
}

QByteArray earlierFixedKey() { return QStringLiteral(u"&Ouw\u00A547k#T").toUtf8(); }

}  // namespace DatabaseKey
