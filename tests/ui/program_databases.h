#pragma once
// The user's and the machine's encrypted databases, each in a folder of its own, installed as the
// program-wide ones until the object goes.

#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "tests/support/raw_database.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

struct ProgramDatabases {
    ProgramDatabases() = default;
    ProgramDatabases(const ProgramDatabases&) = delete;
    ProgramDatabases& operator=(const ProgramDatabases&) = delete;
    ~ProgramDatabases() {
        if (GV_UserDB == User.get())
            GV_UserDB = nullptr;
        if (GV_SystemDB == System.get())
            GV_SystemDB = nullptr;
    }

    // Opens both and installs them; what failed, "" when both are in place.
    QString Install() {
        User = std::make_unique<TDBUser>(UserFolder.path() + QStringLiteral("/"));
        System = std::make_unique<TDBUser>(SystemFolder.path() + QStringLiteral("/"));
        for (TDBUser* database : {User.get(), System.get()})
            if (const QString failure = database->ConnectDB(); !failure.isEmpty())
                return failure;
        GV_UserDB = User.get();
        GV_SystemDB = System.get();
        return {};
    }

    // The user's history of controllers, one "field|...|action" row each, oldest first.
    QStringList ControlHistoryRows() const {
        return RawDatabase(UserFolder.path() + QStringLiteral("/") + TDBUser::DatabaseFileName)
            .Rows(QStringLiteral("SELECT Control_id, Control_username, Control_computername, Control_computerdescr, "
                                     "Control_companyorganization, Control_ip, Control_lanip, Control_country, "
                                     "Control_versionremote, Action_description FROM History_Control ORDER BY id"));
    }

    QTemporaryDir UserFolder, SystemFolder;
    std::unique_ptr<TDBUser> User, System;
};
