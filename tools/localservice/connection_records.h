#pragma once
// What the web API records about connections: the sessions that controlconnecthost opened, the
// statistics records and the notes on sessions. Each table keeps its newest kMaxRecords, so that
// no client can grow it without end. Confined to the service thread.

#include "tools/localservice/bounded_json.h"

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

    // A new session and its identifier.
    QString openSession(const QString& caller, const QString& target);
    ConnectionSession* session(const QString& id);

    // A new statistics record of `members` (the request's body) and its identifier.
    QString addStats(const ordered_json& members);
    // Marks the record ended; false when there is none such.
    bool endStats(const QString& id);
    const ordered_json* stats(const QString& id) const;

    QString addNote(const ConnectionNote& note);
    std::vector<ConnectionNote> notes() const;

    void clear();

private:
    template <typename Record>
    QString add(std::map<uint64_t, Record>& table, Record record);
    // The record `id` names in `table` (const or not); null when none.
    template <typename Table>
    static auto find(Table& table, const QString& id) -> decltype(&table.begin()->second);

    uint64_t FLastId = 0;
    std::map<uint64_t, ConnectionSession> FSessions;
    std::map<uint64_t, ordered_json> FStats;
    std::map<uint64_t, ConnectionNote> FNotes;
};
