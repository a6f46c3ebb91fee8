#pragma once
// The two base addresses of the web API, from the program-wide endpoint values: the API base
// (URL, port and API path) and the account base (URL, port and account path, "/rest" by
// default). Each is empty while its server URL is not configured. Any thread.

#include <QString>

QString WebApiBase();
QString WebApiAccountBase();
