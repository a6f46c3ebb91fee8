#pragma once
// The main program's end of a companion's pipe, for the tests of the companion programs: a data
// root of the test's own (the companion, in this process or started from it, finds the pipe under
// its tag), the pipe "clientremotepipeipworks" + this process's id with every event recorded, and
// the lines of the one companion that connects. Waits pump Qt's events, so that a companion
// running in this process goes on meanwhile.

#include "platform/data_roots.h"
#include "platform/pipe_server.h"
#include "tests/support/pipe_event_recorder.h"
#include "tests/support/qt_pump_until.h"

#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <unistd.h>

class MainProgramPipeEnd {
public:
    MainProgramPipeEnd() {
        DataRoots::setDataRoot(FRoot.path());
        FServer = std::make_unique<PipeServer>(PipeServerOptions{
            .pipeName = QStringLiteral("clientremotepipeipworks%1").arg(::getpid()), .events = FEvents.serverEvents()});
        FListening = FServer->listen();
    }
    ~MainProgramPipeEnd() {
        FServer.reset();
        DataRoots::setDataRoot(QString());
    }
    MainProgramPipeEnd(const MainProgramPipeEnd&) = delete;
    MainProgramPipeEnd& operator=(const MainProgramPipeEnd&) = delete;

    bool listening() const { return FListening; }
    QString root() const { return FRoot.path(); }
    QString rootFile(const QString& name) const { return FRoot.filePath(name); }

    // Waits for the companion to connect and send `count` lines; those lines (fewer on time-out).
    QStringList awaitCompanion(int count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        if (!pumpUntil([this] { return FEvents.connectionId() != 0; }, timeout))
            return {};
        FConnection = FEvents.connectionId();
        pumpUntil([&] { return FEvents.lines(FConnection).size() >= count; }, timeout);
        return FEvents.lines(FConnection);
    }
    bool tell(const QString& line) { return FServer && FServer->SendLine(FConnection, line).ok(); }
    // Every line the companion sent so far.
    QStringList lines() const { return FEvents.lines(FConnection); }
    // Waits until the companion sent more than `count` lines in all; line number `count` (from 0),
    // empty when none came in time.
    QString lineAfter(int count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        pumpUntil([&] { return FEvents.lines(FConnection).size() > count; }, timeout);
        return FEvents.lines(FConnection).value(count);
    }
    // The main program goes: its pipe closes.
    void close() { FServer.reset(); }

    static bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
        return PumpQtUntil(done, timeout);
    }

private:
    QTemporaryDir FRoot;
    PipeEventRecorder FEvents;
    std::unique_ptr<PipeServer> FServer;
    bool FListening = false;
    int FConnection = 0;
};
