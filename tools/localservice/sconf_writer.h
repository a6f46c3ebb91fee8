#pragma once
// Writes "SConf.ini" into a folder so that the program beside it talks to this service: the
// signalling web socket, the web API and the authentication API on the service's host and port,
// and the CA file the program must trust (a relative path starts at the program's folder); with
// the test hooks on, the content site too, so that the pages of the pop-ups come from loopback.

#include <QString>

struct SConfEndpoints {
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 0;
    QString signallingPath{};
    QString caFilePath{};
    // The content web site the program's pop-ups come from; not written when empty.
    QString contentSiteUrl{};
};

// False when the file cannot be written.
bool WriteSConf(const QString& folder, const SConfEndpoints& endpoints);
