// TDBUser: the aliases users give to host identifiers (PCAlias): one alias per identifier and one
// identifier per alias.

#include "foundation/db_user.h"
#include "foundation/db_user_support.h"
#include "foundation/sqlcipher_connection.h"

using namespace DbUserLog;

bool TDBUser::InsertAlias(const QString& idRemote, const QString& Alias) {
    if (!IsOpen())
        return false;
    // The two deletes may fail without stopping the insert, which reports for all three.
    const auto removeBy = [this](const QString& sql, const char* name, const QString& value) {
        try {
            SqlCipherQuery remove(*dbRemote, sql);
            remove.bind(name, value).execute();
        } catch (const std::exception& error) {
            Failure(QStringLiteral("[TDBUser.InsertAlias] delete: "), error, false);
        }
    };
    removeBy(QStringLiteral("DELETE FROM PCAlias WHERE Alias=:alias"), ":alias", Alias);
    removeBy(QStringLiteral("DELETE FROM PCAlias WHERE IdRemote=:idRemote"), ":idRemote", idRemote);
    try {
        SqlCipherQuery insert(*dbRemote, QStringLiteral("INSERT INTO PCAlias(IdRemote,Alias) VALUES (:idRemote,:alias)"));
        insert.bind(":idRemote", idRemote).bind(":alias", Alias).execute();
        return true;
    } catch (const std::exception& error) {
        Failure(QStringLiteral("[TDBUser.InsertAlias] EX "), error);
        return false;
    }
}

// A failure here would otherwise reach the message loop and restart the whole program: it is
// logged and reads as no alias, as every other read of the database does.
QString TDBUser::GetIdFromAlias(const QString& Alias) {
    if (!IsOpen())
        return {};
    try {
        SqlCipherQuery query(*dbRemote, QStringLiteral("SELECT IdRemote FROM PCAlias WHERE Alias=:alias"));
        query.bind(":alias", Alias);
        return query.next() ? query.text("IdRemote") : QString();
    } catch (const std::exception& error) {
        Failure(QStringLiteral("[TDBUser.GetIdFromAlias] EX "), error);
        return {};
    }
}

QString TDBUser::GetAliasFromId(const QString& Id) {
    if (!IsOpen())
        return {};
    try {
        SqlCipherQuery query(*dbRemote, QStringLiteral("SELECT Alias FROM PCAlias WHERE IdRemote=:idremote"));
        query.bind(":idremote", Id);
        return query.next() ? query.text("Alias") : QString();
    } catch (const std::exception& error) {
        Failure(QStringLiteral("[TDBUser.GetAliasFromId] EX "), error);
        return {};
    }
}
