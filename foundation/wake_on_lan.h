#pragma once
// Wake-on-LAN: the magic packet for a hardware address, its broadcast, and the walk over a
// "|"-joined list of addresses as it comes from a card, a list row or another installation.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <stop_token>

inline constexpr qsizetype kWakeOnLanPacketSize = 102;
// A list longer than this is cut: a peer's "wol" message cannot make this side send without end.
inline constexpr qsizetype kMaxWakeOnLanListElements = 64;

// The 102-byte packet (0xFF six times, then the six address bytes sixteen times) for six pairs of
// hexadecimal digits separated by "-" or ":"; nothing for any other text.
std::optional<QByteArray> WakeOnLanPacket(const QString& address);

// Broadcasts the packet for the address to 255.255.255.255, UDP port 7 then port 9, each from a
// socket of its own; a failure on one port does not stop the other. True when at least one packet
// went out. Logs every step; never throws. Any thread.
bool WakeUPComputer(const QString& address);

// The elements of a list split at "|" only (blanks belong to the elements), at most
// kMaxWakeOnLanListElements of them.
QStringList WakeOnLanListElements(const QString& macaddresses);

// Hands every valid element of the list, in order, to WakeUPComputer (invalid ones are logged and
// skipped); ends early when asked to stop. True when at least one packet went out.
bool WakeOnLanSendList(const QStringList& elements, std::stop_token stop = {});
