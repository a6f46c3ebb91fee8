#pragma once
// An installation for the identity tests: a machine database and a user database (real
// SQLCipher files in temporary folders), a program folder that may hold an earlier
// access-account file, a fixed machine identifier, and the program-wide identity values put back
// to their start state afterwards.

#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "foundation/implementer_constants.h"
#include "foundation/string_encryption.h"
#include "server/identity_stores.h"
#include "tests/support/fake_machine_identity.h"
#include "tests/support/file_helpers.h"
#include "tests/support/qt_gtest_printers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// The old file's custom password as earlier versions wrote it: under the fixed pass phrase.
inline QString EncryptedWithFixedKey(const QString& password) {
    return Encrypt128NetComp(password, QString::fromLatin1(ImplementerConstants::kFixedMigrationPassPhrase.data(),
                                                           ImplementerConstants::kFixedMigrationPassPhrase.size()));
}

inline QByteArray OldAccessAccountsIni(const QString& guid, const QString& encryptedPassword) {
    return QStringLiteral("[ACCESS_ACCOUNTS]\r\nadmin=1\r\n[SETTINGS]\r\nGUID=%1\r\nHP=%2\r\n")
        .arg(guid, encryptedPassword)
        .toUtf8();
}

class IdentityInstallation : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(MachineFolder.isValid() && UserFolder.isValid() && ProgramFolder.isValid());
        Reopen();
    }
    void TearDown() override {
        Machine.reset();
        User.reset();
        GV_IDRemote = QString();
        GV_GuidRemote = QString();
        GV_IsOnBook = false;
        GV_HostPassword = QString();
        GV_HostPasswordType = QString();
        GV_Device_GUID = QString();
        GV_AccessAccountsIniName = QString();
    }

    // New connections to both files, as a new start of the program makes them.
    void Reopen() {
        Machine = Connected(MachineFolder);
        User = Connected(UserFolder);
    }

    IdentityStores Stores(IdentityStores::Placement where = {}) const {
        return IdentityStores(Machine.get(), User.get(), where, ProgramFolder.path());
    }

    QString ProgramFile(const QString& name) const { return ProgramFolder.filePath(name); }
    // The old file under its default name, "ZandrexRemote.ini".
    void WriteOldAccessAccounts(const QString& guid, const QString& encryptedPassword) {
        ASSERT_TRUE(WriteWholeFile(ProgramFile(QStringLiteral("ZandrexRemote.ini")),
                                   OldAccessAccountsIni(guid, encryptedPassword)));
    }

    static constexpr IdentityStores::Placement kMultiUserRemoteSession{.MultiUser = true, .RemoteSession = true};
    static constexpr IdentityStores::Placement kMultiUserLocalSession{.MultiUser = true, .RemoteSession = false};

    FakeMachineIdentity MachineIdentity{QStringLiteral("9b2e4c71-30d8-4f6a-a15e-7c0d92b3e481")};
    QTemporaryDir MachineFolder;
    QTemporaryDir UserFolder;
    QTemporaryDir ProgramFolder;
    std::unique_ptr<TDBUser> Machine;
    std::unique_ptr<TDBUser> User;

private:
    static std::unique_ptr<TDBUser> Connected(const QTemporaryDir& folder) {
        auto database = std::make_unique<TDBUser>(folder.path());
        const QString error = database->ConnectDB();
        EXPECT_EQ(error, QString());
        return database;
    }
};
