#pragma once
// The server program run by a test in a process of its own, its port read from its first line.

#include "tests/support/line_child_process.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <map>
#include <string>
#include <vector>

// One run of the service program, with its test hooks unless told otherwise, ended by SIGTERM
// when the test leaves. `environment` adds to (or replaces in) the test's own environment.
class ServiceProgram {
public:
    enum class Hooks { On, Off };

    explicit ServiceProgram(const QStringList& arguments, Hooks hooks = Hooks::On,
                            const std::map<std::string, std::string>& environment = {})
        : FProcess(Command(hooks == Hooks::On ? arguments + QStringList{"--test-hooks"} : arguments), environment) {
        std::size_t from = 0;
        FPort = quint16(QString::fromStdString(FProcess.waitLine("", from, std::chrono::seconds(10))).trimmed().toUInt());
    }

    quint16 port() const { return FPort; }
    int pid() const { return FProcess.pid(); }
    // SIGTERM; the exit code, or -1 when it did not end in time (the destructor then kills it).
    int terminate() { return FProcess.terminate(std::chrono::seconds(5)).value_or(-1); }
    void kill() { FProcess.kill(); }

private:
    static std::vector<std::string> Command(const QStringList& arguments) {
        std::vector<std::string> command{(qEnvironmentVariable("ZR_BUILD_BIN") + QStringLiteral("/ZandrexLocalService")).toStdString()};
        for (const QString& argument : arguments)
            command.push_back(argument.toStdString());
        return command;
    }

    LineChildProcess FProcess;
    quint16 FPort = 0;
};
