#pragma once
// The decisions and texts of an outgoing connection that depend on nothing but their inputs:
// the target check, the video quality asked of the host, the "init" setting name, the message of
// a failed where-is-host, the message of a failed attempt and the progress dialog's line. Any
// thread.

#include "foundation/custom_types.h"

#include <QString>
#include <chrono>

// The nine-digit ID in `text` once blanks are removed, else empty.
QString NineDigitTarget(const QString& text);

// A host older than 4.7.4 copes badly with the poorest quality and is asked for the next one.
bool IsRemoteVersionBeforeLowQualitySupport(const QString& VersionRemote);
// The quality "init" asks for: the setting, except for an old "PC" host under VQ_Poor.
TZRTCVideoQualty ChooseVideoQuality(const QString& device_host, TZRTCVideoQualty setting, const QString& VersionRemote);
// "VideoSetting" of "init": the level's name, "VQ_Medium" for any other value.
QString InitVideoSettingName(TZRTCVideoQualty quality);

// The translated message of a failed where-is-host.
QString WhereIsHostFailureText(const QString& ErrorType, const QString& ErrorDescription);
// The untranslated message of a failed attempt, still holding "@1" for the target.
QString ConnectionFailureTemplate(bool aborted, const TNewConnectionParam& attempt);
// The same, translated, with @1 the target in groups of three digits.
QString ConnectionFailureText(bool aborted, const TNewConnectionParam& attempt);

// The progress dialog's title and its line "mm:ss - Connection in progress with 123 456 789 ...".
QString ConnectionProgressTitle();
QString ConnectionProgressText(std::chrono::milliseconds elapsed, const QString& HostID);
