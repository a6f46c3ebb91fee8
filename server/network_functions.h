#pragma once
// The program's small network functions: whether the machine is on line, whether a web site
// answers, whether two addresses share a local network, the locale's country, the regional server
// endpoints for that country and the system proxy. None keeps state; all may run on any thread.

#include <QString>

// The locale information item the regional lookup asks for: the English name of the user
// locale's country or region.
inline constexpr int kLocaleEnglishCountryName = 0x1002;

// True when the machine has an internet connection.
bool NF_IsConnectedToInternet();
// True when the machine is on line and `url` answers an HTTPS GET with any HTTP answer within a
// short time; nothing is sent when the machine is off line. Blocks the calling thread.
bool NF_IsConnToInternetAndSiteRespond(const QString& url);
// True when both are dotted addresses of four parts whose first three parts are equal as text.
bool NF_IsSameLan(const QString& address1, const QString& address2);
// The item of the user's locale, trimmed; empty for an item this system does not provide.
QString NF_GetLocaleInfo(int item);
// The endpoint of `role` ("SOCKET", "API", "AUTH", "COTURN") for the locale's country; the Europe
// set when the country is not known. Turns debug logging on when the locale names a country.
QString NF_GetServerAddressFromTableCode(const QString& role);
QString NF_GetServerAddress(const QString& role);
// The proxy of the system settings; true when one is enabled and its text reads as a host, a
// host and port, or a URL. `host` and `port` are untouched when false is returned.
bool NF_GetSystemProxy(QString& host, int& port);
