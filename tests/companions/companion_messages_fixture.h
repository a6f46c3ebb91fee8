#pragma once
// The program's pipe server, put in place for the companion messages, and the companion stand-in
// started from a companion's folder, registered on that server: what a sender hands over is
// checked against what the companion recorded, byte for byte. Every test runs under a data root of
// its own; the program-wide values the senders read are reset after each test.

#include "companions/companion_message_hooks.h"
#include "companions/companion_message_ports.h"
#include "companions/companion_message_sender.h"
#include "companions/pipe_server.h"
#include "foundation/global_vars.h"
#include "platform/data_roots.h"
#include "tests/support/companion_process.h"
#include "tests/support/poll_until.h"
#include "tests/support/qt_gtest_printers.h"

#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

class CompanionMessagesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        DataRoots::setDataRoot(FRoot.path());
        server = std::make_unique<TPipeServer>(uint32_t(::getpid()));
        ASSERT_TRUE(server->listen()) << server->errorText().toStdString();
        SetCompanionMessagePipe(server.get());
        InstallCompanionMessageHooks(*server);
    }
    void TearDown() override {
        FCompanions.clear();
        SetCompanionMessagePipe(nullptr);
        server.reset();
        CompanionMessagePortsSlot::clear();
        GV_PID_Chat = 0;
        GV_PID_HostViewer = 0;
        GV_PipeBridgeStarted = 0;
        DataRoots::setDataRoot(QString());
    }

    // The stand-in playing `type`, registered on the server (checked by the caller with
    // ASSERT_TRUE(registered(type))).
    CompanionProcess& startCompanion(CT_ClientType type, const QString& script = {},
                                     const QStringList& extraEnvironment = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZANDREX_DATA_ROOT"), FRoot.path());
        for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
            environment.remove(QLatin1String(name));
        for (const QString& assignment : extraEnvironment)
            environment.insert(assignment.section(QLatin1Char('='), 0, 0), assignment.section(QLatin1Char('='), 1));
        FCompanions.push_back(std::make_unique<CompanionProcess>(
            CompanionStart{.program = QStringLiteral(ZR_COMPANION),
                           .word = Word(type),
                           .folderName = Folder(type),
                           .arguments = {QStringLiteral("-pid=%1").arg(::getpid())},
                           .script = script,
                           .recordsFolder = FRoot.filePath(QStringLiteral("records")),
                           .environment = environment}));
        EXPECT_TRUE(FCompanions.back()->started());
        EXPECT_TRUE(waitUntil([&] { return server->GetIdClientType(type) >= 0; })) << FCompanions.back()->log().toStdString();
        return *FCompanions.back();
    }

    // Waits until the companion recorded `count` lines (beyond its registration) and returns them.
    static QStringList receivedLines(const CompanionProcess& companion, int count) {
        companion.waitForReceived([count](const QStringList& lines) { return lines.size() >= count; });
        return companion.receivedLines();
    }

    // The tray menu the bridge gets whenever it registers is left out where a test looks at others.
    static QStringList withoutTrayMenu(QStringList lines) {
        lines.removeIf([](const QString& line) { return line.startsWith(QLatin1String(R"({"command":"RESTICHICON")")); });
        return lines;
    }

    template <class Condition>
    static bool waitUntil(Condition done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        return PollUntil(done, [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }, limit);
    }

    QTemporaryDir FRoot;
    std::unique_ptr<TPipeServer> server;

private:
    static QString Word(CT_ClientType type) {
        static const char* const kWords[] = {"CLICHAT", "INBOX", "CLIPIPE", "CLIREW", "ZRPRINT", "ZRPRPRW"};
        return QLatin1String(kWords[int(type)]);
    }
    static QString Folder(CT_ClientType type) {
        switch (type) {
        case TCT_Chat:
            return QStringLiteral("ZandrexChat");
        case TCT_CLIPIPE:
            return QStringLiteral("ZandrexRemoteBridge");
        case TCT_CLIREW:
            return QStringLiteral("ZandrexRemoteViewer");
        default:
            return QStringLiteral("ZandrexInboxViewer");
        }
    }

    std::vector<std::unique_ptr<CompanionProcess>> FCompanions;
};
