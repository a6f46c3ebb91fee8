#include "tools/localservice/computer_store.h"

#include "foundation/program_log.h"
#include "tools/localservice/kept_secret.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

namespace {

const char* const kDatabaseFile = "service.db";
const char* const kKeyFile = "service-db.key";

}  // namespace

std::unique_ptr<ComputerStore> ComputerStore::open(const QString& folder, QString& error) {
    const std::optional<QByteArray> key = KeptSecret(QDir(folder).filePath(QString::fromLatin1(kKeyFile)));
    if (!key) {
        error = QStringLiteral("cannot read or make the database key in %1").arg(folder);
        return nullptr;
    }
    auto store = std::unique_ptr<ComputerStore>(new ComputerStore);
    const QString path = QDir(folder).filePath(QString::fromLatin1(kDatabaseFile));
    try {
        store->FConnection.open(path, {.create = true, .key = *key});
        store->FConnection.execute(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS computers (id TEXT PRIMARY KEY NOT NULL, guid TEXT NOT NULL UNIQUE);"));
        ::chmod(QFile::encodeName(path).constData(), 0600);
    } catch (const SqlCipherError& failure) {
        error = QStringLiteral("cannot open the database %1: %2").arg(path, failure.message());
        return nullptr;
    }
    return store;
}

std::vector<StoredComputer> ComputerStore::computers() {
    std::vector<StoredComputer> result;
    try {
        SqlCipherQuery query(FConnection, QStringLiteral("SELECT id, guid FROM computers;"));
        while (query.next())
            result.push_back({query.text("id"), query.text("guid")});
    } catch (const SqlCipherError& failure) {
        GF_WriteLog(QStringLiteral("[ComputerStore.computers] EX ") + failure.message(), true);
    }
    return result;
}

bool ComputerStore::add(const StoredComputer& computer) {
    try {
        SqlCipherQuery(FConnection, QStringLiteral("INSERT OR REPLACE INTO computers (id, guid) VALUES (:id, :guid);"))
            .bind(":id", computer.id)
            .bind(":guid", computer.guid)
            .execute();
        return true;
    } catch (const SqlCipherError& failure) {
        GF_WriteLog(QStringLiteral("[ComputerStore.add] EX ") + failure.message(), true);
        return false;
    }
}

bool ComputerStore::clear() {
    try {
        FConnection.execute(QStringLiteral("DELETE FROM computers;"));
        return true;
    } catch (const SqlCipherError& failure) {
        GF_WriteLog(QStringLiteral("[ComputerStore.clear] EX ") + failure.message(), true);
        return false;
    }
}
