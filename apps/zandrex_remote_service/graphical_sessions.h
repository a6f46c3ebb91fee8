#pragma once
// The graphical sessions the service starts the program in: those logind lists with an X display,
// or, where the installation names one (a machine without logind, the tests), that display alone
// while its X server runs. The logon screen, where no user is logged in yet, has no counterpart
// here: a session without a user is left out.

#include "apps/zandrex_remote_service/configured_display.h"
#include "platform/session_directory.h"

#include <QList>
#include <QString>
#include <cstdint>

struct GraphicalSession {
    uint32_t sessionId = 0;  // X display + 1
    QString userName;
};

// "service.ini" of the machine data folder (ReadConfiguredDisplay).
QString ConfiguredDisplayFile();

struct GraphicalSessionsNow {
    QList<GraphicalSession> sessions;
    // Why service.ini was not read although it is there (not root's, writable by others, a
    // link); empty when it was read or is missing. The file is then ignored.
    QString configurationRefused;
};

// The sessions as they are now. `LogindFolder` is logind's session state folder. Any thread.
GraphicalSessionsNow CurrentGraphicalSessions(const ISessionDirectory& Sessions,
                                              const QString& LogindFolder = QStringLiteral("/run/systemd/sessions"));
