#include "foundation/rebranding_values.h"

#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "foundation/implementer_constants.h"
#include "foundation/ini_escape.h"
#include "foundation/program_log.h"
#include "foundation/rcdata_resources.h"
#include "foundation/server_hooks.h"
#include "foundation/string_encryption.h"
#include "foundation/string_utils.h"

#include <QFile>

GuardedValue<std::shared_ptr<const MemoryIniFile>> GV_RebrandingIni;

namespace {

const QString kRebrandingSection = QStringLiteral("REBR");
const QString kRebrandingResource = QStringLiteral("REBR");
const QString kDefaultProgramName = QStringLiteral("Zandrex Remote");

// Field `index` (from 0) of a value split at "|"; empty when the value has fewer fields.
QString RebrandingField(const QString& key, qsizetype index) {
    return GF_GetRebrandingValue(key).split(u'|').value(index);
}

bool RebrandingFlag(const QString& key) { return RebrandingField(key, 1) == QLatin1String("1"); }

}  // namespace

QString RebrandingPassPhrase() {
    return QString::fromLatin1(ImplementerConstants::kRebrandingPassPhrase.data(),
                               qsizetype(ImplementerConstants::kRebrandingPassPhrase.size()));
}

void GF_LoadRebrandingIni() {
    auto ini = std::make_shared<MemoryIniFile>();
    if (const std::optional<QByteArray> resource = ReadRcDataResource(kRebrandingResource))
        ini->LoadFromBytes(*resource);
    GV_RebrandingIni = std::shared_ptr<const MemoryIniFile>(std::move(ini));
}

QString GF_GetRebrandingValue(const QString& Key) {
    const std::shared_ptr<const MemoryIniFile> ini = GV_RebrandingIni.get();
    if (!ini)
        return QString();
    const QString stored = ini->ReadString(kRebrandingSection, IniEscape(Key), QString());
    return DecryptString128(IniUnescape(stored), RebrandingPassPhrase());
}

QString GF_GetRebrandingAppName() { return GF_GetRebrandingValue(QStringLiteral("an")); }
QString GF_GetRebrandingMAU() { return GF_GetRebrandingValue(QStringLiteral("mau")); }
QString GF_GetRebrandingPresetPassword() { return GF_GetRebrandingValue(QStringLiteral("cp")); }
QString GF_GetRebrandingLanguage() { return GF_GetRebrandingValue(QStringLiteral("lan")); }
QString GF_GetRebrandingCompanyInfo() { return GF_GetRebrandingValue(QStringLiteral("ci")); }
QString GF_GetRebrandingAU() { return GF_GetRebrandingValue(QStringLiteral("au")); }

QString GF_GetRebrandingCompanyName() { return RebrandingField(QStringLiteral("ci"), 0); }
QString GF_GetRebrandingWebsite() { return RebrandingField(QStringLiteral("ci"), 1); }
QString GF_GetRebrandingMail() { return RebrandingField(QStringLiteral("ci"), 2); }
QString GF_GetRebrandingPhone() { return RebrandingField(QStringLiteral("ci"), 3); }

bool GF_GetRebrandingVO() { return RebrandingFlag(QStringLiteral("vo")); }
bool GF_GetRebrandingRO() { return RebrandingFlag(QStringLiteral("ro")); }
bool GF_GetRebrandingRS() { return RebrandingFlag(QStringLiteral("rs")); }
bool GF_GetRebrandingSS() { return RebrandingFlag(QStringLiteral("ss")); }
bool GF_GetRebrandingABM() { return RebrandingFlag(QStringLiteral("abm")); }
bool GF_GetRebrandingAAB() { return RebrandingFlag(QStringLiteral("aab")); }
bool GF_GetRebrandingEINV() { return RebrandingFlag(QStringLiteral("einv")); }
bool GF_GetRebrandingECIC() { return RebrandingFlag(QStringLiteral("ecic")); }
bool GF_GetRebrandingEPRO() { return RebrandingFlag(QStringLiteral("epro")); }
bool GF_GetRebrandingEWNY() { return RebrandingFlag(QStringLiteral("ewny")); }
bool GF_GetRebrandingERDB() { return RebrandingFlag(QStringLiteral("erdb")); }
bool GF_GetRebrandingCustomIcon() { return RebrandingFlag(QStringLiteral("ic")); }
bool GF_GetRebrandingLC() { return RebrandingFlag(QStringLiteral("lc")); }

bool GF_IsRebrandedBuild() { return !GF_GetRebrandingAppName().isEmpty() && !GF_GetRebrandingCompanyInfo().isEmpty(); }

void GF_SetRebrandingData(const RebrandingHostPasswordSetter& SetHostPassword, const QStringList& Arguments) {
    GV_RebrandingLanguage = GF_GetRebrandingLanguage();
    const QString addressBookUser = GF_GetRebrandingMAU();
    if (!addressBookUser.isEmpty())
        GV_RebrandingAddressBookUser = addressBookUser;

    const QString presetPassword = GF_GetRebrandingPresetPassword();
    if (!presetPassword.isEmpty() && SetHostPassword)
        SetHostPassword(presetPassword, true);

    TDBUser* const userDB = GV_UserDB.load();
    const auto store = [userDB](const QString& key, const QString& value) {
        if (userDB)
            userDB->SetConfigValue(key, value, 0);
    };
    const auto storeFlag = [&store](const QString& key, bool on) { store(key, on ? QStringLiteral("1") : QStringLiteral("0")); };
    storeFlag(QStringLiteral("AllowOnlyViewing"), GF_GetRebrandingVO());
    storeFlag(QStringLiteral("NotAllowAddAddressBook"), GF_GetRebrandingAAB());
    storeFlag(QStringLiteral("BlockScreenOnEndSession"), GF_GetRebrandingLC());
    storeFlag(QStringLiteral("NeedAuthToConn"), GF_GetRebrandingECIC());
    storeFlag(QStringLiteral("AllowRemoveDesktopBackground"), GF_GetRebrandingERDB());
    GV_EnableInvitations = GF_GetRebrandingEINV();
    storeFlag(QStringLiteral("WindowsNotifications"), GF_GetRebrandingEWNY());
    storeFlag(QStringLiteral("PromoNotifications"), GF_GetRebrandingEPRO());
    GV_ReceiveOnly = GF_GetRebrandingRO();
    GV_ReceiveOnlyShowSettings = GF_GetRebrandingRS();

    if (!Arguments.join(u' ').toUpper().contains(QLatin1String("-CHANGEINFO")))
        return;
    GF_WriteLog(QStringLiteral("[GF_SetRebrandingData]: Rebranded with CHANGEINFO "), true);
    const QString organization = Arguments.value(2);
    if (!organization.isEmpty()) {
        GF_WriteLog(QStringLiteral("[GF_SetRebrandingData]:  CHANGEINFO CompanyNameOrganization ") + organization, true);
        store(QStringLiteral("CompanyNameOrganization"), organization);
    }
    const QString description = Arguments.value(3);
    if (!description.isEmpty()) {
        store(QStringLiteral("ComputerDescr"), description);
        GF_WriteLog(QStringLiteral("[GF_SetRebrandingData]:  CHANGEINFO ComputerDescr ") + description, true);
    }
}

void GF_SetRebrandingData(const QStringList& Arguments) {
    GF_SetRebrandingData(
        [](const QString& Value, bool Encrypt) {
            GF_SetHostPassword(Value, Encrypt);
            return true;
        },
        Arguments);
}

QString GF_GetProgramName() {
    const QString name = GV_bIsRebranded ? GF_GetRebrandingAppName() : QString();
    return name.isEmpty() ? kDefaultProgramName : name;
}

QString GF_GetProgramNameNoBlanks() {
    const QString name = GV_bIsRebranded ? RemoveBlanks(GF_GetRebrandingAppName()) : QString();
    return name.isEmpty() ? RemoveBlanks(kDefaultProgramName) : name;
}

void GF_DeleteRebrNameIni() {
    // Without a data folder the bare name would point into the current folder.
    const QString folder = GV_ProgramDataFolder.get();
    if (folder.isEmpty())
        return;
    const QString path = folder + QStringLiteral("rebrname.ini");
    if (QFile::exists(path))
        QFile::remove(path);
}
