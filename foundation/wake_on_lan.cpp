#include "foundation/wake_on_lan.h"

#include "foundation/outside_json_reader.h"
#include "foundation/program_log.h"
#include "foundation/string_utils.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr quint16 kWakeOnLanPorts[] = {7, 9};
// Log lines carry at most this much of an element: the list may come from another installation.
constexpr qsizetype kWakeOnLanLoggedChars = 64;

void WakeOnLanLog(const QString& text) { GF_WriteLog(QStringLiteral("[UN_WakeOnLan.WakeUPComputer] - ") + text, true); }

// One packet to the limited broadcast address on `port`; an empty text when it went out, else why not.
QString BroadcastWakeOnLanPacket(const QByteArray& packet, quint16 port) {
    const int socketHandle = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (socketHandle < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    QString problem;
    const int on = 1;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    if (::setsockopt(socketHandle, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 ||
        ::sendto(socketHandle, packet.constData(), size_t(packet.size()), 0, reinterpret_cast<const sockaddr*>(&to),
                 sizeof to) != packet.size())
        problem = QString::fromLocal8Bit(std::strerror(errno));
    ::close(socketHandle);
    return problem;
}

}  // namespace

std::optional<QByteArray> WakeOnLanPacket(const QString& address) {
    if (!IsValidMACAddress(address))
        return std::nullopt;
    // Both separators are taken apart: the validation accepts either, and an address written with
    // ":" must wake its computer as the same address written with "-" does.
    QString digits = address;
    digits.remove(QLatin1Char('-'));
    digits.remove(QLatin1Char(':'));
    const QByteArray bytes = QByteArray::fromHex(digits.toLatin1());
    if (bytes.size() != 6)
        return std::nullopt;
    QByteArray packet(6, char(0xFF));
    for (int copy = 0; copy < 16; ++copy)
        packet.append(bytes);
    return packet;
}

bool WakeUPComputer(const QString& address) {
    const QString shown = OutsideTextForLog(address, kWakeOnLanLoggedChars);
    WakeOnLanLog(QStringLiteral("START for mac ") + shown);
    const std::optional<QByteArray> packet = WakeOnLanPacket(address);
    if (!packet) {
        GF_WriteLog(QStringLiteral("[UN_WakeOnLan.WakeUPComputer] - WakeUPComputer for mac ") + shown +
                        QStringLiteral(" error not a hardware address"),
                    true);
        return false;
    }
    WakeOnLanLog(QStringLiteral("WakeOnLan Command with data: ") + QString::fromLatin1(packet->toHex().toUpper()));
    bool sent = false;
    for (const quint16 port : kWakeOnLanPorts) {
        const QString problem = BroadcastWakeOnLanPacket(*packet, port);
        if (problem.isEmpty()) {
            sent = true;
            WakeOnLanLog(QStringLiteral("WakeOnLan Command send successfully on port : ") + QString::number(port));
        } else {
            WakeOnLanLog(QStringLiteral("WakeOnLan Command error on port : ") + QString::number(port) + QStringLiteral(" ") +
                         problem);
        }
    }
    return sent;
}

QStringList WakeOnLanListElements(const QString& macaddresses) {
    QStringList elements;
    qsizetype from = 0;
    while (elements.size() < kMaxWakeOnLanListElements) {
        const qsizetype bar = macaddresses.indexOf(QLatin1Char('|'), from);
        elements.append(macaddresses.mid(from, bar < 0 ? -1 : bar - from));
        if (bar < 0)
            break;
        from = bar + 1;
    }
    return elements;
}

bool WakeOnLanSendList(const QStringList& elements, std::stop_token stop) {
    bool sent = false;
    for (const QString& element : elements) {
        if (stop.stop_requested())
            break;
        const QString shown = OutsideTextForLog(element, kWakeOnLanLoggedChars);
        GF_WriteLog(QStringLiteral("[TPrimaryForm.wakeonlan] - before SF_IsValidMACAddress(card[i]): ") + shown, true);
        if (!IsValidMACAddress(element))
            continue;
        GF_WriteLog(QStringLiteral("[TPrimaryForm.wakeonlan] - inside SF_IsValidMACAddress(card[i]): ") + shown, true);
        sent = WakeUPComputer(element) || sent;
    }
    return sent;
}
