#pragma once
// Where a deployed server keeps what it answered across restarts and crashes: the computers it
// gave identifiers to, with their passwords' digests and the address books they joined, and its
// accounts, the second factors of hosts, the address books and the connection records. One
// encrypted database in its data folder, the key in a file beside it that only the server's
// account reads. Every change is on disk before the answer that tells of it (each change its own
// transaction, synchronous writes), so a kill at any moment loses nothing a client was told, and
// a torn write is rolled back by the engine at the next open. Confined to one thread.

#include "foundation/sqlcipher_connection.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

struct StoredComputer {
    QString id{};
    QString guid{};
    QByteArray details = "{}";  // JSON object: what the registry keeps besides identifier and GUID
};

// A record of one of the kinds below: its key and its JSON text.
using StoredRecord = std::pair<QString, QByteArray>;

namespace store_kind {
inline constexpr const char* kAccount = "account";
inline constexpr const char* kHostSecret = "host_secret";
inline constexpr const char* kAddressBook = "address_book";
inline constexpr const char* kSession = "session";
inline constexpr const char* kStats = "stats";
inline constexpr const char* kNote = "note";
}  // namespace store_kind

class ServiceStore {
public:
    // Opens the database of `folder`, making it and its key on the first start; nothing, with
    // `error` set, when it cannot be opened (a key that does not open it, a damaged file).
    static std::unique_ptr<ServiceStore> open(const QString& folder, QString& error);

    std::vector<StoredComputer> computers();
    // True once the computer is on disk.
    bool putComputer(const StoredComputer& computer);
    bool clearComputers();

    // The records of `kind`, in the order of their keys as text.
    std::vector<StoredRecord> records(const char* kind);
    // Each true once the change is on disk.
    bool put(const char* kind, const StoredRecord& record);
    bool remove(const char* kind, const QString& key);
    // Every record of `kind` replaced by `records` at once.
    bool replace(const char* kind, const std::vector<StoredRecord>& records);

private:
    template <typename Change>
    bool write(const char* operation, Change change);

    SqlCipherConnection FConnection;
};
