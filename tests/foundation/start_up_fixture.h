#pragma once
// A fresh data root for the start-up tests, and the start-up's variables put back to what a new
// process has: every folder, log and database the start-up makes lands below the root and goes
// with it.

#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "foundation/txt_file_log.h"
#include "platform/data_roots.h"
#include "tests/support/file_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <sys/stat.h>

class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        DataRoots::setDataRoot(root.path());
        ResetStartUpVariables();
    }
    void TearDown() override {
        ResetStartUpVariables();
        DataRoots::setDataRoot({});
    }

    // The root's folder of that name, ending with "/".
    QString Under(const QString& name) const { return root.filePath(name) + QLatin1Char('/'); }

    // What the program log holds so far ("" without one).
    static QString ProgramLogText() {
        TTxtFileLog* log = GV_MainLog.load();
        if (!log)
            return {};
        log->Drain(std::chrono::seconds(5));
        const QStringList files = QDir(GV_ProgramLogPath.get()).entryList({QStringLiteral("Zandrex_remote_*.log")}, QDir::Files);
        return files.isEmpty() ? QString()
                               : QString::fromUtf8(ReadWholeFile(GV_ProgramLogPath.get() + files.first())).remove(QChar(0xFEFF));
    }

    static uid_t OwnerOf(const QString& path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_uid : uid_t(-1);
    }
    static mode_t ModeOf(const QString& path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : mode_t(0);
    }

    // The logs and databases closed, the variables empty again.
    static void ResetStartUpVariables() {
        for (std::atomic<TTxtFileLog*>* log : {&GV_MainLog, &GV_ErrorLog}) {
            if (TTxtFileLog* old = log->exchange(nullptr)) {
                old->Drain(std::chrono::seconds(5));
                delete old;
            }
        }
        delete GV_SystemDB.exchange(nullptr);
        delete GV_UserDB.exchange(nullptr);
        for (GuardedValue<QString>* folder : {&GV_ProgramDataFolder, &GV_ProgramLogPath, &GV_LangFolder, &GV_UserFolder,
                                              &GV_RemotePrinterFolder, &GV_SessionUserName, &GV_DesktopFolder, &GV_TempFolder,
                                              &GV_ProgramTempFolder, &GV_ClipboardTempFolder, &GV_SnapshotsFolder, &GV_VideoFolder})
            *folder = QString();
        for (std::atomic<bool>* flag : {&GV_MultiUser, &GV_DebugMode, &GV_StartedAsService, &GV_IsRunningAsSystem,
                                        &GV_SessionUserFound, &GV_UserInfoSet, &GV_BetaChannel})
            *flag = false;
        GV_SessionID = 0;
    }

    QTemporaryDir root;
};
