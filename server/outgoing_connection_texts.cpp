#include "server/outgoing_connection_texts.h"

#include "foundation/input_validation.h"
#include "foundation/language_lookup.h"
#include "foundation/string_utils.h"
#include "foundation/video_quality.h"

#include <QStringList>
#include <tuple>

QString NineDigitTarget(const QString& text) {
    const QString id = RemoveBlanks(text);
    return GF_IsValidIDRemote(id) ? id : QString();
}

bool IsRemoteVersionBeforeLowQualitySupport(const QString& VersionRemote) {
    const QStringList parts = VersionRemote.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    // A part that is no number counts 0. The version is compared as a whole, so 4.8.0 and 5.0
    // are not taken for old hosts because their minor or release number is small.
    const auto number = [&](int index) { return parts.at(index).toInt(); };
    return std::make_tuple(number(0), number(1), number(2)) < std::make_tuple(4, 7, 4);
}

TZRTCVideoQualty ChooseVideoQuality(const QString& device_host, TZRTCVideoQualty setting, const QString& VersionRemote) {
    if (device_host == QLatin1String("PC") && setting == VQ_Poor && IsRemoteVersionBeforeLowQualitySupport(VersionRemote))
        return VQ_Lower;
    return setting;
}

QString InitVideoSettingName(TZRTCVideoQualty quality) {
    switch (quality) {
    case VQ_Poor:
    case VQ_Lower:
    case VQ_Medium:
    case VQ_Highest:
        return VideoQualityName(quality);
    default:
        return QStringLiteral("VQ_Medium");
    }
}

QString WhereIsHostFailureText(const QString& ErrorType, const QString& ErrorDescription) {
    QString message = QStringLiteral("Generic Server Error. Try again later");
    if (ErrorDescription.contains(QLatin1String("(12175)")))
        message = QStringLiteral("You should enable the TLS 1.1 and TLS 1.2 protocols");
    if (ErrorType == QLatin1String("HNOTF"))
        message = QStringLiteral("Target computer not found or incorrect password");
    if (ErrorType == QLatin1String("MFA_INVALID"))
        message = QStringLiteral("Verification code not valid");
    return LF_TradStr(message);
}

QString ConnectionFailureTemplate(bool aborted, const TNewConnectionParam& attempt) {
    if (aborted)
        return QStringLiteral("Operation aborted by the user");
    if (attempt.Error) {
        if (attempt.ErrorType == QLatin1String("IDNOTFOUND"))
            return QStringLiteral("Unable to connect to @1. Target computer not found");
        if (attempt.ErrorType == QLatin1String("NOTAUTH"))
            return QStringLiteral("Unable to connect to @1. The device refused to connect");
        if (attempt.ErrorType == QLatin1String("IDIPNOTALLOWED "))
            return QStringLiteral("You are not allowed to connect to @1");
    }
    return QStringLiteral("Unable to connect to @1. Please wait a few minutes before you try again");
}

QString ConnectionFailureText(bool aborted, const TNewConnectionParam& attempt) {
    return LF_TradStrArgs(ConnectionFailureTemplate(aborted, attempt), {FormatIDRemote(attempt.IdTHost)});
}

QString ConnectionProgressTitle() { return LF_TradStr(QStringLiteral("Connection in progress")) + QStringLiteral("..."); }

QString ConnectionProgressText(std::chrono::milliseconds elapsed, const QString& HostID) {
    const qint64 seconds = elapsed.count() / 1000;
    const QString clock = QStringLiteral("%1:%2")
                              .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
                              .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return clock + QStringLiteral(" - ") +
           LF_TradStrArgs(QStringLiteral("Connection in progress with @1"), {FormatIDRemote(HostID)}) +
           QStringLiteral(" ...");
}
