#pragma once
// The computers the service knows: identifier, remote GUID, the clear password and description
// of their latest login, the connection that routes to them (the newest login wins) and the
// address books they are in. Identifiers survive a restart through an optional state file (tests)
// or the database of a deployed server's data folder, which also keeps the digest of each
// computer's password and its address books. Confined to the service thread.

#include "tools/localservice/bounded_json.h"
#include "tools/localservice/service_store.h"

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

struct AddressBookMembership {
    QString id{};           // the book's account
    QString company{};      // shown as the book's name
    QString maUsername{};
};

struct ComputerRecord {
    QString id{};
    QString guid{};
    QString password{};        // of the latest login in this run
    QString passwordDigest{};  // SHA-256 hexadecimal of the password, kept across restarts; empty: none
    QString versionRemote{};
    ordered_json description = ordered_json::object();
    QString observedAddress{};
    QString yourIpOverride{};  // set by a test: the "your_ip" this computer is told
    int connection = 0;      // 0: offline
    QString operatorAccount{};  // user name of the operator account its latest login signed in
    std::vector<AddressBookMembership> books{};

    QString yourIp() const { return yourIpOverride.isEmpty() ? observedAddress : yourIpOverride; }
};

// What a login claims about the computer's identity.
struct IdentityClaim {
    QString idRemote{};
    QString remoteGuid{};
};

class ComputerRegistry {
public:
    explicit ComputerRegistry(QString stateFilePath = {});

    // Keeps computers in `store` from now on, and knows those it holds already.
    void keepIn(ServiceStore* store);

    // The record a login with `claim` and `password` logs in as: an empty identifier gets a new
    // one and a new GUID; a known identifier is kept only with its own GUID, otherwise the caller
    // gets a new identifier (nobody takes over another's); an unknown nine-digit identifier is
    // accepted. Null when the record could not be put in the store: it must not be told then.
    ComputerRecord* admit(const IdentityClaim& claim, const QString& password);
    // A new password or new address books of `computer`, changed only once they are stored.
    bool setPassword(ComputerRecord& computer, const QString& password);
    bool setBooks(ComputerRecord& computer, std::vector<AddressBookMembership> books);

    ComputerRecord* find(const QString& id);
    ComputerRecord* findByGuid(const QString& guid);
    // Forgets the route of `connection` to `id` unless a newer login took the identifier over.
    void disconnect(const QString& id, int connection);
    std::vector<ComputerRecord> all() const;
    void clear();
    // Writes the identifiers and GUIDs to the state file, when there is one.
    void save() const;

private:
    QString newIdentifier() const;
    void load();
    // The GUID index of every record, the first identifier winning a GUID two share (a state
    // file may hold such).
    void indexGuids();
    // Whether `computer` is in the store (true without one).
    bool kept(const ComputerRecord& computer);

    QString FStateFilePath{};
    ServiceStore* FStore = nullptr;
    std::map<QString, ComputerRecord> FComputers;  // by identifier
    // Identifier by GUID: where-is-host looks its caller up by GUID on every request.
    std::unordered_map<QString, QString> FIdByGuid;
};

bool IsNineDigitId(const QString& id);
