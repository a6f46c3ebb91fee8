#pragma once
// Writes "SConf.ini" into a folder so that the program beside it talks to this service: the
// signalling web socket, the web API and the authentication API on the service's host and port,
// and the CA file the program must trust (a relative path starts at the program's folder).

#include <QString>

struct SConfEndpoints {
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 0;
    QString signallingPath{};
    QString caFilePath{};
};

// False when the file cannot be written.
bool WriteSConf(const QString& folder, const SConfEndpoints& endpoints);
