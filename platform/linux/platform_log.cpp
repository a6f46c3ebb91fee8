#include "platform/platform_log.h"

#include <atomic>
#include <cstdio>

namespace {

void writeToStandardError(const QString& Text, bool Forced) {
    if (Forced)
        std::fprintf(stderr, "%s\n", Text.toLocal8Bit().constData());
}

std::atomic<PlatformLog::Sink> currentSink{&writeToStandardError};

}  // namespace

namespace PlatformLog {

void setSink(Sink sink) { currentSink = sink ? sink : &writeToStandardError; }

void write(const QString& Text, bool Forced) { currentSink.load()(Text, Forced); }

}  // namespace PlatformLog
