#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "foundation/ini_escape.h"
#include "foundation/ini_text_encoding.h"
#include "foundation/rebranding_values.h"
#include "foundation/string_encryption.h"
#include "tests/support/file_helpers.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/rcdata_resource_fixture.h"
#include "tests/support/rebranding_resource.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A program carrying the given rebranding resource, loaded as the start-up loads it.
class RebrandedProgram {
public:
    explicit RebrandedProgram(const QByteArray& resource) : FResource(QStringLiteral("REBR"), resource) {
        EXPECT_TRUE(FResource.ok()) << FResource.error().toStdString();
        GF_LoadRebrandingIni();
        GV_bIsRebranded = GF_IsRebrandedBuild();
    }
    explicit RebrandedProgram(const RebrandingValues& values) : RebrandedProgram(RebrandingResource(values)) {}
    ~RebrandedProgram() {
        GV_RebrandingIni = nullptr;
        GV_bIsRebranded = false;
    }

private:
    RcDataResourceFixture FResource;
};

const RebrandingValues kNameAndCompany = {
    {QStringLiteral("an"), QStringLiteral("Acme Remote Desk")},
    {QStringLiteral("ci"), QStringLiteral("Acme Ltd|https://acme.example|help@acme.example|+39 02 1234")},
};

struct FlagGetter {
    const char* key;
    std::function<bool()> get;
};

const QList<FlagGetter> kFlagGetters = {
    {"vo", GF_GetRebrandingVO},     {"ro", GF_GetRebrandingRO},     {"rs", GF_GetRebrandingRS},
    {"ss", GF_GetRebrandingSS},     {"abm", GF_GetRebrandingABM},   {"aab", GF_GetRebrandingAAB},
    {"einv", GF_GetRebrandingEINV}, {"ecic", GF_GetRebrandingECIC}, {"epro", GF_GetRebrandingEPRO},
    {"ewny", GF_GetRebrandingEWNY}, {"erdb", GF_GetRebrandingERDB}, {"ic", GF_GetRebrandingCustomIcon},
    {"lc", GF_GetRebrandingLC},
};

void ExpectNotRebranded() {
    EXPECT_FALSE(GF_IsRebrandedBuild());
    EXPECT_EQ(GF_GetProgramName(), QStringLiteral("Zandrex Remote"));
    EXPECT_EQ(GF_GetProgramNameNoBlanks(), QStringLiteral("ZandrexRemote"));
    for (const FlagGetter& flag : kFlagGetters)
        EXPECT_FALSE(flag.get()) << flag.key;
    for (const QString& text : {GF_GetRebrandingAppName(), GF_GetRebrandingMAU(), GF_GetRebrandingPresetPassword(),
                                GF_GetRebrandingLanguage(), GF_GetRebrandingCompanyInfo(), GF_GetRebrandingAU(),
                                GF_GetRebrandingCompanyName(), GF_GetRebrandingWebsite(), GF_GetRebrandingMail(),
                                GF_GetRebrandingPhone()})
        EXPECT_EQ(text, QString());
}

}  // namespace

TEST(RebrandingValues, WithoutTheResourceTheProgramIsZandrexRemote) {
    GV_RebrandingIni = nullptr;
    ExpectNotRebranded();  // before the start-up loaded anything
    GF_LoadRebrandingIni();
    ASSERT_NE(GV_RebrandingIni.get(), nullptr);
    ExpectNotRebranded();
    RebrandedProgram empty{QByteArray()};
    ExpectNotRebranded();
}

TEST(RebrandingValues, APartnerBuildCarriesItsNameCompanyAndValues) {
    RebrandingValues values = kNameAndCompany;
    values += {{QStringLiteral("cp"), QStringLiteral("Pr3set=\"pw\"[1]")},
               {QStringLiteral("mau"), QStringLiteral("admin@acme.example")},
               {QStringLiteral("lan"), QStringLiteral("Italian")},
               {QStringLiteral("au"), QStringLiteral("partner=acme")},
               {QStringLiteral("ro"), QStringLiteral("ro|1")},
               {QStringLiteral("einv"), QStringLiteral("einv|0")}};
    RebrandedProgram program(values);
    EXPECT_TRUE(GF_IsRebrandedBuild());
    EXPECT_TRUE(GV_bIsRebranded);
    EXPECT_EQ(GF_GetProgramName(), QStringLiteral("Acme Remote Desk"));
    EXPECT_EQ(GF_GetProgramNameNoBlanks(), QStringLiteral("AcmeRemoteDesk"));
    EXPECT_EQ(GF_GetRebrandingCompanyName(), QStringLiteral("Acme Ltd"));
    EXPECT_EQ(GF_GetRebrandingWebsite(), QStringLiteral("https://acme.example"));
    EXPECT_EQ(GF_GetRebrandingMail(), QStringLiteral("help@acme.example"));
    EXPECT_EQ(GF_GetRebrandingPhone(), QStringLiteral("+39 02 1234"));
    EXPECT_EQ(GF_GetRebrandingPresetPassword(), QStringLiteral("Pr3set=\"pw\"[1]"));
    EXPECT_EQ(GF_GetRebrandingMAU(), QStringLiteral("admin@acme.example"));
    EXPECT_EQ(GF_GetRebrandingLanguage(), QStringLiteral("Italian"));
    EXPECT_EQ(GF_GetRebrandingAU(), QStringLiteral("partner=acme"));
    EXPECT_TRUE(GF_GetRebrandingRO());
    EXPECT_FALSE(GF_GetRebrandingEINV());
    EXPECT_FALSE(GF_GetRebrandingVO()) << "absent flags are off";
}

TEST(RebrandingValues, EachFlagGetterReadsItsOwnKey) {
    for (const FlagGetter& flag : kFlagGetters) {
        RebrandingValues values = kNameAndCompany;
        values.append({QString::fromLatin1(flag.key), QStringLiteral("x|1")});
        RebrandedProgram program(values);
        for (const FlagGetter& other : kFlagGetters)
            EXPECT_EQ(other.get(), other.key == flag.key) << "with " << flag.key << " on, " << other.key;
    }
}

TEST(RebrandingValues, AFlagIsOnExactlyWhenItsSecondFieldIsOne) {
    const struct {
        const char* value;
        bool on;
    } cases[] = {{"vo|1", true}, {"|1", true},   {"0|1|0", true},  {"vo|0", false}, {"1", false},
                 {"1|", false},  {"vo| 1", false}, {"vo|11", false}, {"vo|true", false}};
    for (const auto& c : cases) {
        RebrandingValues values = kNameAndCompany;
        values.append({QStringLiteral("vo"), QString::fromLatin1(c.value)});
        RebrandedProgram program(values);
        EXPECT_EQ(GF_GetRebrandingVO(), c.on) << c.value;
    }
}

TEST(RebrandingValues, NameWithoutCompanyIsNotRebranded) {
    RebrandedProgram program(RebrandingValues{{QStringLiteral("an"), QStringLiteral("Acme Remote Desk")}});
    EXPECT_EQ(GF_GetRebrandingAppName(), QStringLiteral("Acme Remote Desk"));
    EXPECT_FALSE(GF_IsRebrandedBuild());
    EXPECT_EQ(GF_GetProgramName(), QStringLiteral("Zandrex Remote")) << "the display name follows GV_bIsRebranded";
    EXPECT_EQ(GF_GetProgramNameNoBlanks(), QStringLiteral("ZandrexRemote"));
}

TEST(RebrandingValues, CompanyInfoWithTwoFields) {
    RebrandedProgram program(RebrandingValues{{QStringLiteral("an"), QStringLiteral("Acme")},
                                              {QStringLiteral("ci"), QStringLiteral("Acme Ltd|https://acme.example")}});
    EXPECT_EQ(GF_GetRebrandingCompanyName(), QStringLiteral("Acme Ltd"));
    EXPECT_EQ(GF_GetRebrandingWebsite(), QStringLiteral("https://acme.example"));
    EXPECT_EQ(GF_GetRebrandingMail(), QString());
    EXPECT_EQ(GF_GetRebrandingPhone(), QString());
}

TEST(RebrandingValues, ValuesUnderAnotherPassPhraseReadAsAbsent) {
    ProgramLogCapture log;
    RebrandedProgram program(RebrandingResource(kNameAndCompany, QStringLiteral("some other phrase")));
    ExpectNotRebranded();
    EXPECT_TRUE(log.text().contains(QStringLiteral("[Decrypt128NetComp] CryptDecrypt err")));
}

TEST(RebrandingValues, AResourceWrittenAsUtf8ReadsTheSame) {
    RebrandedProgram program(RebrandingResource(kNameAndCompany, RebrandingPassPhrase(), IniTextEncoding::EightBit));
    EXPECT_TRUE(GF_IsRebrandedBuild());
    EXPECT_EQ(GF_GetProgramName(), QStringLiteral("Acme Remote Desk"));
}

TEST(RebrandingValues, BlankNamesFallBackWithoutBlanks) {
    RebrandedProgram program(RebrandingValues{{QStringLiteral("an"), QStringLiteral("   ")},
                                              {QStringLiteral("ci"), QStringLiteral("Acme Ltd")}});
    EXPECT_TRUE(GF_IsRebrandedBuild());
    EXPECT_EQ(GF_GetProgramNameNoBlanks(), QStringLiteral("ZandrexRemote"));
}

TEST(RebrandingValues, RebrNameIniIsDeletedFromTheDataFolderOnly) {
    QTemporaryDir dataFolder;
    ASSERT_TRUE(dataFolder.isValid());
    const QString path = QDir(dataFolder.path()).filePath(QStringLiteral("rebrname.ini"));
    ASSERT_TRUE(WriteWholeFile(path, "Acme.exe\r\n"));

    GV_ProgramDataFolder = QString();
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dataFolder.path()));
    GF_DeleteRebrNameIni();
    QDir::setCurrent(cwd);
    EXPECT_TRUE(QFile::exists(path)) << "no data folder: nothing is deleted";

    GV_ProgramDataFolder = dataFolder.path() + u'/';
    GF_DeleteRebrNameIni();
    EXPECT_FALSE(QFile::exists(path));
    GF_DeleteRebrNameIni();  // a missing file is no error
    GV_ProgramDataFolder = QString();
}

namespace {

// The session user's database of a fresh installation, installed as GV_UserDB.
class UserDatabase {
public:
    UserDatabase() : FDB(FFolder.path()) {
        EXPECT_EQ(FDB.ConnectDB(), QString());
        GV_UserDB = &FDB;
    }
    ~UserDatabase() { GV_UserDB = nullptr; }
    TDBUser& db() { return FDB; }

private:
    QTemporaryDir FFolder;
    TDBUser FDB;
};

struct HostPasswordCall {
    QString value;
    bool encrypt = false;
};

const QStringList kPlainStart = {QStringLiteral("/opt/zandrex/ZandrexRemote")};

}  // namespace

TEST(SetRebrandingData, AppliesEveryValueToTheSettingsAndTheProgramState) {
    UserDatabase user;
    RebrandingValues values = kNameAndCompany;
    values += {{QStringLiteral("cp"), QStringLiteral("Preset-4711")},  {QStringLiteral("mau"), QStringLiteral("admin@acme.example")},
               {QStringLiteral("lan"), QStringLiteral("Italian")},     {QStringLiteral("vo"), QStringLiteral("vo|1")},
               {QStringLiteral("aab"), QStringLiteral("aab|0")},       {QStringLiteral("lc"), QStringLiteral("lc|1")},
               {QStringLiteral("ecic"), QStringLiteral("ecic|1")},     {QStringLiteral("erdb"), QStringLiteral("erdb|0")},
               {QStringLiteral("ewny"), QStringLiteral("ewny|1")},     {QStringLiteral("epro"), QStringLiteral("epro|0")},
               {QStringLiteral("einv"), QStringLiteral("einv|1")},     {QStringLiteral("ro"), QStringLiteral("ro|1")},
               {QStringLiteral("rs"), QStringLiteral("rs|0")}};
    RebrandedProgram program(values);
    GV_ReceiveOnlyShowSettings = true;

    QList<HostPasswordCall> calls;
    GF_SetRebrandingData([&calls](const QString& value, bool encrypt) { calls.append({value, encrypt}); return true; }, kPlainStart);

    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].value, QStringLiteral("Preset-4711"));
    EXPECT_TRUE(calls[0].encrypt) << "the preset password is stored machine-bound";
    EXPECT_EQ(GV_RebrandingLanguage.get(), QStringLiteral("Italian"));
    EXPECT_EQ(GV_RebrandingAddressBookUser.get(), QStringLiteral("admin@acme.example"));
    EXPECT_EQ(user.db().GetConfigValueS(QStringLiteral("AllowOnlyViewing")), QStringLiteral("1"));
    EXPECT_EQ(user.db().GetConfigValueS(QStringLiteral("NotAllowAddAddressBook")), QStringLiteral("0"));
    EXPECT_TRUE(GV_EnableInvitations);
    EXPECT_TRUE(GV_ReceiveOnly);
    EXPECT_FALSE(GV_ReceiveOnlyShowSettings);
    EXPECT_EQ(user.db().GetConfigValueS(QStringLiteral("CompanyNameOrganization")), QString());
    GV_EnableInvitations = false;
    GV_ReceiveOnly = false;
}

TEST(SetRebrandingData, AbsentValuesStoreOffAndKeepTheAddressBookUser) {
    UserDatabase user;
    RebrandedProgram program(kNameAndCompany);
    user.db().SetConfigValue(QStringLiteral("AllowOnlyViewing"), QStringLiteral("1"), 0);
    GV_RebrandingAddressBookUser = QStringLiteral("earlier@acme.example");
    GV_EnableInvitations = true;

    int calls = 0;
    GF_SetRebrandingData([&calls](const QString&, bool) { return ++calls > 0; }, kPlainStart);

    EXPECT_EQ(calls, 0) << "no preset password, nothing stored";
    EXPECT_EQ(user.db().GetConfigValueS(QStringLiteral("AllowOnlyViewing")), QStringLiteral("0"));
    EXPECT_EQ(user.db().GetConfigValueS(QStringLiteral("PromoNotifications")), QStringLiteral("0"));
    EXPECT_EQ(GV_RebrandingAddressBookUser.get(), QStringLiteral("earlier@acme.example"));
    EXPECT_EQ(GV_RebrandingLanguage.get(), QString());
    EXPECT_FALSE(GV_EnableInvitations);
    GV_RebrandingAddressBookUser = QString();
}

TEST(SetRebrandingData, ChangeInfoStoresTheOrganisationAndDescriptionGiven) {
    const struct {
        QStringList arguments;
        const char* organization;
        const char* description;
    } cases[] = {
        {{QStringLiteral("/opt/zr/ZR"), QStringLiteral("-changeinfo"), QStringLiteral("Acme Ltd"), QStringLiteral("Front desk")}, "Acme Ltd", "Front desk"},
        {{QStringLiteral("/opt/zr/ZR"), QStringLiteral("-CHANGEINFO"), QString(), QStringLiteral("Front desk")}, "", "Front desk"},
        {{QStringLiteral("/opt/zr/ZR"), QStringLiteral("-CHANGEINFO"), QStringLiteral("Acme Ltd")}, "Acme Ltd", ""},
        {{QStringLiteral("/opt/zr/ZR"), QStringLiteral("-OTHER"), QStringLiteral("Acme Ltd"), QStringLiteral("Front desk")}, "", ""},
    };
    for (const auto& c : cases) {
        UserDatabase user;
        ProgramLogCapture log;
        RebrandedProgram program(kNameAndCompany);
        GF_SetRebrandingData({}, c.arguments);
        const QString args = c.arguments.join(u' ');
        EXPECT_EQ(user.db().GetConfigValueS(QStringLiteral("CompanyNameOrganization")), QLatin1String(c.organization)) << args.toStdString();
        EXPECT_EQ(user.db().GetConfigValueS(QStringLiteral("ComputerDescr")), QLatin1String(c.description)) << args.toStdString();
        const QString lines = log.text();
        EXPECT_EQ(lines.contains(QStringLiteral("[GF_SetRebrandingData]: Rebranded with CHANGEINFO ")), c.arguments.value(1).toUpper() == QLatin1String("-CHANGEINFO"));
        EXPECT_EQ(lines.contains(QStringLiteral("[GF_SetRebrandingData]:  CHANGEINFO CompanyNameOrganization Acme Ltd")), *c.organization != 0);
        EXPECT_EQ(lines.contains(QStringLiteral("[GF_SetRebrandingData]:  CHANGEINFO ComputerDescr Front desk")), *c.description != 0);
    }
}

TEST(SetRebrandingData, EachFlagLandsInItsOwnSetting) {
    const struct {
        const char* flag;
        const char* setting;
    } pairs[] = {{"vo", "AllowOnlyViewing"},          {"aab", "NotAllowAddAddressBook"}, {"lc", "BlockScreenOnEndSession"},
                 {"ecic", "NeedAuthToConn"},          {"erdb", "AllowRemoveDesktopBackground"},
                 {"ewny", "WindowsNotifications"},    {"epro", "PromoNotifications"}};
    for (const auto& on : pairs) {
        UserDatabase user;
        RebrandingValues values = kNameAndCompany;
        values.append({QLatin1String(on.flag), QStringLiteral("x|1")});
        RebrandedProgram program(values);
        GF_SetRebrandingData({}, kPlainStart);
        for (const auto& setting : pairs) {
            EXPECT_EQ(user.db().GetConfigValueS(QLatin1String(setting.setting)), setting.flag == on.flag ? QStringLiteral("1") : QStringLiteral("0"))
                << on.flag << " on, " << setting.setting;
            EXPECT_EQ(user.db().GetConfigValueN(QLatin1String(setting.setting)), 0) << setting.setting;
        }
    }
}
