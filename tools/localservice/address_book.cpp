#include "tools/localservice/address_book.h"

#include <QStringDecoder>
#include <algorithm>

namespace {

constexpr int kBookFixtureDepth = 5;  // object, groups, group, computers, computer

std::optional<ordered_json> StringObject(const ordered_json& object, const char* skipped = "") {
    return FixtureStrings(object, kBookIntegerMembers, skipped);
}

std::optional<BookGroup> GroupFrom(const ordered_json& object) {
    std::optional<ordered_json> members = StringObject(object, "computers");
    if (!members || !members->contains("owner") || !members->contains("id_group"))
        return std::nullopt;
    BookGroup group;
    group.owner = QString::fromStdString((*members)["owner"].get<std::string>());
    group.isDefault = members->value("default", std::string()) == "1";
    members->erase("owner");
    members->erase("default");
    group.members = std::move(*members);
    const auto computers = object.find("computers");
    if (computers == object.end())
        return group;
    if (!computers->is_array())
        return std::nullopt;
    for (const ordered_json& computer : *computers) {
        std::optional<ordered_json> kept = StringObject(computer);
        if (!kept)
            return std::nullopt;
        (*kept)["id_group"] = group.members["id_group"];
        group.computers.push_back(std::move(*kept));
    }
    return group;
}

}  // namespace

std::optional<ordered_json> FixtureStrings(const ordered_json& object, std::span<const char* const> integers,
                                           const char* skipped) {
    if (!object.is_object())
        return std::nullopt;
    ordered_json kept = ordered_json::object();
    for (const auto& [key, value] : object.items()) {
        if (key == skipped)
            continue;
        const bool integer = std::find(integers.begin(), integers.end(), key) != integers.end();
        if (value.is_string())
            kept[key] = value;
        else if (integer && value.is_number_integer())
            kept[key] = std::to_string(value.get<int64_t>());
        else
            return std::nullopt;
    }
    return kept;
}

std::optional<std::vector<BookGroup>> ParseAddressBookFixture(const QByteArray& utf8) {
    return ParseFixtureList<BookGroup>(utf8, kBookFixtureDepth, "groups", &GroupFrom);
}

QByteArray AddressBookFixtureText(const std::vector<BookGroup>& groups) {
    ordered_json list = ordered_json::array();
    for (const BookGroup& group : groups) {
        ordered_json object = group.members;
        object["owner"] = group.owner.toStdString();
        if (group.isDefault)
            object["default"] = "1";
        object["computers"] = group.computers;
        list.push_back(std::move(object));
    }
    return QByteArray::fromStdString(ordered_json{{"groups", list}}.dump());
}

void AddressBookStore::keepIn(ServiceStore* store) {
    FStore = store;
    for (const auto& [key, text] : FStore->records(store_kind::kAddressBook))
        if (std::optional<std::vector<BookGroup>> groups = ParseAddressBookFixture(text))
            FGroups = std::move(*groups);
}

bool AddressBookStore::set(std::vector<BookGroup> groups) {
    if (FStore && !FStore->replace(store_kind::kAddressBook, {{QStringLiteral("groups"), AddressBookFixtureText(groups)}}))
        return false;
    FGroups = std::move(groups);
    return true;
}

std::optional<QString> DecodeSearchFilter(const QString& filter) {
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        filter.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || filter.contains(QLatin1Char('=')))
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(*decoded);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

std::vector<const BookGroup*> AddressBookStore::groupsOf(const QString& owner) const {
    std::vector<const BookGroup*> groups;
    for (const BookGroup& group : FGroups)
        if (!owner.isEmpty() && group.owner == owner)
            groups.push_back(&group);
    return groups;
}

const BookGroup* AddressBookStore::group(const QString& owner, const QString& idGroup) const {
    for (const BookGroup* group : groupsOf(owner))
        if (group->id() == idGroup)
            return group;
    return nullptr;
}

bool AddressBookStore::contains(const QString& owner, const QString& idRemote) const {
    const std::string wanted = idRemote.toStdString();
    for (const BookGroup* group : groupsOf(owner))
        if (std::any_of(group->computers.begin(), group->computers.end(), [&](const ordered_json& computer) {
                return computer.value("id_remote", std::string()) == wanted;
            }))
            return true;
    return false;
}
