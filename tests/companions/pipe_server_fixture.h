#pragma once
// A real pipe server of the program, the recording main window handed to it, and companion
// clients that connect over the real socket. Every test runs under a data root of its own.

#include "companions/pipe_server.h"
#include "foundation/global_vars.h"
#include "platform/data_roots.h"
#include "platform/pipe_client.h"
#include "tests/support/pipe_event_recorder.h"
#include "tests/support/poll_until.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/recording_main_form.h"

#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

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
    static constexpr const char* kViewerHost = "555000111";

    void SetUp() override {
        // Debug logging on: the tests read the lines written only in debug mode too.
        GV_DebugMode = true;
        DataRoots::setDataRoot(FRoot.path());
        server = std::make_unique<TPipeServer>(4000000000u);
        ASSERT_TRUE(server->listen()) << server->errorText().toStdString();
        server->setPrimaryForm(form.interfaceHandle<IMainFormInterface>());
        installRecordingHooks();
    }
    void TearDown() override {
        server.reset();
        FSnapshots.clear();
        DataRoots::setDataRoot(QString());
        GV_DebugMode = false;
    }

    // The parts around the server as recorders: each hook call goes into the window's journal,
    // so a test sees it in order with the window's calls. Of the desktop-viewer links, only the
    // one of kViewerHost exists.
    void installRecordingHooks() {
        HookCallJournal& journal = form.Journal;
        auto record = [&journal](const char* name, const QStringList& arguments) {
            journal.record(QLatin1String(name) + QLatin1Char('(') + arguments.join(QLatin1Char(',')) + QLatin1Char(')'));
        };
        server->changeHooks([record](PipeServerHooks& hooks) {
            hooks.SendInviteToInboxViewer = [record] { record("SendInviteToInboxViewer", {}); };
            hooks.ConnectwithConnectionCodeFromInboxViewer = [record](const InboxCodeConnection& r) {
                record("ConnectwithConnectionCodeFromInboxViewer",
                       {r.id, r.code, r.AllowFileSharing, r.AllowOnlyVieving, r.ShareClipboard, r.NeedApprovation});
            };
            hooks.DeleteInvite = [record](const QString& id) { record("DeleteInvite", {id}); };
            hooks.SendChatMSGByDeskViewer = [record](const QString& host, const QString& message) {
                record("SendChatMSGByDeskViewer", {host, message});
            };
            hooks.SendChatMSGToPeer = [record](const QString& peer, const QString& message) {
                record("SendChatMSGToPeer", {peer, message});
            };
            hooks.SendReceiveFileAndSendToCliboard = [record](const QString& host, const QString& path, int64_t size) {
                record("SendReceiveFileAndSendToCliboard", {host, path, QString::number(size)});
                return host == QLatin1String(kViewerHost);
            };
            hooks.StopFileInViewer = [record](const QString& host, const QString& idFile) {
                record("StopFileInViewer", {host, idFile});
                return host == QLatin1String(kViewerHost);
            };
        });
    }

    std::unique_ptr<CompanionClient> connectClient() {
        auto client = std::make_unique<CompanionClient>();
        EXPECT_TRUE(client->connect(server->pipeName()));
        return client;
    }
    // Commands of one connection are handled in order: once the marker COMMANDLINE is handled,
    // everything sent before it has been. Returns the calls recorded so far.
    QStringList callsAfterHandling(CompanionClient& client) {
        const QString mark = QStringLiteral("mark-%1").arg(++FMarks);
        client.send(QStringLiteral(R"({"command":"COMMANDLINE","cmdln":"%1"})").arg(mark));
        EXPECT_TRUE(waitUntil([&] { return server->ResultCMD.get() == mark; }));
        return journal();
    }
    // The calls so far. Every copy is kept until the test ends: a copy freed on this thread while
    // the pipe's thread grows the journal is reported by the thread sanitizer, which cannot see
    // Qt's own reference counting.
    QStringList journal() {
        FSnapshots.push_back(form.Journal.calls());
        return FSnapshots.back();
    }
    template <class Condition>
    static bool waitUntil(Condition done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        return PollUntil(done, [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }, limit);
    }

    QTemporaryDir FRoot;
    RecordingMainForm form;
    std::unique_ptr<TPipeServer> server;
    int FMarks = 0;
    std::vector<QStringList> FSnapshots;
};
