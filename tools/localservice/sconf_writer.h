#pragma once
// Writes "SConf.ini" into a folder so that the program beside it talks to this service: the
// signalling web socket, the web API and the authentication API on 127.0.0.1 and the service's
// port, and the CA file the program must trust.

#include <QString>

struct SConfEndpoints {
    quint16 port = 0;
    QString signallingPath{};
    QString caFilePath{};
};

// False when the file cannot be written.
bool WriteSConf(const QString& folder, const SConfEndpoints& endpoints);
