// TDBUser: settings kept per remote host and key (HostsConfigs), the configuration store's
// pattern with the host as a second key.

#include "foundation/db_user.h"
#include "foundation/db_user_support.h"
#include "foundation/sqlcipher_connection.h"

using namespace DbUserLog;

QString TDBUser::GetHostConfigValueS(const QString& Host, const QString& Key) {
    if (!IsOpen())
        return {};
    try {
        SqlCipherQuery query(*dbRemote, QStringLiteral("SELECT SValue FROM HostsConfigs WHERE Host=:host AND Key=:key "));
        query.bind(":host", Host).bind(":key", Key);
        return query.next() ? query.text("SValue") : QString();
    } catch (const std::exception& error) {
        Failure(QStringLiteral("[TDBUser.GetHostConfigValueS] EX "), error);
        return {};
    }
}

// The count and the write share one immediate transaction, as in the configuration store, so two
// connections writing a new key of a host cannot both insert it.
bool TDBUser::SetHostConfigValue(const QString& Host, const QString& Key, const QString& SValue) {
    if (!IsOpen())
        return false;
    try {
        RunInTransaction(QStringLiteral("BEGIN IMMEDIATE TRANSACTION"), [&] {
            SqlCipherQuery count(*dbRemote, QStringLiteral("SELECT COUNT(*) AS N FROM HostsConfigs WHERE Host=:host AND "
                                                           "Key=:key "));
            count.bind(":host", Host).bind(":key", Key);
            const qint64 rows = count.next() ? count.integer("N") : 0;
            // The insert spells the host ":Host": parameters match without regard to case.
            SqlCipherQuery write(*dbRemote, rows < 1 ? QStringLiteral("INSERT INTO HostsConfigs(Host, Key, SValue ) VALUES "
                                                                      "(:Host, :key, :svalue )")
                                                     : QStringLiteral("UPDATE HostsConfigs SET SValue=:svalue WHERE "
                                                                      "Host=:host AND Key=:key"));
            write.bind(":host", Host).bind(":key", Key).bind(":svalue", SValue).execute();
        });
        return true;
    } catch (const std::exception& error) {
        Failure(QStringLiteral("[TDBUser.SetHostConfigValue] EX "), error);
        return false;
    }
}
