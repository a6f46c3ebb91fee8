#include "platform/linux/password_check.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <poll.h>
#include <pty.h>
#include <security/pam_appl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Answers PAM's hidden prompt with the password, any other prompt with nothing.
int answerWithPassword(int count, const pam_message** messages, pam_response** responses, void* password) {
    auto* answers = static_cast<pam_response*>(std::calloc(static_cast<size_t>(count), sizeof(pam_response)));
    if (!answers)
        return PAM_BUF_ERR;
    for (int i = 0; i < count; ++i) {
        if (messages[i]->msg_style == PAM_PROMPT_ECHO_OFF)
            answers[i].resp = ::strdup(static_cast<const char*>(password));
    }
    *responses = answers;
    return PAM_SUCCESS;
}

// The modules ask for a pause after a wrong password against guessing; the caller decides
// itself how often it asks, so the pause is skipped.
void noDelay(int, unsigned, void*) {}

}  // namespace

bool PamPasswordAccepted(const QByteArray& user, const QByteArray& password) {
    pam_conv conversation{&answerWithPassword, const_cast<char*>(password.constData())};
    pam_handle_t* handle = nullptr;
    if (::pam_start("zandrex-remote", user.constData(), &conversation, &handle) != PAM_SUCCESS)
        return false;
    ::pam_set_item(handle, PAM_FAIL_DELAY, reinterpret_cast<const void*>(&noDelay));
    int status = ::pam_authenticate(handle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
    if (status == PAM_SUCCESS)
        status = ::pam_acct_mgmt(handle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
    ::pam_end(handle, status);
    return status == PAM_SUCCESS;
}

namespace {

constexpr char AcceptedMark[] = "zandrex-password-accepted";
constexpr char EndMark[] = "zandrex-command-ended";

// Reads the terminal until the text holds needle or the time is up; false on end or time-out.
bool readUntil(int terminal, const char* needle, int timeoutMs, QByteArray& seen) {
    for (int waited = 0; !seen.contains(needle);) {
        pollfd waiting{terminal, POLLIN, 0};
        if (waited >= timeoutMs || ::poll(&waiting, 1, 100) < 0)
            return false;
        waited += 100;
        if (!(waiting.revents & (POLLIN | POLLHUP)))
            continue;
        char buffer[512];
        const ssize_t n = ::read(terminal, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        seen.append(buffer, static_cast<int>(n));
    }
    return true;
}

}  // namespace

std::optional<QByteArray> SuRunCommand(const QByteArray& user, const QByteArray& password, const QByteArray& command) {
    int terminal = -1;
    const QByteArray framed = QByteArray("echo ") + AcceptedMark + "; " + command + "; echo " + EndMark;
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        ::execl("/bin/su", "su", "-l", "-c", framed.constData(), "--", user.constData(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    QByteArray seen;
    std::optional<QByteArray> output;
    if (readUntil(terminal, ":", 10000, seen)) {
        const QByteArray line = password + '\n';
        // The mark follows the echoed command line's own copy of it only once su runs the command.
        if (::write(terminal, line.constData(), static_cast<size_t>(line.size())) == line.size() &&
            readUntil(terminal, EndMark, 10000, seen)) {
            const qsizetype from = seen.lastIndexOf(AcceptedMark);
            const qsizetype to = seen.lastIndexOf(EndMark);
            if (from >= 0 && to > from)
                output = seen.mid(from + qsizetype(sizeof AcceptedMark) - 1, to - from - qsizetype(sizeof AcceptedMark) + 1).trimmed();
        }
    }
    // Once the end mark came (or could not come), nothing more is needed of su: no waiting out
    // the pause it takes after a wrong password.
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(terminal);
    seen.fill('\0');
    return output;
}

bool SuPasswordAccepted(const QByteArray& user, const QByteArray& password) {
    return SuRunCommand(user, password, ":").has_value();
}
