#pragma once
// Where a deployed server keeps the computers it has given identifiers to, across restarts and
// crashes: one encrypted database in its data folder, the key in a file beside it that only the
// server's account reads. An identifier is on disk before its login is answered (each one its own
// transaction, synchronous writes), so a kill at any moment loses no identifier a computer was
// told, and a torn write is rolled back by the engine at the next open. Passwords are not kept:
// each login brings its computer's password anew. Confined to one thread.

#include "foundation/sqlcipher_connection.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

struct StoredComputer {
    QString id;
    QString guid;
};

class ComputerStore {
public:
    // Opens the database of `folder`, making it and its key on the first start; nothing, with
    // `error` set, when it cannot be opened (a key that does not open it, a damaged file).
    static std::unique_ptr<ComputerStore> open(const QString& folder, QString& error);

    std::vector<StoredComputer> computers();
    // True once the computer is on disk.
    bool add(const StoredComputer& computer);
    bool clear();

private:
    SqlCipherConnection FConnection;
};
