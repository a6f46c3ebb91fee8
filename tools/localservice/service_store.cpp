#include "tools/localservice/service_store.h"

#include "foundation/program_log.h"
#include "tools/localservice/kept_secret.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

namespace {

const char* const kDatabaseFile = "service.db";
const char* const kKeyFile = "service-db.key";

bool HasColumn(SqlCipherConnection& connection, const QString& table, const QString& column) {
    SqlCipherQuery query(connection, QStringLiteral("PRAGMA table_info(%1);").arg(table));
    while (query.next())
        if (query.text("name") == column)
            return true;
    return false;
}

}  // namespace

std::unique_ptr<ServiceStore> ServiceStore::open(const QString& folder, QString& error) {
    const std::optional<QByteArray> key = KeptSecret(QDir(folder).filePath(QString::fromLatin1(kKeyFile)));
    if (!key) {
        error = QStringLiteral("cannot read or make the database key in %1").arg(folder);
        return nullptr;
    }
    auto store = std::unique_ptr<ServiceStore>(new ServiceStore);
    const QString path = QDir(folder).filePath(QString::fromLatin1(kDatabaseFile));
    try {
        SqlCipherConnection& connection = store->FConnection;
        connection.open(path, {.create = true, .key = *key});
        connection.execute(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS computers (id TEXT PRIMARY KEY NOT NULL, guid TEXT NOT NULL UNIQUE);"
            "CREATE TABLE IF NOT EXISTS records (kind TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, "
            "PRIMARY KEY (kind, key));"));
        // Databases of the first deployed servers kept identifiers and GUIDs alone.
        if (!HasColumn(connection, QStringLiteral("computers"), QStringLiteral("details")))
            connection.execute(QStringLiteral("ALTER TABLE computers ADD COLUMN details TEXT NOT NULL DEFAULT '{}';"));
        ::chmod(QFile::encodeName(path).constData(), 0600);
    } catch (const SqlCipherError& failure) {
        error = QStringLiteral("cannot open the database %1: %2").arg(path, failure.message());
        return nullptr;
    }
    return store;
}

template <typename Change>
bool ServiceStore::write(const char* operation, Change change) {
    try {
        FConnection.execute(QStringLiteral("BEGIN IMMEDIATE;"));
        try {
            change();
            FConnection.execute(QStringLiteral("COMMIT;"));
        } catch (const SqlCipherError&) {
            FConnection.execute(QStringLiteral("ROLLBACK;"));
            throw;
        }
        return true;
    } catch (const SqlCipherError& failure) {
        GF_WriteLog(QStringLiteral("[ServiceStore.%1] EX %2").arg(QLatin1String(operation), failure.message()), true);
        return false;
    }
}

std::vector<StoredComputer> ServiceStore::computers() {
    std::vector<StoredComputer> result;
    try {
        SqlCipherQuery query(FConnection, QStringLiteral("SELECT id, guid, details FROM computers;"));
        while (query.next())
            result.push_back({query.text("id"), query.text("guid"), query.text("details").toUtf8()});
    } catch (const SqlCipherError& failure) {
        GF_WriteLog(QStringLiteral("[ServiceStore.computers] EX ") + failure.message(), true);
    }
    return result;
}

bool ServiceStore::putComputer(const StoredComputer& computer) {
    return write("putComputer", [&] {
        SqlCipherQuery(FConnection,
                       QStringLiteral("INSERT OR REPLACE INTO computers (id, guid, details) VALUES (:id, :guid, :details);"))
            .bind(":id", computer.id)
            .bind(":guid", computer.guid)
            .bind(":details", QString::fromUtf8(computer.details))
            .execute();
    });
}

bool ServiceStore::clearComputers() {
    return write("clearComputers", [&] { FConnection.execute(QStringLiteral("DELETE FROM computers;")); });
}

std::vector<StoredRecord> ServiceStore::records(const char* kind) {
    std::vector<StoredRecord> result;
    try {
        SqlCipherQuery query(FConnection, QStringLiteral("SELECT key, value FROM records WHERE kind = :kind ORDER BY key;"));
        query.bind(":kind", QString::fromLatin1(kind));
        while (query.next())
            result.emplace_back(query.text("key"), query.text("value").toUtf8());
    } catch (const SqlCipherError& failure) {
        GF_WriteLog(QStringLiteral("[ServiceStore.records] EX ") + failure.message(), true);
    }
    return result;
}

bool ServiceStore::put(const char* kind, const StoredRecord& record) {
    return write("put", [&] {
        SqlCipherQuery(FConnection,
                       QStringLiteral("INSERT OR REPLACE INTO records (kind, key, value) VALUES (:kind, :key, :value);"))
            .bind(":kind", QString::fromLatin1(kind))
            .bind(":key", record.first)
            .bind(":value", QString::fromUtf8(record.second))
            .execute();
    });
}

bool ServiceStore::remove(const char* kind, const QString& key) {
    return write("remove", [&] {
        SqlCipherQuery(FConnection, QStringLiteral("DELETE FROM records WHERE kind = :kind AND key = :key;"))
            .bind(":kind", QString::fromLatin1(kind))
            .bind(":key", key)
            .execute();
    });
}

bool ServiceStore::replace(const char* kind, const std::vector<StoredRecord>& records) {
    return write("replace", [&] {
        SqlCipherQuery(FConnection, QStringLiteral("DELETE FROM records WHERE kind = :kind;"))
            .bind(":kind", QString::fromLatin1(kind))
            .execute();
        SqlCipherQuery insert(FConnection,
                              QStringLiteral("INSERT INTO records (kind, key, value) VALUES (:kind, :key, :value);"));
        for (const StoredRecord& record : records) {
            insert.reset();
            insert.bind(":kind", QString::fromLatin1(kind)).bind(":key", record.first)
                .bind(":value", QString::fromUtf8(record.second));
            insert.execute();
        }
    });
}
