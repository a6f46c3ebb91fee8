#include "server/signalling_traffic_log.h"

#include "foundation/program_log.h"
#include "platform/clock.h"

QString SignallingTrafficLog::fileName(const QString& logFolder, const QDate& day) {
    return logFolder + day.toString(QStringLiteral("dd_MM_yyyy")) + QStringLiteral("WebSocket.txt");
}

SignallingTrafficLog::SignallingTrafficLog(const QString& path) : FFile(path) {}

void SignallingTrafficLog::write(QStringView what, const QString& text) {
    if (FFailed)
        return;
    if (!FFile.isOpen() && !FFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        FFailed = true;
        GF_WriteLog(QStringLiteral("[WebSocketLog] cannot write ") + FFile.fileName() + QStringLiteral(": ") +
                        FFile.errorString(),
                    true);
        return;
    }
    QString line = Clock::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss.zzz ")) + what.toString();
    if (!text.isEmpty()) {
        QString oneLine = text;
        oneLine.replace(QLatin1Char('\r'), QStringLiteral("\\r")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        line += QLatin1Char(' ') + oneLine;
    }
    line += QLatin1Char('\n');
    FFile.write(line.toUtf8());
    FFile.flush();
}
