#pragma once
// A child of the test started without QProcess (which would collect it itself), with DISPLAY set
// as asked (none: removed); killed by its id and collected when the fixture goes, even when the
// test fails.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <csignal>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

class SpawnedChild {
public:
    SpawnedChild(const QString& program, const QStringList& arguments, const std::optional<QByteArray>& display) {
        std::vector<QByteArray> environment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            if (!QByteArray(*entry).startsWith("DISPLAY="))
                environment.emplace_back(*entry);
        }
        if (display)
            environment.push_back("DISPLAY=" + *display);
        std::vector<QByteArray> argumentTexts{program.toLocal8Bit()};
        for (const QString& argument : arguments)
            argumentTexts.push_back(argument.toLocal8Bit());
        std::vector<char*> argumentPointers;
        for (QByteArray& text : argumentTexts)
            argumentPointers.push_back(text.data());
        argumentPointers.push_back(nullptr);
        std::vector<char*> environmentPointers;
        for (QByteArray& entry : environment)
            environmentPointers.push_back(entry.data());
        environmentPointers.push_back(nullptr);
        if (::posix_spawn(&FId, argumentTexts[0].constData(), nullptr, nullptr, argumentPointers.data(),
                          environmentPointers.data()) != 0)
            FId = 0;
    }
    ~SpawnedChild() {
        if (FId > 0) {
            ::kill(FId, SIGKILL);
            ::waitpid(FId, nullptr, 0);
        }
    }
    SpawnedChild(const SpawnedChild&) = delete;
    SpawnedChild& operator=(const SpawnedChild&) = delete;

    bool started() const { return FId > 0; }
    uint32_t id() const { return uint32_t(FId); }
    void killAndLeaveUncollected() { ::kill(FId, SIGKILL); }
    void forget() { FId = 0; }
    // Collects the child; the signal that ended it, 0 when it exited by itself or still runs.
    int collectSignal() {
        int status = 0;
        if (FId <= 0 || ::waitpid(FId, &status, 0) != FId)
            return 0;
        FId = 0;
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    // True while the child runs (not yet ended).
    bool running() const {
        siginfo_t info{};
        return FId > 0 && ::waitid(P_PID, id_t(FId), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
    }

private:
    pid_t FId = 0;
};
