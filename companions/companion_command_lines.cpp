#include "companions/companion_command_lines.h"

#include "foundation/global_vars.h"
#include "foundation/rebranding_values.h"

namespace {

QString flag(const char* piece, bool on) { return QLatin1String(piece) + (on ? QLatin1Char('1') : QLatin1Char('0')); }

QString quoted(const QString& value) { return QLatin1Char('"') + value + QLatin1Char('"'); }

// "-language=" ... " -name=" ...: the start every viewer-like companion shares.
QString languagePidName(const CompanionCommandValues& values) {
    return QStringLiteral("-language=") + values.language + QStringLiteral(" -pid=") + QString::number(values.processId) +
           QStringLiteral(" -name=") + quoted(values.displayName);
}

QString brandingAndDebug(const CompanionCommandValues& values) {
    return flag(" -rebbranded=", values.rebranded) + flag(" -CustomIcon=", values.customIcon) +
           flag(" -debug=", values.debug);
}

QString clipboardAndMultiUser(const CompanionCommandValues& values) {
    return flag(" -shareclipboard=", values.shareClipboard) + flag(" -multiuser=", values.multiUser);
}

}  // namespace

CompanionCommandValues CompanionCommandValues::current() {
    return CompanionCommandValues{.ownId = GV_IDRemote.get(),
                                  .language = GV_sCurrentLanguageName.get(),
                                  .version = GV_VersionFull.get(),
                                  .displayName = GF_GetProgramName(),
                                  .processId = uint32_t(GV_PID.load()),
                                  .rebranded = GV_bIsRebranded.load(),
                                  .customIcon = GF_GetRebrandingCustomIcon(),
                                  .debug = GV_DebugMode.load(),
                                  .shareClipboard = GV_ShareClipboard.load(),
                                  .multiUser = GV_MultiUser.load(),
                                  .service = GV_StartedAsService.load()};
}

namespace CompanionCommandLines {

QString desktopViewer(const CompanionCommandValues& values, const QString& hostId, const QString& device) {
    return QStringLiteral("-id=") + values.ownId + QStringLiteral(" -idhost=") + hostId + QStringLiteral(" -language=") +
           values.language + QStringLiteral(" -pid=") + QString::number(values.processId) + QStringLiteral(" -name=") +
           quoted(values.displayName) + QStringLiteral(" -device=") + quoted(device) + brandingAndDebug(values) +
           clipboardAndMultiUser(values);
}

QString fileViewer(const CompanionCommandValues& values) {
    return languagePidName(values) + brandingAndDebug(values) + clipboardAndMultiUser(values);
}

QString inboxViewer(const CompanionCommandValues& values) { return languagePidName(values) + brandingAndDebug(values); }

QString printPreview(const CompanionCommandValues& values) {
    return languagePidName(values) + brandingAndDebug(values) + flag(" -multiuser=", values.multiUser);
}

QString chat(const CompanionCommandValues& values) {
    return QStringLiteral("-version=") + values.version + QStringLiteral(" -pid=") + QString::number(values.processId) +
           QStringLiteral(" -name=") + quoted(values.displayName) + QStringLiteral(" -id=") + values.ownId +
           flag(" -service=", values.service) + flag(" -rebranded=", values.rebranded) +
           flag(" -CustomIcon=", values.customIcon) + flag(" -debug=", values.debug) + QStringLiteral(" -language=") +
           values.language;
}

QString pipeBridge(const CompanionCommandValues& values) {
    return QStringLiteral("-version=") + values.version + QStringLiteral(" -pid=") + QString::number(values.processId) +
           QStringLiteral(" -name=") + quoted(values.displayName) + flag(" -service=", values.service) +
           (values.rebranded ? QStringLiteral(" -rebranded=1") : QString()) + flag(" -debug=", values.debug);
}

}  // namespace CompanionCommandLines
