#pragma once
// The web API's accounts, the bearer tokens their logins issued and the second-factor logins in
// progress. Tokens and pending logins run out on the replaceable clock. A deployed server keeps
// the accounts, with their second factors, in its store. Confined to the service thread.

#include "platform/clock.h"
#include "tools/localservice/service_store.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <map>
#include <optional>
#include <vector>

struct ServiceAccount {
    QString username{};
    QString password{};
    QString roles{};
    QString idUser{};
    QString idMasterAccount{};
    QString maUsername{};
    QString firstname{};
    QString lastname{};
    QString email{};
    // Base32; empty: the account logs in without a second factor.
    QString totpSecret{};
};

// The key of the account's address book: its master account, else its user name.
inline QString BookOwner(const ServiceAccount& account) {
    return account.idMasterAccount.isEmpty() ? account.username : account.idMasterAccount;
}

// The accounts of a fixture {"accounts":[{"username", "password", ...}]}, every member a string
// named as in the login answer ("totp_secret" for the second factor); nothing when the text is
// not such an object or an account lacks "username" or "password".
std::optional<std::vector<ServiceAccount>> ParseAccountsFixture(const QByteArray& utf8);

class AccountBook {
public:
    // The program renews a token in its last hour before every connection, and renews only with a
    // stored account: a token of one hour would be "in its last hour" at once, and an operator who
    // did not ask to stay logged in could connect to nobody. A day leaves the hour for renewal.
    static constexpr std::chrono::seconds kTokenLifetime = std::chrono::hours(24);
    static constexpr std::chrono::minutes kPendingLoginLifetime{5};
    // Live tokens and pending logins kept at most; beyond it the oldest go, so that clients
    // logging in again and again cannot grow the tables without end.
    static constexpr size_t kMaxLive = 100000;

    // Starts with the accounts of a fixture, which reset() brings back.
    explicit AccountBook(std::vector<ServiceAccount> fixture = {});

    // Knows the accounts `store` holds and keeps every account there from now on; the fixture's
    // accounts are added to it (or replace those of their names).
    void keepIn(ServiceStore* store);
    // False when the account could not be stored; it is not known then.
    bool add(const ServiceAccount& account);
    // Back to the fixture's accounts, without tokens or pending logins; false when the store
    // could not be changed.
    bool reset();
    const ServiceAccount* find(const QString& username) const;
    // The account `username` when `password` is its own.
    const ServiceAccount* authenticate(const QString& username, const QString& password) const;

    // A new bearer token of the account, valid for kTokenLifetime.
    QString issueToken(const QString& username);
    // The account a live token belongs to.
    const ServiceAccount* bearer(const QString& token);

    // Starts a second-factor login of the account; the cookie value that carries it on.
    QString beginSecondFactor(const QString& username);
    // The account a live pending login belongs to, without ending it.
    const ServiceAccount* pendingLogin(const QString& cookie);
    void endSecondFactor(const QString& cookie) { FPending.erase(cookie); }

private:
    struct Expiring {
        QString username{};
        IClock::TimePoint expiry{};
    };
    const ServiceAccount* live(std::map<QString, Expiring>& table, const QString& key);

    ServiceStore* FStore = nullptr;
    std::vector<ServiceAccount> FFixture;
    std::map<QString, ServiceAccount> FAccounts;
    std::map<QString, Expiring> FTokens;   // token -> account
    std::map<QString, Expiring> FPending;  // cookie value -> account
};

// 32 random bytes as hexadecimal, for tokens and cookies.
QString RandomHexToken();
