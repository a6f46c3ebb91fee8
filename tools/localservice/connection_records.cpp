#include "tools/localservice/connection_records.h"

template <typename Record>
QString ConnectionRecords::add(std::map<uint64_t, Record>& table, Record record) {
    if (table.size() >= kMaxRecords)
        table.erase(table.begin());
    const uint64_t id = ++FLastId;
    table.emplace(id, std::move(record));
    return QString::number(id);
}

template <typename Table>
auto ConnectionRecords::find(Table& table, const QString& id) -> decltype(&table.begin()->second) {
    bool numeric = false;
    const auto found = table.find(id.toULongLong(&numeric));
    return numeric && found != table.end() ? &found->second : nullptr;
}

QString ConnectionRecords::openSession(const QString& caller, const QString& target) {
    return add(FSessions, ConnectionSession{caller, target, true});
}

ConnectionSession* ConnectionRecords::session(const QString& id) { return find(FSessions, id); }

QString ConnectionRecords::addStats(const ordered_json& members) {
    ordered_json record = members;
    record["ended"] = "0";
    return add(FStats, std::move(record));
}

bool ConnectionRecords::endStats(const QString& id) {
    ordered_json* record = find(FStats, id);
    if (record)
        (*record)["ended"] = "1";
    return record != nullptr;
}

const ordered_json* ConnectionRecords::stats(const QString& id) const {
    return find(FStats, id);
}

QString ConnectionRecords::addNote(const ConnectionNote& note) { return add(FNotes, note); }

std::vector<ConnectionNote> ConnectionRecords::notes() const {
    std::vector<ConnectionNote> all;
    for (const auto& [id, note] : FNotes)
        all.push_back(note);
    return all;
}

void ConnectionRecords::clear() {
    FSessions.clear();
    FStats.clear();
    FNotes.clear();
}
