#pragma once
// A real pipe server of the program, the recording main window handed to it, and companion
// clients that connect over the real socket. Every test runs under a data root of its own.

#include "companions/pipe_server.h"
#include "platform/data_roots.h"
#include "platform/pipe_client.h"
#include "tests/support/pipe_event_recorder.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/recording_main_form.h"

#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

// A companion program: a pipe client with its own recorder of what it receives.
struct CompanionClient {
    PipeEventRecorder received;
    PipeClient client{{.events = received.clientEvents()}};

    bool connect(const QString& pipeName) { return client.connect(pipeName, std::chrono::seconds(5)); }
    void send(const QString& line) { ASSERT_TRUE(client.sendLine(line).ok()) << line.toStdString(); }
    bool waitForLines(int count) { return received.waitForLines(0, count); }
    QStringList lines() const { return received.lines(0); }
};

class PipeServerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        DataRoots::setDataRoot(FRoot.path());
        server = std::make_unique<TPipeServer>(4000000000u);
        ASSERT_TRUE(server->listen()) << server->errorText().toStdString();
        server->setPrimaryForm(form.interfaceHandle<IMainFormInterface>());
    }
    void TearDown() override {
        server.reset();
        DataRoots::setDataRoot(QString());
    }

    std::unique_ptr<CompanionClient> connectClient() {
        auto client = std::make_unique<CompanionClient>();
        EXPECT_TRUE(client->connect(server->pipeName()));
        return client;
    }
    // Commands of one connection are handled in order: once WAKEUP's call is recorded, everything
    // sent before it has been handled. Returns the calls recorded before that mark.
    QStringList callsAfterHandling(CompanionClient& client) {
        const int marks = int(form.Journal.calls().count(QStringLiteral("BringAppToFront(false)")));
        client.send(QStringLiteral(R"({"command":"WAKEUP"})"));
        const bool handled = waitUntil([&] { return form.Journal.calls().count(QStringLiteral("BringAppToFront(false)")) > marks; });
        EXPECT_TRUE(handled);
        QStringList calls = form.Journal.calls();
        calls.removeLast();
        return calls;
    }
    template <class Condition>
    static bool waitUntil(Condition done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    QTemporaryDir FRoot;
    RecordingMainForm form;
    std::unique_ptr<TPipeServer> server;
};
