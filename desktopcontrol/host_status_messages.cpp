#include "desktopcontrol/host_status_messages.h"

namespace {

QChar Flag(bool Value) { return Value ? QLatin1Char('1') : QLatin1Char('0'); }

}  // namespace

QString MonitorResolutionsMessage(const std::vector<TZRTCScreenResolution>& Modes) {
    QString list;
    for (const TZRTCScreenResolution& mode : Modes)
        list += mode.id + QLatin1Char(':') + mode.Name + QLatin1Char('<');
    return QStringLiteral("|MonRes|") + list + QLatin1Char('|');
}

QString ChangeResolutionMessage(int32_t Width, int32_t Height) {
    return QStringLiteral("|ICHMonRes|%1|%2").arg(Width).arg(Height);
}

QString MonitorsChangedMessage(int32_t Count, int32_t Active) {
    return QStringLiteral("|MonCHA|%1|%2|").arg(Count).arg(Active);
}

QString GUIStatusMessage(bool DesktopShown, bool ShellRunning) {
    // The names read the other way round, as every peer has them: "NoExp" while the shell runs.
    return (DesktopShown ? QStringLiteral("|GUI|") : QStringLiteral("|NoGUI|")) +
           (ShellRunning ? QStringLiteral("NoExp") : QStringLiteral("Exp")) + QLatin1Char('|');
}

QString RightsMessage(bool OnlyViewing, bool ShareFiles, bool PrivateMode) {
    return QStringLiteral("|CORIGHTS|") + Flag(OnlyViewing) + QLatin1Char('|') + Flag(ShareFiles) + QLatin1Char('|') +
           Flag(PrivateMode) + QLatin1Char('|');
}

QString PrivacyModeMessage(const QString& Status) { return QStringLiteral("|PRVMode|") + Status + QLatin1Char('|'); }
