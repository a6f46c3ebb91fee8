// TDBUser: construction, preparation of the database file (encryption, recovery), connecting.

#include "foundation/db_user.h"

#include "foundation/database_key.h"
#include "foundation/date_time_utils.h"
#include "foundation/program_log.h"
#include "foundation/sqlcipher_connection.h"
#include "platform/file_ownership.h"
#include "platform/interprocess_path_lock.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <cstdio>

namespace {

// Files SQLite keeps beside a database; they follow it when it is moved aside, or a stale
// journal would be rolled back into the new database.
const char* const kCompanionSuffixes[] = {"-journal", "-wal", "-shm"};

QString WithSeparator(const QString& path) {
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

void LogForced(const QString& text) { GF_WriteLog(text, true); }

// The time-stamped name for a database moved aside; never one that is already taken, so an
// earlier moved-aside database is never overwritten.
QString MovedAsideName(const QString& file) {
    const QString base = file + QLatin1Char('_') + DateTimeToCompact(NowDateTime());
    QString name = base;
    for (int n = 1; QFile::exists(name); ++n)
        name = base + QLatin1Char('_') + QString::number(n);
    return name;
}

bool ReplaceFile(const QString& source, const QString& target) {
    return std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0;
}

}  // namespace

const QString TDBUser::DatabaseFileName = QStringLiteral("zandrex_remote_db.s3db");
std::atomic<std::chrono::milliseconds> TDBUser::BusyTimeout{std::chrono::milliseconds(10000)};

TDBUser::TDBUser(const QString& Path)
    : _pathDB(WithSeparator(Path)), dbRemote(std::make_unique<SqlCipherConnection>()) {
    // No folder is no database: an empty path would otherwise put one in the file system's root.
    if (Path.isEmpty()) {
        FUsable = false;
        LogForced(QStringLiteral("[TDBUser.create] no folder for the database"));
        return;
    }
    // Whole-file page encryption by SQLCipher under the folder's own pass phrase (the cipher
    // setting was called "SHA512" where it came from; files written by other encryption
    // implementations need not be read).
    QString reason;
    FKey = DatabaseKey::forFolder(_pathDB, reason);
    if (FKey.isEmpty()) {
        FUsable = false;
        LogForced(QStringLiteral("[TDBUser.create] no pass phrase for the database: ") + reason);
        return;
    }
    PrepareDatabaseFile();
}

TDBUser::~TDBUser() { Disconnect(); }

void TDBUser::OpenKeyed(bool create) {
    const QString file = DatabaseFile();
    if (create && !QFile::exists(file)) {
        // Made here rather than by the engine so that a root process makes a new file in a user's
        // folder as that user: it belongs to the user from the first moment.
        if (!FileOwnership::CreateFileForFolderOwner(file))
            throw SqlCipherError::fileError(QStringLiteral("cannot create %1: %2").arg(file, QString::fromLocal8Bit(std::strerror(errno))));
    }
    SqlCipherConnection::OpenOptions options;
    options.create = create;
    options.key = FKey;
    options.busyTimeout = BusyTimeout.load();
    dbRemote->open(file, options);
    // An empty file gets its first page at once. A connection that finds the file empty makes up
    // the salt of its key itself, so two connections opening one empty file would each encrypt
    // with their own salt and one of them could never read what the other wrote.
    if (QFileInfo(file).size() == 0)
        dbRemote->execute(QStringLiteral("PRAGMA user_version = 0"));
}

void TDBUser::OpenUnderFolderLock() {
    // Without the lock (a stuck holder) the file is opened anyway: it exists in all but rare cases.
    InterprocessPathLock folderLock(_pathDB, InterprocessPathLock::Mode::Exclusive, BusyTimeout.load());
    OpenKeyed(true);
}

// The check and the rename run under a lock on the folder, so that two processes never both
// decide to replace one database, and neither replaces it while the other encrypts it.
void TDBUser::PrepareDatabaseFile() {
    InterprocessPathLock folderLock(_pathDB, InterprocessPathLock::Mode::Exclusive, BusyTimeout.load());
    try {
        try {
            OpenKeyed(true);
            return;  // the connection stays open for ConnectDB
        } catch (const SqlCipherError& keyed) {
            if (!keyed.isNotADatabase())
                throw;
            // Plain SQLite, a file of an earlier version under the fixed pass phrase, a key this
            // folder's cannot open, or no database at all.
            const std::optional<QByteArray> earlierKey = EarlierKeyOpening();
            if (!earlierKey) {
                MoveAsideAndStartEmpty(keyed, folderLock.isLocked());
                return;
            }
            ReEncrypt(*earlierKey);
        }
        OpenKeyed(false);
    } catch (const std::exception& error) {
        dbRemote->close();
        LogForced(QStringLiteral("[TDBUser.create] - generic Exception: ") + QString::fromUtf8(error.what()));
    }
}

std::optional<QByteArray> TDBUser::EarlierKeyOpening() {
    for (const QByteArray& key : {QByteArray(), DatabaseKey::earlierFixedKey()}) {
        try {
            SqlCipherConnection earlier;
            earlier.open(DatabaseFile(), {false, key, BusyTimeout.load()});
            return key;
        } catch (const SqlCipherError& error) {
            if (!error.isNotADatabase())
                throw;
        }
    }
    return std::nullopt;
}

void TDBUser::ReEncrypt(const QByteArray& earlierKey) {
    const QString file = DatabaseFile();
    const QString encrypted = file + QStringLiteral(".encrypting");
    QFile::remove(encrypted);
    try {
        // Copied into a new file under this folder's pass phrase that then takes the old one's
        // place: a rekey in place does nothing to a plaintext file, and the new file belongs to
        // the folder's owner alone whoever wrote the old one. (ATTACH may create the new file only
        // when the connection itself was opened with leave to create.)
        if (!FileOwnership::CreateFileForFolderOwner(encrypted))
            throw SqlCipherError::fileError(QStringLiteral("cannot create %1: %2").arg(encrypted, QString::fromLocal8Bit(std::strerror(errno))));
        SqlCipherConnection earlier;
        earlier.open(file, {true, earlierKey, BusyTimeout.load()});
        SqlCipherQuery attach(earlier, QStringLiteral("ATTACH DATABASE :file AS encrypted KEY :key"));
        attach.bind(":file", encrypted).bindBlob(":key", FKey).execute();
        earlier.execute(QStringLiteral("SELECT sqlcipher_export('encrypted'); DETACH DATABASE encrypted;"));
        earlier.close();
        if (!ReplaceFile(encrypted, file))
            throw SqlCipherError::fileError(QStringLiteral("cannot replace %1 by its encrypted copy").arg(file));
    } catch (...) {
        QFile::remove(encrypted);
        throw;
    }
    LogForced((earlierKey.isEmpty() ? QStringLiteral("[TDBUser.create] - database encrypted: ")
                                    : QStringLiteral("[TDBUser.create] - database re-keyed: ")) +
              file);
}

void TDBUser::MoveAsideAndStartEmpty(const SqlCipherError& error, bool folderLocked) {
    const QString file = DatabaseFile();
    LogForced(QStringLiteral("[TDBUser.create] - reading sqllite database error EFDException: ") + error.message());
    LogForced(QStringLiteral("[TDBUser.create] - try to rename corrupted database: ") + file);
    dbRemote->close();
    // Without the folder lock another process may be deciding the same: leave the file alone.
    const QString movedAside = MovedAsideName(file);
    if (!folderLocked || !QFile::rename(file, movedAside)) {
        LogForced(QStringLiteral("[TDBUser.create] - error: Error renaming file!"));
        FUsable = false;
        return;
    }
    for (const char* suffix : kCompanionSuffixes) {
        if (QFile::exists(file + QLatin1String(suffix)))
            QFile::rename(file + QLatin1String(suffix), movedAside + QLatin1String(suffix));
    }
    OpenKeyed(true);
    LogForced(QStringLiteral("[TDBUser.create] - new empty db created: ") + file);
}

QString TDBUser::ConnectDB() {
    return Connect(QStringLiteral("TDBUser.ConnectDB - DB connection error "), true);
}

QString TDBUser::ConnectDBNoCreate() {
    return Connect(QStringLiteral("TDBUser.ConnectDBNoCreate - DB connection error "), false);
}

QString TDBUser::Connect(const QString& errorPrefix, bool createTables) {
    if (!FUsable)
        return errorPrefix + QStringLiteral("the database file could not be replaced");
    try {
        if (!dbRemote->isOpen())
            OpenUnderFolderLock();
        FConnected = true;  // stays so when only the schema step fails
        if (createTables) {
            // Two first opens at once would both find a later column missing and both add it,
            // and the second would fail on the duplicate: the schema step runs one at a time.
            InterprocessPathLock folderLock(_pathDB, InterprocessPathLock::Mode::Exclusive, BusyTimeout.load());
            CreateTables();
        }
        return {};
    } catch (const std::exception& error) {
        return errorPrefix + QString::fromUtf8(error.what());
    }
}

void TDBUser::Disconnect() {
    dbRemote->close();
    FConnected = false;
}

void TDBUser::RunInTransaction(const QString& begin, const std::function<void()>& work) {
    Execute(begin);
    try {
        work();
        Execute(QStringLiteral("COMMIT"));
    } catch (...) {
        try {
            Execute(QStringLiteral("ROLLBACK"));
        } catch (const std::exception&) {
            // the engine already rolled back; the first error is the one to report
        }
        throw;
    }
}

bool TDBUser::IsOpen() const { return FConnected && dbRemote->isOpen(); }
