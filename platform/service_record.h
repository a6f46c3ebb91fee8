#pragma once
// The local supervisor's record of one service, as kept in a file of its own: the configuration,
// and the process it started last. A record file is outside input to whoever reads it: the
// reader takes bounded, plain "key=value" lines and refuses anything else.

#include "platform/service_manager.h"

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <optional>

struct ServiceRecord {
    ServiceConfig config;
    uint32_t startType = 2;           // the Windows automatic start: recorded, not acted on here
    bool deletePending = false;       // removed once its process has stopped
    // The process of the last start; 0 when it was never started.
    uint32_t processId = 0;
    uint64_t processStartTicks = 0;   // its start time as the kernel counts it (guards a reused id)
    QString program;                  // the program that process runs, as started (absolute)
    int64_t startedAtNanoseconds = 0; // on the program's steady clock, when it was started
    bool stopRequested = false;       // a stop was asked of that process
};

// Records larger than this are refused unread.
inline constexpr qsizetype kServiceRecordMaxBytes = 16 * 1024;

// The record's text; values hold no line break (install refuses such texts).
QByteArray WriteServiceRecord(const ServiceRecord& record);
// None when the bytes are no record of ours: too large, not UTF-8, a line without "=", a control
// character, a key given twice, a number out of range, a missing or invalid name. Unknown keys
// are skipped, so that a later version's record still reads.
std::optional<ServiceRecord> ParseServiceRecord(QByteArrayView bytes);
