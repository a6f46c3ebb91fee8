#include "foundation/program_functions.h"

#include "foundation/companion_hooks.h"
#include "foundation/db_user.h"
#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "foundation/server_hooks.h"
#include "foundation/string_encryption.h"
#include "foundation/string_utils.h"
#include "foundation/ui_hooks.h"
#include "platform/desktop_session.h"
#include "platform/machine_identity.h"

#include <QRandomGenerator>
#include <QUuid>
#include <array>

namespace {

struct CodecName {
    TVideoCodec Codec;
    const char* Name;
};
constexpr std::array<CodecName, 5> kCodecNames{{
    {TVideoCodec::VP8, "VP8"},
    {TVideoCodec::VP9, "VP9"},
    {TVideoCodec::H264, "H264"},
    {TVideoCodec::AV1, "AV1"},
    {TVideoCodec::H265, "H265"},
}};

}  // namespace

QString GF_NewGUIDString(bool Strip) {
    QString guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    if (Strip)
        guid.remove(u'{').remove(u'}').remove(u'-');
    return guid;
}

QString GF_ReplaceString(const QString& Text, const QString& OldText, const QString& NewText, bool IgnoreCase) {
    return ReplaceAll(Text, OldText, NewText, IgnoreCase);
}

QString GF_GenerateRandomPassword() {
    const QString digits = GF_NewGUIDString(true);
    return (digits.left(5) + digits.right(2)).toLower();
}

void GF_SecondsToHMS(int64_t Seconds, int64_t& Hours, int64_t& Minutes, int64_t& Secs) {
    Hours = Seconds / 3600;
    Minutes = Seconds / 60 - Hours * 60;
    Secs = Seconds % 60;
}

bool GF_SwitchStateToBool(int State) { return State != sw_Off; }
TSwitchState GF_BoolToSwitchState(bool Value) { return Value ? sw_On : sw_Off; }

int GF_VideoCodecNameToNumber(const QString& Name) {
    for (const CodecName& entry : kCodecNames)
        if (entry.Codec != TVideoCodec::VP8 && Name == QLatin1String(entry.Name))
            return static_cast<int>(entry.Codec);
    return static_cast<int>(TVideoCodec::H264);
}

QString GF_VideoCodecNumberToName(int Number) {
    for (const CodecName& entry : kCodecNames)
        if (static_cast<int>(entry.Codec) == Number)
            return QLatin1String(entry.Name);
    return QStringLiteral("H264");
}

TRgbColor GF_RandomMixColor(const TRgbColor& Color, const RandomSource& Random) {
    const auto draw = [&Random] { return Random ? Random(150) : QRandomGenerator::global()->bounded(150); };
    // Three separate statements: the drawing order red, green, blue is part of the result.
    const int red = draw();
    const int green = draw();
    const int blue = draw();
    return {(red + Color.Red) / 2, (green + Color.Green) / 2, (blue + Color.Blue) / 2};
}

QString GF_GetMachineGuid() {
    try {
        return MachineIdentity::machineGuid();
    } catch (...) {
        GF_WriteLog(QStringLiteral("[GF_GetMachineGuid] EX ") + CurrentExceptionText(), true);
        return {};
    }
}

bool GF_IsWindows7() { return false; }

bool GF_IsConsoleConnectionAllowed() { return GF_IsConsoleConnectionAllowed(nullptr); }

bool GF_IsConsoleConnectionAllowed(TDBUser* Database) {
    TDBUser* const userDB = Database ? Database : GV_UserDB.load();
    const QString stored = userDB ? userDB->GetConfigValueS(QStringLiteral("ACC")) : QString();
    return stored.isEmpty() || DecryptWithMachineKey(stored).compare(QLatin1String("1SI"), Qt::CaseInsensitive) == 0;
}

bool GF_IsHostPasswordSet() { return !GF_GetHostPassword(true).isEmpty(); }

QString GF_RequestClientCustomPassword() { return UiHooks::current().RequestClientCustomPassword().trimmed(); }

bool GF_OpenURLByPipeApp(const QString& URL) { return GF_OpenURL(URL); }

bool GF_IsGuiActive() {
    try {
        const uint32_t session = GV_SessionID.load();
        if (session == 0)
            return false;
        return IDesktopSession::create(QStringLiteral(":%1").arg(session - 1))->foregroundWindowReadable();
    } catch (...) {
        GF_WriteLog(QStringLiteral("[UN_GlobalFunctions.GF_IsGuiActive]: error GetGUIThreadInfo: ") + CurrentExceptionText(), true);
        return false;
    }
}
