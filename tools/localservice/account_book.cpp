#include "tools/localservice/account_book.h"

#include "tools/localservice/bounded_json.h"
#include "tools/localservice/expiring_table.h"

#include <QRandomGenerator>

namespace {

constexpr int kAccountFixtureDepth = 3;  // object, array of accounts, account

std::optional<ServiceAccount> AccountFrom(const ordered_json& member) {
    if (!member.is_object())
        return std::nullopt;
    ServiceAccount account;
    const std::pair<const char*, QString*> fields[] = {
        {"username", &account.username},     {"password", &account.password},
        {"roles", &account.roles},           {"id_user", &account.idUser},
        {"id_master_account", &account.idMasterAccount}, {"ma_username", &account.maUsername},
        {"firstname", &account.firstname},   {"lastname", &account.lastname},
        {"email", &account.email},           {"totp_secret", &account.totpSecret},
    };
    for (const auto& [key, target] : fields) {
        const std::optional<QString> value = StringMember(member, key);
        if (!value)
            return std::nullopt;
        *target = *value;
    }
    if (account.username.isEmpty() || account.password.isEmpty())
        return std::nullopt;
    return account;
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

void AccountBook::reset() {
    FAccounts.clear();
    FTokens.clear();
    FPending.clear();
    for (const ServiceAccount& account : FFixture)
        add(account);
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
