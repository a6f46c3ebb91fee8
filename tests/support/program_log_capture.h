#pragma once
// Makes GF_WriteLog write into a private log file for the lifetime of the object, so a test can
// check which lines an operation logged, the platform layer's included. Restores "no program log"
// when it goes away.
//
// A thread of the code under test (a pipe's reader noticing a client leave, a worker finishing)
// may have read the log's address just before it was taken back and still be writing into it:
// the log object itself therefore stays alive until the process ends, and its late lines go
// nowhere once the folder is gone.

#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "foundation/txt_file_log.h"
#include "platform/platform_log.h"
#include "tests/support/file_helpers.h"

#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <mutex>
#include <vector>

class ProgramLogCapture {
public:
    ProgramLogCapture()
        : FLog(std::make_unique<TTxtFileLog>(FFolder.filePath(QStringLiteral("captured")), QStringLiteral(".log"), false)) {
        GV_MainLog = FLog.get();
        PlatformLog::setSink(&GF_WriteLog);
    }
    ~ProgramLogCapture() {
        PlatformLog::setSink(nullptr);
        GV_MainLog = nullptr;
        FLog->Drain(std::chrono::seconds(5));
        KeepUntilExit(std::move(FLog));
    }
    ProgramLogCapture(const ProgramLogCapture&) = delete;
    ProgramLogCapture& operator=(const ProgramLogCapture&) = delete;

    // Everything written so far, after waiting for the queued lines.
    QString text() {
        FLog->Drain(std::chrono::seconds(5));
        return QString::fromUtf8(ReadWholeFile(FFolder.filePath(QStringLiteral("captured.log"))));
    }

    // A failed case shows what the code under test went through; a passing one stays quiet.
    void ShowIfTestFailed() {
        if (::testing::Test::HasFailure())
            std::cerr << "--- program log ---\n" << text().toStdString() << "---\n";
    }

private:
    static void KeepUntilExit(std::unique_ptr<TTxtFileLog> log) {
        static std::mutex lock;
        static std::vector<std::unique_ptr<TTxtFileLog>> retired;
        std::lock_guard guard(lock);
        retired.push_back(std::move(log));
    }

    QTemporaryDir FFolder;
    std::unique_ptr<TTxtFileLog> FLog;
};
