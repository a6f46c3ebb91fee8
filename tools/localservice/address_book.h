#pragma once
// The web API's address books: groups of computers per account, as a fixture gives them. A
// group or computer is a JSON object of strings; the members the client converts to integers
// ("num_computers", "is_protected", "status", "is_host_connected", "service_remote") are kept as
// digit strings and written as numbers when answered. A deployed server keeps them in its store.
// Confined to the service thread.

#include "tools/localservice/bounded_json.h"
#include "tools/localservice/service_store.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <span>
#include <vector>

struct BookGroup {
    QString owner{};  // the book's account: its "id_master_account", else its user name
    bool isDefault = false;
    ordered_json members = ordered_json::object();  // "id_group", "name_group", further details
    std::vector<ordered_json> computers{};

    QString id() const { return QString::fromStdString(members.value("id_group", std::string())); }
};

// The groups of a fixture {"groups":[{"owner", "id_group", "name_group", "default"?, ...,
// "computers":[{...}]}]}: every member a string, except "computers" and the integer members
// above, which may also be JSON integers. Nothing when the text is not such an object.
std::optional<std::vector<BookGroup>> ParseAddressBookFixture(const QByteArray& utf8);

// The members of groups and computers the client reads as integers.
inline constexpr const char* kBookIntegerMembers[] = {"num_computers", "is_protected", "status", "is_host_connected",
                                                      "service_remote"};

// A fixture's object with every member a string: strings as they are, the `integers` also from
// JSON integers; `skipped` left out. Nothing when it is not an object or a member has another type.
std::optional<ordered_json> FixtureStrings(const ordered_json& object, std::span<const char* const> integers,
                                           const char* skipped = "");

// The text a search filter carries: base64url without padding over UTF-8; nothing when it is
// not such a text.
std::optional<QString> DecodeSearchFilter(const QString& filter);

// The fixture text ParseAddressBookFixture reads back as `groups`.
QByteArray AddressBookFixtureText(const std::vector<BookGroup>& groups);

class AddressBookStore {
public:
    // Knows the groups `store` holds and keeps them there from now on.
    void keepIn(ServiceStore* store);
    // Each false when the store could not be changed; nothing changed then.
    bool set(std::vector<BookGroup> groups);
    bool clear() { return set({}); }
    // The groups of the book of `owner`, in fixture order.
    std::vector<const BookGroup*> groupsOf(const QString& owner) const;
    const BookGroup* group(const QString& owner, const QString& idGroup) const;
    // Whether a computer of the book of `owner` has the identifier `idRemote`.
    bool contains(const QString& owner, const QString& idRemote) const;

private:
    ServiceStore* FStore = nullptr;
    std::vector<BookGroup> FGroups;
};
