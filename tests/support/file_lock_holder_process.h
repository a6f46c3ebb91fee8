#pragma once
// Runs the file_lock_holder helper: another process that holds a file open through the advisory
// lock layer until the fixture goes (its standard input is closed, then it is waited for).
// Started with fork and exec (LineChildProcess), never through QProcess, for the reason
// line_child_process.h gives.

#include "tests/support/line_child_process.h"

#include <QCoreApplication>
#include <QString>
#include <chrono>

class FileLockHolderProcess {
public:
    // access: "r", "w" or "rw"; share: letters of "rwd" or "-" for none.
    FileLockHolderProcess(const QString& path, const QString& access, const QString& share)
        : FProcess({(QCoreApplication::applicationDirPath() + QStringLiteral("/zr_file_lock_holder")).toStdString(),
                    path.toStdString(), access.toStdString(), share.toStdString()},
                   {}) {
        std::size_t from = 0;
        FAnswer = QString::fromStdString(FProcess.waitLine("", from, std::chrono::seconds(10))).trimmed();
    }
    // Lets the holder go and waits for it; one still there then is killed by LineChildProcess.
    ~FileLockHolderProcess() { FProcess.finish(std::chrono::seconds(10)); }
    FileLockHolderProcess(const FileLockHolderProcess&) = delete;
    FileLockHolderProcess& operator=(const FileLockHolderProcess&) = delete;

    bool holds() const { return FAnswer == QLatin1String("READY"); }
    QString answer() const { return FAnswer; }

private:
    LineChildProcess FProcess;
    QString FAnswer;
};
