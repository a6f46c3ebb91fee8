// Started by the authorisation tool (pkexec) with the rights the user granted: starts the program
// named by its arguments and reports on standard output, before it ends, whether that start
// worked: "launched", or "failed <errno>". It does not wait for the program, which goes on alone
// (its standard output discarded, its standard input the launcher's).

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <sys/wait.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("failed %d\n", EINVAL);
        return 1;
    }
    // The exec's outcome comes back over a pipe closed by a successful exec.
    int status[2];
    if (::pipe2(status, O_CLOEXEC) != 0) {
        std::printf("failed %d\n", errno);
        return 1;
    }
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child < 0) {
        std::printf("failed %d\n", errno);
        return 1;
    }
    if (child == 0) {
        ::close(status[0]);
        ::setsid();
        const int devNull = ::open("/dev/null", O_WRONLY);
        if (devNull >= 0)
            ::dup2(devNull, STDOUT_FILENO);
        ::execvp(argv[1], argv + 1);
        const int error = errno;
        (void)::write(status[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(status[1]);
    int error = 0;
    ssize_t got;
    do
        got = ::read(status[0], &error, sizeof error);
    while (got < 0 && errno == EINTR);
    if (got == sizeof error) {
        ::waitpid(child, nullptr, 0);
        std::printf("failed %d\n", error);
        return 1;
    }
    std::printf("launched\n");
    return 0;
}
