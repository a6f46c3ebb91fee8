#pragma once
// The helper programs the build puts beside the tests, and waiting for a process the test
// started to end.

#include "platform/process_list.h"

#include <QString>
#include <chrono>
#include <thread>

// A helper program of the tests' folder (build/tests), found from the build's bin folder.
inline QString TestProgram(const char* name) {
    return qEnvironmentVariable("ZR_BUILD_BIN") + QStringLiteral("/../tests/") + QLatin1String(name);
}

// Until the process is gone or a zombie nobody collected (ended in either case); false when it
// still runs after ten seconds.
inline bool WaitUntilEnded(uint32_t id) {
    for (int step = 0; step < 1000; ++step) {
        const std::optional<ProcessEntry> process = ReadProcess(id);
        if (!process || process->zombie)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
