#pragma once
// Runs an X command-line tool (setxkbmap, xrandr, xdotool) against a test display; true when it
// ended with exit code 0 within 20 seconds (a tool still running then is killed).
//
// A plain fork and exec, never QProcess: Qt starts its children with clone() sharing the parent's
// memory until exec, which the thread sanitizer's runtime does not follow (its state in the test
// process is corrupted; false reports, or the process is ended as a multi-threaded fork's child).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

inline bool RunXCommand(const QString& display, const QString& program, const QStringList& arguments) {
    // Everything the child needs is built before the fork: this process's environment with
    // DISPLAY set to the test display.
    std::vector<QByteArray> variables{"DISPLAY=" + display.toLocal8Bit()};
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!QByteArray(*entry).startsWith("DISPLAY="))
            variables.emplace_back(*entry);
    }
    std::vector<char*> envp;
    for (QByteArray& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<QByteArray> texts{program.toLocal8Bit()};
    for (const QString& argument : arguments)
        texts.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execvpe(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    if (pid < 0)
        return false;
    int status = 0;
    for (int step = 0; step < 2000; ++step) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);  // our own child, by its pid
    ::waitpid(pid, &status, 0);
    return false;
}
