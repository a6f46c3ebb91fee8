#pragma once
// Starts a program with administrator rights after the system's authorisation prompt. Plays
// the role of the shell's "runas" verb: the user confirms (or dismisses) the prompt, and the
// program runs elevated on its own while the caller goes on.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

struct ElevationRequest {
    QString program;
    QStringList arguments;
    QByteArray standardInput;  // written to the program's standard input, then closed
};

enum class ElevationOutcome : uint8_t { Launched, Dismissed, Failed };

struct ElevationResult {
    ElevationOutcome outcome = ElevationOutcome::Failed;
    uint32_t errorCode = 0;  // Windows-numbered: 0 launched, 1223 dismissed, else why it failed
};

class IElevationBroker {
public:
    virtual ~IElevationBroker() = default;
    // Blocks until the program was started elevated, the prompt was dismissed or the start
    // failed; does not wait for the program itself. Leaves LastError. Any thread.
    virtual ElevationResult launch(const ElevationRequest& request) = 0;
    // pkexec, through the small launcher beside the executable that reports "launched" before
    // it execs the program.
    static std::unique_ptr<IElevationBroker> create();
};
