#include "tools/localservice/computer_registry.h"

#include "foundation/program_log.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QUuid>

namespace {

QString NewGuid() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }

}  // namespace

bool IsNineDigitId(const QString& id) {
    if (id.size() != 9)
        return false;
    return std::all_of(id.begin(), id.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

ComputerRegistry::ComputerRegistry(QString stateFilePath) : FStateFilePath(std::move(stateFilePath)) { load(); }

void ComputerRegistry::keepIn(std::unique_ptr<ComputerStore> store) {
    FStore = std::move(store);
    for (const StoredComputer& computer : FStore->computers())
        if (IsNineDigitId(computer.id) && !computer.guid.isEmpty())
            FComputers[computer.id] = ComputerRecord{.id = computer.id, .guid = computer.guid};
}

ComputerRecord* ComputerRegistry::admit(const IdentityClaim& claim) {
    const auto known = FComputers.find(claim.idRemote);
    if (known != FComputers.end() && !claim.remoteGuid.isEmpty() && known->second.guid == claim.remoteGuid)
        return &known->second;

    ComputerRecord record;
    const bool acceptClaimed = known == FComputers.end() && IsNineDigitId(claim.idRemote);
    record.id = acceptClaimed ? claim.idRemote : newIdentifier();
    // A GUID already bound to another identifier is that computer's: never hand it to this one.
    const bool guidFree = !claim.remoteGuid.isEmpty() && !findByGuid(claim.remoteGuid);
    record.guid = acceptClaimed && guidFree ? claim.remoteGuid : NewGuid();
    if (FStore && !FStore->add({record.id, record.guid}))
        return nullptr;
    ComputerRecord& stored = FComputers[record.id] = std::move(record);
    save();
    return &stored;
}

ComputerRecord* ComputerRegistry::find(const QString& id) {
    const auto found = FComputers.find(id);
    return found == FComputers.end() ? nullptr : &found->second;
}

ComputerRecord* ComputerRegistry::findByGuid(const QString& guid) {
    for (auto& [id, record] : FComputers)
        if (!guid.isEmpty() && record.guid == guid)
            return &record;
    return nullptr;
}

ComputerRecord* ComputerRegistry::findByConnection(int connection) {
    for (auto& [id, record] : FComputers)
        if (connection != 0 && record.connection == connection)
            return &record;
    return nullptr;
}

void ComputerRegistry::disconnect(int connection) {
    if (ComputerRecord* record = findByConnection(connection))
        record->connection = 0;
}

std::vector<ComputerRecord> ComputerRegistry::all() const {
    std::vector<ComputerRecord> result;
    for (const auto& [id, record] : FComputers)
        result.push_back(record);
    return result;
}

void ComputerRegistry::clear() {
    FComputers.clear();
    if (FStore)
        FStore->clear();
}

QString ComputerRegistry::newIdentifier() const {
    for (;;) {
        const QString id = QString::number(QRandomGenerator::global()->bounded(100000000, 1000000000));
        if (!FComputers.count(id))
            return id;
    }
}

void ComputerRegistry::save() const {
    if (FStateFilePath.isEmpty())
        return;
    ordered_json computers = ordered_json::array();
    for (const auto& [id, record] : FComputers)
        computers.push_back({{"id_remote", id.toStdString()}, {"guid_remote", record.guid.toStdString()}});
    QSaveFile file(FStateFilePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::fromStdString(computers.dump(1))) < 0 ||
        !file.commit())
        GF_WriteLog(QStringLiteral("[ComputerRegistry.save] cannot write %1").arg(FStateFilePath), true);
}

void ComputerRegistry::load() {
    QFile file(FStateFilePath);
    if (FStateFilePath.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    const ordered_json computers = ordered_json::parse(file.readAll().toStdString(), nullptr, false);
    if (!computers.is_array())
        return;
    for (const ordered_json& entry : computers) {
        if (!entry.is_object())
            continue;
        const QString id = StringMember(entry, "id_remote").value_or(QString());
        const QString guid = StringMember(entry, "guid_remote").value_or(QString());
        if (IsNineDigitId(id) && !guid.isEmpty())
            FComputers[id] = ComputerRecord{.id = id, .guid = guid};
    }
}
