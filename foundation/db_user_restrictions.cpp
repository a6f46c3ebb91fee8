// TDBUser: the identifiers and public addresses allowed to connect when the restriction setting
// ("ConnectionRestricted") is on (connection_restrictions, system database).

#include "foundation/db_user.h"
#include "foundation/db_user_support.h"
#include "foundation/global_vars.h"
#include "foundation/sqlcipher_connection.h"

using namespace DbUserLog;

bool TDBUser::ResetRestrictedIDIP() {
    if (!IsOpen())
        return false;
    try {
        SqlCipherQuery(*dbRemote, QStringLiteral("DELETE FROM connection_restrictions")).execute();
        return true;
    } catch (const std::exception& error) {
        Raised("ResetRestrictedIDIP", error);
        return false;
    }
}

bool TDBUser::InsertRestrictedIDIP(const QString& IDIP, int32_t Allowed) {
    if (!IsOpen())
        return false;
    try {
        SqlCipherQuery insert(*dbRemote, QStringLiteral("INSERT INTO connection_restrictions(idremote,idip, access ) VALUES "
                                                        "(:idremote, :idip, :access )"));
        insert.bind(":idremote", GV_IDRemote.get()).bind(":idip", IDIP).bind(":access", Allowed).execute();
        return true;
    } catch (const std::exception& error) {
        Raised("InsertRestrictedIDIP", error);
        return false;
    }
}

bool TDBUser::LoadRestrictedIDIP(QStringList& list) {
    list.clear();
    if (!IsOpen())
        return false;
    bool restricted = false;
    try {
        SqlCipherQuery setting(*dbRemote, QStringLiteral("SELECT NValue FROM Configs WHERE Key=:key "));
        setting.bind(":key", QStringLiteral("ConnectionRestricted"));
        restricted = setting.next() && setting.real("NValue") == 1;
        // The entries are loaded whatever the setting says: the settings page shows them either way.
        SqlCipherQuery entries(*dbRemote, QStringLiteral("SELECT idip FROM connection_restrictions WHERE access = 1"));
        while (entries.next())
            list.append(entries.text("idip"));
    } catch (const std::exception& error) {
        Raised("LoadRestrictedIDIP", error);
    }
    return restricted;
}
