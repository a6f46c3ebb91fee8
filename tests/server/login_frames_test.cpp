#include "server/login_frames.h"
#include "server/signalling_frame_writers.h"

#include "tests/support/qt_gtest_printers.h"

#include <gtest/gtest.h>

namespace {

LoginFrameFacts FixtureComputer() {
    LoginFrameFacts facts;
    facts.idRemote = QStringLiteral("123456789");
    facts.accessPassword = QStringLiteral("pässword");
    facts.userName = QStringLiteral("SYSTEM");
    facts.country = QStringLiteral("Italy");
    facts.language = QStringLiteral("ITA");
    facts.ipAddressLan = QStringLiteral("192.0.2.7");
    facts.osVersionNumber = QStringLiteral("Debian GNU/Linux 12 (bookworm)");
    facts.osVersionFull = QStringLiteral("Debian GNU/Linux 12 (bookworm) Build( 6.1.0)");
    facts.computerName = QStringLiteral("desk-01");
    facts.computerDescr = QStringLiteral("Büro €/2");
    facts.organizationName = QStringLiteral("Acme");
    facts.versionRemote = QStringLiteral("4.8.0.12");
    facts.service = true;
    facts.screenWidth = 1920;
    facts.screenHeight = 1080;
    facts.account = {QStringLiteral("op@example.org"), QStringLiteral("opw"), QStringLiteral("tok")};
    facts.deviceGuid = QStringLiteral("dev-guid");
    facts.remoteGuid = QStringLiteral("rem-guid");
    facts.pcRam = 8589934592;
    facts.pcCpu = QStringLiteral("Some CPU @ 3.0GHz");
    facts.numMonitor = 2;
    facts.allowOnlyViewing = true;
    facts.activeMonitor = 1;
    facts.betaChannel = false;
    return facts;
}

const QString kControl = QStringLiteral("c7f4d784f17b83d22e3ca6caaf2344358927e81e316bbfd21927666f4498ea62");

}  // namespace

TEST(LoginControlValue, IsTheLowerCaseDigestOfThePasswordAndTheSalt) {
    EXPECT_EQ(LoginControlValue(QStringLiteral("pässword")), kControl);
}

TEST(LoginFrames, TheLoginOfAFixtureComputerMatchesByteForByte) {
    LoginFrameFacts facts = FixtureComputer();
    const QString expected =
        QStringLiteral("{\"msg\":\"login\",\"control\":\"") + kControl +
        QStringLiteral("\",\"id_remote\":\"123456789\",\"password_remote\":\"pässword\",\"username\":\"SYSTEM\","
                       "\"country\":\"Italy\",\"language\":\"ITA\",\"ipaddress_lan\":\"192.0.2.7\","
                       "\"os_version_number\":\"Debian GNU/Linux 12 (bookworm)\","
                       "\"os_version_full\":\"Debian GNU/Linux 12 (bookworm) Build( 6.1.0)\",\"computer_name\":\"desk-01\","
                       "\"computer_descr\":\"Büro €/2\",\"organization_name\":\"Acme\",\"version_remote\":\"4.8.0.12\","
                       "\"service\":\"1\",\"screen_width\":\"1920\",\"screen_height\":\"1080\","
                       "\"operator_user\":\"op@example.org\",\"operator_pwd\":\"opw\",\"device\":\"PC\","
                       "\"device_guid\":\"dev-guid\",\"remote_guid\":\"rem-guid\",\"pc_ram\":\"8589934592\","
                       "\"pc_cpu\":\"Some CPU @ 3.0GHz\",\"version\":\"x64\",\"num_monitor\":\"2\",\"allowonlyviewing\":\"1\","
                       "\"notallowaddaddressbook\":\"0\",\"active_monitor\":\"1\",\"token\":\"tok\"%1,"
                       "\"beta_channel\":\"0\",\"is_rebranded\":\"0\"}");
    EXPECT_EQ(CrateJoinMessageStr(facts), expected.arg(QString()));
    facts.macAddresses = {QStringLiteral("AA-BB-CC-DD-EE-01"), QStringLiteral("AA-BB-CC-DD-EE-02")};
    EXPECT_EQ(CrateJoinMessageStr(facts), expected.arg(QStringLiteral(",\"mac_address\":\"AA-BB-CC-DD-EE-01|AA-BB-CC-DD-EE-02\"")));
}

TEST(LoginFrames, TheLanguageIsCutToThirtyTwoCharactersAndALineBreakStaysEscaped) {
    LoginFrameFacts facts = FixtureComputer();
    facts.language = QString(40, QLatin1Char('x'));
    facts.computerDescr = QStringLiteral("line1\r\nline2");
    const QString frame = CrateJoinMessageStr(facts);
    EXPECT_TRUE(frame.contains(QStringLiteral("\"language\":\"") + QString(32, QLatin1Char('x')) + QStringLiteral("\",")));
    EXPECT_TRUE(frame.contains(QStringLiteral("\"computer_descr\":\"line1\\r\\nline2\"")));
    EXPECT_FALSE(frame.contains(QLatin1Char('\n')));
}

TEST(LoginFrames, UpdateLogin1IsPureAsciiWithFourDigitEscapes) {
    LoginFrameFacts facts = FixtureComputer();
    facts.accessPassword = QStringLiteral("pw");
    facts.organizationName = QStringLiteral("é€\"\\/");
    facts.computerDescr = QString::fromUtf8("a😀\nb\t");
    const QString frame = UpdateLogin1Frame(facts);
    EXPECT_EQ(frame, QStringLiteral("{\"msg\":\"updatelogin1\",\"control\":\"") + LoginControlValue(QStringLiteral("pw")) +
                         QStringLiteral("\",\"id_remote\":\"123456789\",\"password_remote\":\"pw\",\"remote_guid\":\"rem-guid\","
                                        "\"organization_name\":\"\\u00e9\\u20ac\\\"\\\\/\","
                                        "\"computer_descr\":\"a\\ud83d\\ude00\\u000ab\\u0009\","
                                        "\"operator_user\":\"op@example.org\",\"operator_pwd\":\"opw\",\"token_user\":\"tok\","
                                        "\"allowonlyviewing\":\"1\",\"notallowaddaddressbook\":\"0\"}"));
    for (const QChar character : frame)
        ASSERT_LT(character.unicode(), 128);
    // Whatever it escapes, the frame reads back as the texts it was made of.
    const auto parsed = nlohmann::ordered_json::parse(frame.toStdString());
    EXPECT_EQ(QString::fromStdString(parsed["computer_descr"].get<std::string>()), facts.computerDescr);
}

TEST(LoginFrames, DisplaySettingsAndAddressBookFramesKeepTheirKeyOrder) {
    const LoginFrameFacts facts = FixtureComputer();
    EXPECT_EQ(UpdateDisplaySettingsFrame(facts),
              QStringLiteral("{\"msg\":\"updatedisplaysettings\",\"control\":\"") + kControl +
                  QStringLiteral("\",\"id_remote\":\"123456789\",\"password_remote\":\"pässword\",\"remote_guid\":\"rem-guid\","
                                 "\"screen_width\":\"1920\",\"screen_height\":\"1080\",\"num_monitor\":\"2\",\"active_monitor\":\"1\"}"));
    const QString digest = QString(64, QLatin1Char('a'));
    struct Case {
        AddToBookRequest request;
        QString frame;
    } const cases[] = {
        {{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("plain"), QString()},
         QStringLiteral("{\"msg\":\"addtobook\",\"id_remote\":\"1\",\"id_target\":\"2\",\"password_target\":\"plain\",\"hashed_password\":\"0\"}")},
        {{QStringLiteral("1"), QStringLiteral("2"), digest, QStringLiteral("g7")},
         QStringLiteral("{\"msg\":\"addtobook\",\"id_remote\":\"1\",\"id_target\":\"2\",\"password_target\":\"%1\",\"hashed_password\":\"1\",\"id_group\":\"g7\"}").arg(digest)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddToBookFrame(c.request), c.frame);
    EXPECT_EQ(AutoAddToBookFrame({QStringLiteral("ma"), QStringLiteral("2"), QStringLiteral("p"), QString()}),
              QStringLiteral("{\"msg\":\"autoaddtobook\",\"ma_username\":\"ma\",\"id_target\":\"2\",\"password_target\":\"p\",\"hashed_password\":\"0\"}"));
    EXPECT_EQ(RemFromBookFrame(QStringLiteral("1"), QStringLiteral("g"), QStringLiteral("L")),
              QStringLiteral("{\"msg\":\"remfrombook\",\"id_remote\":\"1\",\"id_computer\":\"g\",\"id_license\":\"L\"}"));
}
