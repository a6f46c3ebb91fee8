#pragma once
// The program's web-API addresses pointed at the local service on loopback: the API at the
// service's root, the account calls below "/rest", as the service serves them.

#include "foundation/global_vars.h"

#include <QString>

inline void PointWebApiAtLocalService(int port) {
    GV_RestApiURL = QStringLiteral("https://127.0.0.1");
    GV_RestApiPort = port;
    GV_RestApiPath = QString();
    GV_RestAPIAuthURL = QStringLiteral("https://127.0.0.1");
    GV_RestAPIAuthPort = port;
    GV_RestAPIAuthPath = QStringLiteral("/rest");
}
