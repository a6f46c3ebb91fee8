#include "foundation/sqlcipher_connection.h"
#include "tools/localservice/computer_registry.h"
#include "tools/localservice/connection_records.h"
#include "tools/localservice/kept_secret.h"
#include "tools/localservice/service_store.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

std::unique_ptr<ServiceStore> Open(const QTemporaryDir& folder) {
    QString error;
    std::unique_ptr<ServiceStore> store = ServiceStore::open(folder.path(), error);
    EXPECT_TRUE(store) << error.toStdString();
    return store;
}

// Notes have no route that reads them back: the records themselves, reopened, show them kept,
// and identifiers go on from the highest kept so that none names two records.
TEST(ServiceStore, ConnectionRecordsComeBackAndTheirIdentifiersGoOn) {
    QTemporaryDir folder;
    QString note;
    QString session;
    {
        std::unique_ptr<ServiceStore> store = Open(folder);
        ConnectionRecords records;
        records.keepIn(store.get());
        session = records.openSession("111111111", "222222222");
        note = records.addNote({session, "printer on floor 2", "op", true});
        ASSERT_TRUE(records.closeSession(session));
    }
    std::unique_ptr<ServiceStore> store = Open(folder);
    ConnectionRecords records;
    records.keepIn(store.get());
    ASSERT_EQ(records.notes().size(), 1u);
    EXPECT_EQ(records.notes()[0].note, "printer on floor 2");
    EXPECT_TRUE(records.notes()[0].hideCustomer);
    ASSERT_TRUE(records.session(session));
    EXPECT_FALSE(records.session(session)->open);
    EXPECT_GT(records.addStats(nlohmann::ordered_json::object()).toULongLong(), note.toULongLong());
}

// A database of the first deployed servers (identifiers and GUIDs alone) opens, keeps them and
// takes the passwords' digests from then on.
TEST(ServiceStore, OpensADatabaseOfIdentifiersAlone) {
    QTemporaryDir folder;
    {
        const std::optional<QByteArray> key = KeptSecret(QDir(folder.path()).filePath("service-db.key"));
        ASSERT_TRUE(key);
        SqlCipherConnection old;
        old.open(QDir(folder.path()).filePath("service.db"), {.create = true, .key = *key});
        old.execute("CREATE TABLE computers (id TEXT PRIMARY KEY NOT NULL, guid TEXT NOT NULL UNIQUE);"
                    "INSERT INTO computers VALUES ('123456789', '{OLD-GUID}');");
    }
    {
        std::unique_ptr<ServiceStore> store = Open(folder);
        ComputerRegistry registry;
        registry.keepIn(store.get());
        ComputerRecord* known = registry.admit({.idRemote = "123456789", .remoteGuid = "{OLD-GUID}"}, "pass-1");
        ASSERT_TRUE(known);
        EXPECT_EQ(known->id, "123456789");
    }
    std::unique_ptr<ServiceStore> store = Open(folder);
    ComputerRegistry registry;
    registry.keepIn(store.get());
    const ComputerRecord* kept = registry.find("123456789");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->guid, "{OLD-GUID}");
    EXPECT_TRUE(kept->password.isEmpty()) << "never the clear password";
    EXPECT_FALSE(kept->passwordDigest.isEmpty());
}

}  // namespace
