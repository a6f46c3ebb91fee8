#pragma once
// Second factors of hosts: the authenticator secrets of hosts that switched it on, enrolments in
// progress (a secret bound to a cookie until the first code confirms it) and the single-use
// tokens a controller gets for a host's current code. Everything runs out on the replaceable
// clock. A deployed server keeps the secrets of hosts in its store. Confined to the service thread.

#include "platform/clock.h"
#include "tools/localservice/service_store.h"

#include <QString>
#include <chrono>
#include <map>
#include <optional>

class HostSecondFactor {
public:
    static constexpr std::chrono::seconds kTokenLifetime{120};
    static constexpr std::chrono::minutes kEnrolmentLifetime{10};
    // Enrolments and tokens kept at most; the oldest goes first, so no client can grow them.
    static constexpr size_t kMaxPending = 4096;

    struct Enrolment {
        QString cookie{};
        QString secret{};  // base32
    };
    enum class TokenCheck { Missing, Invalid, Valid };

    bool required(const QString& hostId) const { return FSecrets.contains(hostId); }
    QString secretOf(const QString& hostId) const;
    // Knows the secrets `store` holds and keeps them there from now on.
    void keepIn(ServiceStore* store);
    // Each false when the store could not be changed; nothing changed then.
    bool enable(const QString& hostId, const QString& secret);
    bool disable(const QString& hostId);

    Enrolment beginEnrolment(const QString& hostId);
    // Switches the second factor of the enrolment's host on when `code` is its secret's current
    // code and it could be stored; the enrolment is spent once it is on.
    bool confirmEnrolment(const QString& cookie, const QString& code);

    // A single-use token for `hostId` when `code` is its current code.
    std::optional<QString> issueToken(const QString& hostId, const QString& code);
    // Spends `token` when it is a live token of `hostId`.
    TokenCheck spendToken(const QString& hostId, const QString& token);

    bool reset();

private:
    template <typename Value>
    struct Expiring {
        Value value{};
        IClock::TimePoint expiry{};
    };
    struct PendingSecret {
        QString hostId{};
        QString secret{};
    };
    ServiceStore* FStore = nullptr;
    std::map<QString, QString> FSecrets;                          // host -> base32 secret
    std::map<QString, Expiring<PendingSecret>> FEnrolments;       // cookie -> enrolment
    std::map<QString, Expiring<QString>> FTokens;                 // token -> host
};
