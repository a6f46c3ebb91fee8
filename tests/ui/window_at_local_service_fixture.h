#pragma once
// A main window's surroundings in a test: the local service on loopback as its signalling and web
// API server (its SConf.ini in a program folder of its own), a log folder, the fake real-time
// library, and the program log captured (and shown when a case fails).

#include "foundation/global_vars.h"
#include "tests/support/fake_rtc_library.h"
#include "tests/support/local_service_beside_program.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/web_api_at_local_service.h"
#include "transport/webrtc_client_vcl.h"
#include "ui/primary_form.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

class WindowAtLocalServiceTest : public ::testing::Test, public LocalServiceBesideProgram {
protected:
    void SetUp() override {
        ASSERT_EQ(StartLocalService(), "");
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
    // A failed case shows the program's log, which says what the window went through.
    void TearDown() override {
        Captured.ShowIfTestFailed();
        RtcLibraryFolder = QString();
        GV_ProgramLogPath = QString();
        GV_ProgramDataFolder = QString();
    }

    // Creates and shows the window as a lone copy of the program: no other instance is found,
    // and nothing it does ends the test's process.
    static void ShowAlone(TPrimaryForm& window) {
        PrimaryFormCreateSeams seams;
        seams.otherInstances.otherInstances = [] { return QStringList(); };
        seams.endProcess = [] {};
        window.FormCreate(seams);
        window.setCloseSeams({.endProcess = [] {}});
        window.show();
    }

    QTemporaryDir Logs;
    ProgramLogCapture Captured;
};
