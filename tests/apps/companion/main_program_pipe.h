#pragma once
// The main program's side of the companion tests: a data root of the test's own (inherited by the
// companions it starts), the pipe "clientremotepipeipworks" + this process's id with its events
// recorded, and the companion stand-in started from a companion folder.

#include "platform/data_roots.h"
#include "platform/pipe_server.h"
#include "tests/support/companion_process.h"
#include "tests/support/pipe_event_recorder.h"

#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

class MainProgramPipeTest : public ::testing::Test {
protected:
    void SetUp() override {
        DataRoots::setDataRoot(FRoot.path());
        FServer = std::make_unique<PipeServer>(PipeServerOptions{.pipeName = mainPipeName(), .events = FEvents.serverEvents()});
        ASSERT_TRUE(FServer->listen()) << FServer->errorText().toStdString();
    }
    void TearDown() override {
        FCompanions.clear();
        FServer.reset();
        DataRoots::setDataRoot(QString());
    }

    static QString mainPipeName() { return QStringLiteral("clientremotepipeipworks%1").arg(::getpid()); }
    static QString mainPid() { return QString::number(::getpid()); }

    // Starts the stand-in from `folderName` (or with --role= among the arguments when empty), with
    // companionEnvironment() unless an environment is given.
    CompanionProcess& startCompanion(const QString& word, const QString& folderName, const QStringList& arguments,
                                     const QString& script = {}, QProcessEnvironment environment = {}) {
        if (environment.isEmpty())
            environment = companionEnvironment();
        FCompanions.push_back(std::make_unique<CompanionProcess>(CompanionStart{.program = QStringLiteral(ZR_COMPANION),
                                                                                .word = word,
                                                                                .folderName = folderName,
                                                                                .arguments = arguments,
                                                                                .script = script,
                                                                                .recordsFolder = FRoot.filePath(QStringLiteral("records")),
                                                                                .environment = environment}));
        EXPECT_TRUE(FCompanions.back()->started());
        return *FCompanions.back();
    }

    QProcessEnvironment companionEnvironment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZANDREX_DATA_ROOT"), FRoot.path());
        for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
            environment.remove(QLatin1String(name));
        return environment;
    }

    // The id of the first connection not asked for before whose first line is `line`, 0 when
    // none came in time.
    int connectionSaying(const QString& line) {
        int found = 0;
        FEvents.waitFor([&](const std::vector<PipeEvent>& events) {
            for (const PipeEvent& event : events) {
                if (event.kind != PipeEvent::Kind::Connected || FClaimed.contains(event.connectionId))
                    continue;
                const QStringList lines = PipeEventRecorder::linesOf(events, event.connectionId);
                if (!lines.isEmpty() && lines.first() == line) {
                    found = event.connectionId;
                    return true;
                }
            }
            return false;
        });
        if (found != 0)
            FClaimed.insert(found);
        return found;
    }

    QTemporaryDir FRoot;
    PipeEventRecorder FEvents;
    std::unique_ptr<PipeServer> FServer;
    std::vector<std::unique_ptr<CompanionProcess>> FCompanions;
    QSet<int> FClaimed;
};

inline QString whoIam(const QString& word) { return QStringLiteral(R"({"command":"WHOIAM","clienttype":"%1"})").arg(word); }
