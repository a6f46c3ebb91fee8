#pragma once
// A fixture's base beside ::testing::Test: the local service on loopback, and a program folder of
// the test's own whose settings file ("SConf.ini") names the service, which the program's network
// settings read until the fixture goes.

#include "server/network_settings.h"
#include "tools/localservice/local_service.h"
#include "tools/localservice/sconf_writer.h"

#include <QTemporaryDir>
#include <string>

class LocalServiceBesideProgram {
protected:
    ~LocalServiceBesideProgram() { SharedNetworkSettings::setProgramFolderForTests(QString()); }

    // The service started, the settings file trusting its CA file, the folder the program's: ""
    // when all of it is in place, else what failed.
    std::string StartLocalService() {
        if (!Service.start())
            return "the local service did not start: " + Service.errorString().toStdString();
        if (!WriteSConfTrusting(Service.caFilePath()))
            return "the settings file could not be written";
        SharedNetworkSettings::setProgramFolderForTests(ProgramFolder.path());
        return {};
    }
    // The settings file naming the service, with `caFile` as its CA file.
    bool WriteSConfTrusting(const QString& caFile) {
        return WriteSConf(ProgramFolder.path(),
                          {.port = Service.port(), .signallingPath = "/socket/websocket", .caFilePath = caFile});
    }

    LocalService Service;
    QTemporaryDir ProgramFolder;
};
