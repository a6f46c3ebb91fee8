#pragma once
// A main window's surroundings in a test: the local service on loopback as its signalling and web
// API server (its SConf.ini in a program folder of its own), a log folder, the fake real-time
// library, and the program log captured.

#include "foundation/global_vars.h"
#include "server/network_settings.h"
#include "tests/support/fake_rtc_library.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/web_api_at_local_service.h"
#include "tools/localservice/local_service.h"
#include "tools/localservice/sconf_writer.h"
#include "transport/webrtc_client_vcl.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

class WindowAtLocalServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Service.start()) << Service.errorString().toStdString();
        ASSERT_TRUE(WriteSConf(ProgramFolder.path(), {.port = Service.port(), .signallingPath = "/socket/websocket",
                                                      .caFilePath = Service.caFilePath()}));
        SharedNetworkSettings::setProgramFolderForTests(ProgramFolder.path());
        GV_WebSocketHost = QStringLiteral("127.0.0.1");
        GV_WebSocketPort = Service.port();
        GV_WebSocketPath = QStringLiteral("/socket/websocket");
        // The web API too: a window never asks anything beyond this machine.
        PointWebApiAtLocalService(Service.port());
        GV_DebugMode = true;
        GV_MultiUser = false;
        GV_AppTerminating = false;
        GV_ProgramLogPath = Logs.path() + QLatin1Char('/');
        GV_ProgramDataFolder = ProgramFolder.path() + QLatin1Char('/');
        RtcLibraryFolder = QString::fromLocal8Bit(FakeRtcLibraryFolder());
    }
    void TearDown() override {
        RtcLibraryFolder = QString();
        SharedNetworkSettings::setProgramFolderForTests(QString());
        GV_ProgramLogPath = QString();
        GV_ProgramDataFolder = QString();
    }

    LocalService Service;
    QTemporaryDir ProgramFolder;
    QTemporaryDir Logs;
    ProgramLogCapture Captured;
};
