#pragma once
// Where the program finds its servers: the signalling web socket, the web API and the
// authentication API, and the relay (STUN/TURN) servers an administrator may list. The values
// come from "SConf.ini" beside the executable when that file exists, otherwise from the server
// chosen on the settings page (configuration value "FQDNServer4" of the user database). The
// signalling and web-API clients read the endpoint variables of global_vars.h each time they
// connect; this file only decides their values.

#include "foundation/server_config_file.h"

#include <QString>

namespace ServerEndpoints {
// The endpoints of the deployment's global host, with the default ports and paths.
ServerEndpointSet defaults();
// The endpoints a server choice of the settings page stands for: "host (region)" names a host;
// "Automatic", an empty text or a text without " (" stand for the defaults.
ServerEndpointSet fromServerChoice(const QString& choice);
// Stores the set in the endpoint variables.
void apply(const ServerEndpointSet& endpoints);
// The full path of "SConf.ini" beside the executable (GV_AppFileName, else this process's file).
QString configFilePath();
}  // namespace ServerEndpoints

// Decides every endpoint variable, and the relay servers when "SConf.ini" lists some. Called at
// every GF_SetUserInfo and after the settings are saved; a repeated reading replaces the relay
// servers of the previous one in one assignment. Never throws: an unreadable file is logged and
// leaves the defaults in force. Main thread (reads GV_UserDB).
void GF_GetWebSocketPort();
// Sets the endpoint variables from a server choice of the settings page (see fromServerChoice).
void GF_SetConnectionParamsGV(const QString& Choice);
