#pragma once
// The three commands of the service pipe, read from the objects the window writes. Every value on
// the wire is a string; a command whose values do not read is refused with the reason.

#include <QJsonObject>
#include <QString>
#include <cstdint>
#include <optional>
#include <variant>

// "CLOSEAREMOTE": end the instances the service started; answered with ACTDONE.
struct CloseRemoteCommand {
    uint32_t requesterPid = 0;  // "pid", for the log only: who asks is known from the pipe itself
};
// "STARTINSESSION": end "killpid", start the program in "session" (X display + 1).
struct StartInSessionCommand {
    uint32_t killPid = 0;  // 0: nothing to end
    uint32_t sessionId = 0;
};
// "MUTLIUSER" (so spelled on the wire): the mode of the next starts.
struct MultiUserCommand {
    bool on = false;
};

using ServiceCommand = std::variant<CloseRemoteCommand, StartInSessionCommand, MultiUserCommand>;

// The command the object carries, or none with WhyNot set (unknown command, missing or bad value).
std::optional<ServiceCommand> ReadServiceCommand(const QJsonObject& Object, QString& WhyNot);

// The answer to CLOSEAREMOTE.
inline constexpr char kActDoneAnswer[] = R"({"command":"ACTDONE"})";
