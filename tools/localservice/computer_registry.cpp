#include "tools/localservice/computer_registry.h"

#include "foundation/program_log.h"
#include "foundation/text_digests.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QUuid>

namespace {

QString NewGuid() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }

// An empty password opens to none, so it has no digest.
QString PasswordDigest(const QString& password) { return password.isEmpty() ? QString() : GetSHA256Hex(password); }

QByteArray Details(const ComputerRecord& computer) {
    ordered_json books = ordered_json::array();
    for (const AddressBookMembership& book : computer.books)
        books.push_back({{"id", book.id.toStdString()},
                         {"company", book.company.toStdString()},
                         {"ma_username", book.maUsername.toStdString()}});
    const ordered_json details = {{"password_sha256", computer.passwordDigest.toStdString()}, {"books", books}};
    return QByteArray::fromStdString(details.dump());
}

void ReadDetails(const QByteArray& text, ComputerRecord& computer) {
    const ordered_json details = ordered_json::parse(text.toStdString(), nullptr, false);
    if (!details.is_object())
        return;
    computer.passwordDigest = StringMember(details, "password_sha256").value_or(QString());
    const auto books = details.find("books");
    if (books == details.end() || !books->is_array())
        return;
    for (const ordered_json& book : *books)
        if (book.is_object())
            computer.books.push_back({StringMember(book, "id").value_or(QString()),
                                      StringMember(book, "company").value_or(QString()),
                                      StringMember(book, "ma_username").value_or(QString())});
}

}  // namespace

bool IsNineDigitId(const QString& id) {
    if (id.size() != 9)
        return false;
    return std::all_of(id.begin(), id.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

ComputerRegistry::ComputerRegistry(QString stateFilePath) : FStateFilePath(std::move(stateFilePath)) { load(); }

void ComputerRegistry::keepIn(ServiceStore* store) {
    FStore = store;
    for (const StoredComputer& computer : FStore->computers()) {
        if (!IsNineDigitId(computer.id) || computer.guid.isEmpty())
            continue;
        ComputerRecord& record = FComputers[computer.id] = ComputerRecord{.id = computer.id, .guid = computer.guid};
        ReadDetails(computer.details, record);
    }
    indexGuids();
}

void ComputerRegistry::indexGuids() {
    FIdByGuid.clear();
    for (const auto& [id, record] : FComputers)
        if (!record.guid.isEmpty())
            FIdByGuid.emplace(record.guid, id);
}

bool ComputerRegistry::kept(const ComputerRecord& computer) {
    return !FStore || FStore->putComputer({computer.id, computer.guid, Details(computer)});
}

bool ComputerRegistry::setPassword(ComputerRecord& computer, const QString& password) {
    ComputerRecord changed = computer;
    changed.passwordDigest = PasswordDigest(password);
    if (changed.passwordDigest != computer.passwordDigest && !kept(changed))
        return false;
    computer.password = password;
    computer.passwordDigest = changed.passwordDigest;
    return true;
}

bool ComputerRegistry::setBooks(ComputerRecord& computer, std::vector<AddressBookMembership> books) {
    ComputerRecord changed = computer;
    changed.books = std::move(books);
    if (!kept(changed))
        return false;
    computer.books = std::move(changed.books);
    return true;
}

ComputerRecord* ComputerRegistry::admit(const IdentityClaim& claim, const QString& password) {
    const auto known = FComputers.find(claim.idRemote);
    if (known != FComputers.end() && !claim.remoteGuid.isEmpty() && known->second.guid == claim.remoteGuid)
        return setPassword(known->second, password) ? &known->second : nullptr;

    ComputerRecord record;
    const bool acceptClaimed = known == FComputers.end() && IsNineDigitId(claim.idRemote);
    record.id = acceptClaimed ? claim.idRemote : newIdentifier();
    // A GUID already bound to another identifier is that computer's: never hand it to this one.
    const bool guidFree = !claim.remoteGuid.isEmpty() && !findByGuid(claim.remoteGuid);
    record.guid = acceptClaimed && guidFree ? claim.remoteGuid : NewGuid();
    record.password = password;
    record.passwordDigest = PasswordDigest(password);
    if (!kept(record))
        return nullptr;
    if (!record.guid.isEmpty())
        FIdByGuid.emplace(record.guid, record.id);
    ComputerRecord& stored = FComputers[record.id] = std::move(record);
    save();
    return &stored;
}

ComputerRecord* ComputerRegistry::find(const QString& id) {
    const auto found = FComputers.find(id);
    return found == FComputers.end() ? nullptr : &found->second;
}

ComputerRecord* ComputerRegistry::findByGuid(const QString& guid) {
    const auto found = guid.isEmpty() ? FIdByGuid.end() : FIdByGuid.find(guid);
    return found == FIdByGuid.end() ? nullptr : find(found->second);
}

void ComputerRegistry::disconnect(const QString& id, int connection) {
    ComputerRecord* record = id.isEmpty() ? nullptr : find(id);
    if (record && connection != 0 && record->connection == connection)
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
    FIdByGuid.clear();
    if (FStore)
        FStore->clearComputers();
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
    indexGuids();
}
