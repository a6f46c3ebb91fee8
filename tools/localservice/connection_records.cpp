#include "tools/localservice/connection_records.h"

#include "tools/localservice/web_answers.h"

#include <algorithm>

namespace {

QString Member(const ordered_json& object, const char* key) { return StringMember(object, key).value_or(QString()); }

// Each record as the store keeps it: a JSON object of strings.
ordered_json ToJson(const ConnectionSession& session) {
    return {{"caller", Utf8(session.caller)}, {"target", Utf8(session.target)}, {"open", session.open ? "1" : "0"}};
}
ordered_json ToJson(const ConnectionNote& note) {
    return {{"session", Utf8(note.session)}, {"note", Utf8(note.note)}, {"account", Utf8(note.account)},
            {"hide_customer", note.hideCustomer ? "1" : "0"}};
}
ordered_json ToJson(const ordered_json& stats) { return stats; }

void FromJson(const ordered_json& object, ConnectionSession& session) {
    session = {Member(object, "caller"), Member(object, "target"), Member(object, "open") == QStringLiteral("1")};
}
void FromJson(const ordered_json& object, ConnectionNote& note) {
    note = {Member(object, "session"), Member(object, "note"), Member(object, "account"),
            Member(object, "hide_customer") == QStringLiteral("1")};
}
void FromJson(const ordered_json& object, ordered_json& stats) { stats = object; }

}  // namespace

template <typename Record>
void ConnectionRecords::load(std::map<uint64_t, Record>& table, const char* kind) {
    for (const auto& [key, text] : FStore->records(kind)) {
        bool numeric = false;
        const uint64_t id = key.toULongLong(&numeric);
        const std::optional<ordered_json> object = ParseClientObject(text, 1);
        if (!numeric || !object)
            continue;
        FromJson(*object, table[id]);
        FLastId = std::max(FLastId, id);
    }
    // A kill between a record and the removal of the oldest leaves one too many.
    while (table.size() > kMaxRecords)
        table.erase(table.begin());
}

void ConnectionRecords::keepIn(ServiceStore* store) {
    FStore = store;
    load(FSessions, store_kind::kSession);
    load(FStats, store_kind::kStats);
    load(FNotes, store_kind::kNote);
}

template <typename Record>
bool ConnectionRecords::change(std::map<uint64_t, Record>& table, const char* kind, uint64_t id, Record record) {
    if (FStore && !FStore->put(kind, {QString::number(id), QByteArray::fromStdString(ToJson(record).dump())}))
        return false;
    table[id] = std::move(record);
    return true;
}

template <typename Record>
QString ConnectionRecords::add(std::map<uint64_t, Record>& table, const char* kind, Record record) {
    const uint64_t id = ++FLastId;
    if (!change(table, kind, id, std::move(record)))
        return QString();
    if (table.size() > kMaxRecords) {
        // Kept in the store if its removal fails: the next start leaves it out.
        if (FStore)
            FStore->remove(kind, QString::number(table.begin()->first));
        table.erase(table.begin());
    }
    return QString::number(id);
}

template <typename Table>
auto ConnectionRecords::find(Table& table, const QString& id) -> decltype(&table.begin()->second) {
    bool numeric = false;
    const auto found = table.find(id.toULongLong(&numeric));
    return numeric && found != table.end() ? &found->second : nullptr;
}

QString ConnectionRecords::openSession(const QString& caller, const QString& target) {
    return add(FSessions, store_kind::kSession, ConnectionSession{caller, target, true});
}

ConnectionSession* ConnectionRecords::session(const QString& id) { return find(FSessions, id); }

bool ConnectionRecords::closeSession(const QString& id) {
    const ConnectionSession* found = session(id);
    if (!found)
        return false;
    ConnectionSession closed = *found;
    closed.open = false;
    return change(FSessions, store_kind::kSession, id.toULongLong(), std::move(closed));
}

QString ConnectionRecords::addStats(const ordered_json& members) {
    ordered_json record = members;
    record["ended"] = "0";
    return add(FStats, store_kind::kStats, std::move(record));
}

bool ConnectionRecords::endStats(const QString& id) {
    const ordered_json* record = find(FStats, id);
    if (!record)
        return false;
    ordered_json ended = *record;
    ended["ended"] = "1";
    return change(FStats, store_kind::kStats, id.toULongLong(), std::move(ended));
}

const ordered_json* ConnectionRecords::stats(const QString& id) const {
    return find(FStats, id);
}

QString ConnectionRecords::addNote(const ConnectionNote& note) { return add(FNotes, store_kind::kNote, note); }

std::vector<ConnectionNote> ConnectionRecords::notes() const {
    std::vector<ConnectionNote> all;
    for (const auto& [id, note] : FNotes)
        all.push_back(note);
    return all;
}

bool ConnectionRecords::clear() {
    if (FStore) {
        for (const char* kind : {store_kind::kSession, store_kind::kStats, store_kind::kNote})
            if (!FStore->replace(kind, {}))
                return false;
    }
    FSessions.clear();
    FStats.clear();
    FNotes.clear();
    return true;
}
