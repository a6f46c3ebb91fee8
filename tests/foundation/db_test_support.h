#pragma once
// Shared pieces of the database tests: a folder with a TDBUser file, direct SQL on that file
// (with the program's key, or another, or none) to set up and inspect what TDBUser cannot, and a
// capture of the program log.

#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "foundation/sqlcipher_connection.h"
#include "tests/support/raw_database.h"
#include "foundation/txt_file_log.h"
#include "tests/support/file_helpers.h"
#include "tests/support/qt_gtest_printers.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

// Captures the program log for the lifetime of the object.
class DatabaseLogCapture {
public:
    DatabaseLogCapture() : FLog(FFolder.filePath("program"), ".log", false) { GV_MainLog = &FLog; }
    ~DatabaseLogCapture() {
        FLog.Drain(std::chrono::milliseconds(2000));
        GV_MainLog = nullptr;
    }
    QString Text() {
        FLog.Drain(std::chrono::milliseconds(2000));
        return QString::fromUtf8(ReadWholeFile(FFolder.filePath("program.log")));
    }

private:
    QTemporaryDir FFolder;
    TTxtFileLog FLog;
};

// A temporary folder for one database, a short busy timeout and helpers.
class DatabaseFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        savedBusyTimeout = TDBUser::BusyTimeout.load();
        TDBUser::BusyTimeout = std::chrono::milliseconds(5000);
    }
    void TearDown() override { TDBUser::BusyTimeout = savedBusyTimeout; }

    QString Folder() const { return folder.path() + "/"; }
    QString File() const { return Folder() + "zandrex_remote_db.s3db"; }
    // Files of the folder other than the database itself and the secret of its pass phrase.
    QStringList OtherFiles() const {
        QStringList names = QDir(folder.path()).entryList(QDir::Files);
        names.removeAll("zandrex_remote_db.s3db");
        names.removeAll("zandrex_remote_db.key");
        return names;
    }
    // A connected TDBUser on the folder; the test fails when it cannot connect.
    std::unique_ptr<TDBUser> Connected() {
        auto database = std::make_unique<TDBUser>(Folder());
        const QString error = database->ConnectDB();
        EXPECT_EQ(error, "") << error.toStdString();
        return database;
    }

    QTemporaryDir folder;
    std::chrono::milliseconds savedBusyTimeout{};
};
