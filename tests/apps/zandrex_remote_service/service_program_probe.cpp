// Plays the program the service starts: reports how it was started (arguments, DISPLAY, the
// system-account mark, its user) into <data root>/reports/<pid> (or the folder ZR_PROBE_REPORTS
// names), then runs until it is ended.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char* argv[]) {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigprocmask(SIG_BLOCK, &stop, nullptr);
    const char* root = std::getenv("ZANDREX_DATA_ROOT");
    const char* elsewhere = std::getenv("ZR_PROBE_REPORTS");
    if (root == nullptr && elsewhere == nullptr)
        return 2;
    const std::string folder = elsewhere != nullptr ? std::string(elsewhere) + "/" : std::string(root) + "/reports/";
    const std::string name = std::to_string(::getpid());
    std::string arguments;
    for (int i = 1; i < argc; ++i)
        arguments += (i > 1 ? " " : "") + std::string(argv[i]);
    const char* display = std::getenv("DISPLAY");
    const char* mark = std::getenv("ZANDREX_AS_SYSTEM");
    FILE* file = std::fopen((folder + "." + name).c_str(), "w");
    if (file == nullptr)
        return 3;
    std::fprintf(file, "%s\n%s\n%s\n%u\n", arguments.c_str(), display ? display : "", mark ? mark : "", unsigned(::getuid()));
    std::fclose(file);
    std::rename((folder + "." + name).c_str(), (folder + name).c_str());
    int signal = 0;
    sigwait(&stop, &signal);
    return 0;
}
