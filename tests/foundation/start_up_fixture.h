#pragma once
// A fresh data root for the start-up tests, and the start-up's variables put back to what a new
// process has: every folder, log and database the start-up makes lands below the root and goes
// with it.

#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "foundation/txt_file_log.h"
#include "platform/data_roots.h"
#include "tests/support/file_helpers.h"
#include "tests/support/start_up_reset.h"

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

    QTemporaryDir root;
};
