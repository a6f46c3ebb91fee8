#pragma once
// What the web API records about connections: the sessions that controlconnecthost opened, the
// statistics records and the notes on sessions. Each table keeps its newest kMaxRecords, so that
// no client can grow it without end. A deployed server keeps them in its store. Confined to the
// service thread.

#include "tools/localservice/bounded_json.h"
#include "tools/localservice/service_store.h"

#include <QString>
#include <cstdint>
#include <map>
#include <optional>

struct ConnectionSession {
    QString caller{};
    QString target{};
    bool open = true;
};

struct ConnectionNote {
    QString session{};
    QString note{};
    QString account{};
    bool hideCustomer = false;
};

class ConnectionRecords {
public:
    static constexpr size_t kMaxRecords = 10000;

    // Knows the records `store` holds and keeps them there from now on.
    void keepIn(ServiceStore* store);

    // A new session and its identifier; empty when it could not be stored.
    QString openSession(const QString& caller, const QString& target);
    ConnectionSession* session(const QString& id);
    // Marks the session `id` closed; false when there is none such or it could not be stored.
    bool closeSession(const QString& id);

    // A new statistics record of `members` (the request's body) and its identifier; empty when
    // it could not be stored.
    QString addStats(const ordered_json& members);
    // Marks the record ended; false when there is none such or it could not be stored.
    bool endStats(const QString& id);
    const ordered_json* stats(const QString& id) const;

    // Its identifier; empty when it could not be stored.
    QString addNote(const ConnectionNote& note);
    std::vector<ConnectionNote> notes() const;

    bool clear();

private:
    template <typename Record>
    QString add(std::map<uint64_t, Record>& table, const char* kind, Record record);
    // Stores `record` of `table` under `id`, then changes it there.
    template <typename Record>
    bool change(std::map<uint64_t, Record>& table, const char* kind, uint64_t id, Record record);
    // The record `id` names in `table` (const or not); null when none.
    template <typename Table>
    static auto find(Table& table, const QString& id) -> decltype(&table.begin()->second);
    template <typename Record>
    void load(std::map<uint64_t, Record>& table, const char* kind);

    ServiceStore* FStore = nullptr;
    uint64_t FLastId = 0;
    std::map<uint64_t, ConnectionSession> FSessions;
    std::map<uint64_t, ordered_json> FStats;
    std::map<uint64_t, ConnectionNote> FNotes;
};
