#include "foundation/session_log_lines.h"

#include "foundation/outside_json_reader.h"
#include "foundation/string_utils.h"

#include <algorithm>

namespace {

// Every part but the role came from the peer, the web API or a companion: kept to one short line.
QString Named(const SessionPeer& Peer) {
    QString text = Peer.role + QLatin1Char(' ') + OutsideTextForLog(FormatIDRemote(Peer.id), 40);
    if (!Peer.name.trimmed().isEmpty())
        text += QStringLiteral(" (") + OutsideTextForLog(Peer.name.trimmed(), 80) + QLatin1Char(')');
    return text;
}

QString Duration(int64_t seconds) {
    seconds = std::max<int64_t>(seconds, 0);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

QString SessionStartLine(const SessionPeer& Peer, const QString& Address, const QString& LanAddress) {
    QString line = QStringLiteral("[Session] start: ") + Named(Peer);
    if (!Address.isEmpty())
        line += QStringLiteral(" from ") + OutsideTextForLog(Address, 80);
    if (!LanAddress.isEmpty() && LanAddress != Address)
        line += (Address.isEmpty() ? QStringLiteral(" from LAN ") : QStringLiteral(", LAN ")) + OutsideTextForLog(LanAddress, 80);
    return line;
}

QString SessionEndLine(const SessionPeer& Peer, int64_t Seconds, const QString& Why) {
    return QStringLiteral("[Session] end: ") + Named(Peer) + QStringLiteral(" after ") + Duration(Seconds) +
           QStringLiteral(", ") + Why;
}
