#include "tools/localservice/account_book.h"

#include "tools/localservice/bounded_json.h"
#include "tools/localservice/expiring_table.h"

#include <QRandomGenerator>
#include <array>

namespace {

constexpr int kAccountFixtureDepth = 3;  // object, array of accounts, account

// The members of an account as the fixture and the store name them.
std::array<std::pair<const char*, QString*>, 10> Fields(ServiceAccount& account) {
    return {{
        {"username", &account.username},     {"password", &account.password},
        {"roles", &account.roles},           {"id_user", &account.idUser},
        {"id_master_account", &account.idMasterAccount}, {"ma_username", &account.maUsername},
        {"firstname", &account.firstname},   {"lastname", &account.lastname},
        {"email", &account.email},           {"totp_secret", &account.totpSecret},
    }};
}

std::optional<ServiceAccount> AccountFrom(const ordered_json& member) {
    if (!member.is_object())
        return std::nullopt;
    ServiceAccount account;
    for (const auto& [key, target] : Fields(account)) {
        const std::optional<QString> value = StringMember(member, key);
        if (!value)
            return std::nullopt;
        *target = *value;
    }
    if (account.username.isEmpty() || account.password.isEmpty())
        return std::nullopt;
    return account;
}

StoredRecord Stored(ServiceAccount account) {
    ordered_json object = ordered_json::object();
    for (const auto& [key, value] : Fields(account))
        object[key] = value->toStdString();
    return {account.username, QByteArray::fromStdString(object.dump())};
}

}  // namespace

std::optional<std::vector<ServiceAccount>> ParseAccountsFixture(const QByteArray& utf8) {
    return ParseFixtureList<ServiceAccount>(utf8, kAccountFixtureDepth, "accounts", &AccountFrom);
}

QString RandomHexToken() {
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toHex());
}

AccountBook::AccountBook(std::vector<ServiceAccount> fixture) : FFixture(std::move(fixture)) { reset(); }

void AccountBook::keepIn(ServiceStore* store) {
    FStore = store;
    for (const auto& [username, text] : FStore->records(store_kind::kAccount)) {
        const std::optional<ordered_json> object = ParseClientObject(text, 1);
        if (const std::optional<ServiceAccount> account = object ? AccountFrom(*object) : std::nullopt)
            FAccounts[account->username] = *account;
    }
    for (const ServiceAccount& account : FFixture)
        add(account);
}

bool AccountBook::add(const ServiceAccount& account) {
    if (FStore && !FStore->put(store_kind::kAccount, Stored(account)))
        return false;
    FAccounts[account.username] = account;
    return true;
}

bool AccountBook::reset() {
    FTokens.clear();
    FPending.clear();
    std::vector<StoredRecord> stored;
    for (const ServiceAccount& account : FFixture)
        stored.push_back(Stored(account));
    if (FStore && !FStore->replace(store_kind::kAccount, stored))
        return false;
    FAccounts.clear();
    for (const ServiceAccount& account : FFixture)
        FAccounts[account.username] = account;
    return true;
}

const ServiceAccount* AccountBook::find(const QString& username) const {
    const auto found = FAccounts.find(username);
    return found == FAccounts.end() ? nullptr : &found->second;
}

const ServiceAccount* AccountBook::authenticate(const QString& username, const QString& password) const {
    const ServiceAccount* account = find(username);
    return account && account->password == password ? account : nullptr;
}

QString AccountBook::issueToken(const QString& username) {
    MakeRoomInExpiringTable(FTokens, kMaxLive);
    const QString token = RandomHexToken();
    FTokens[token] = {username, Clock::now() + kTokenLifetime};
    return token;
}

const ServiceAccount* AccountBook::bearer(const QString& token) { return live(FTokens, token); }

QString AccountBook::beginSecondFactor(const QString& username) {
    MakeRoomInExpiringTable(FPending, kMaxLive);
    const QString cookie = RandomHexToken();
    FPending[cookie] = {username, Clock::now() + kPendingLoginLifetime};
    return cookie;
}

const ServiceAccount* AccountBook::pendingLogin(const QString& cookie) { return live(FPending, cookie); }

const ServiceAccount* AccountBook::live(std::map<QString, Expiring>& table, const QString& key) {
    const auto found = table.find(key);
    if (found == table.end())
        return nullptr;
    if (Clock::now() >= found->second.expiry) {
        table.erase(found);
        return nullptr;
    }
    return find(found->second.username);
}
