// The pipe bridge's words: each line of the main program read into its message or refused, the
// addresses it agrees to open, and the lines it writes, byte for byte.

#include "apps/bridge/bridge_words.h"

#include <gtest/gtest.h>

namespace {

using namespace BridgeWords;

TEST(BridgeWords, TheTrayMenuKeepsItsEntriesInOrderAndNeverMoreThanTheFourChoices) {
    struct Case {
        const char* name;
        QString line;
        std::vector<std::pair<QString, bool>> entries;  // none: refused
        bool refused = false;
    };
    const QString four = QStringLiteral(
        R"({"command":"RESTICHICON","labels":"4","label0":"Open user interface of Zandrex Remote","status0":"1",)"
        R"("label1":"Disable unattended access","status1":"0","label2":"Logout","status2":"0","label3":"Quit","status3":"1",)"
        R"("pid":"4242","MYHWND":"12345"})");
    const std::vector<Case> cases{
        {"the main program's menu", four,
         {{QStringLiteral("Open user interface of Zandrex Remote"), true},
          {QStringLiteral("Disable unattended access"), false},
          {QStringLiteral("Logout"), false},
          {QStringLiteral("Quit"), true}}},
        {"more labels than choices",
         QStringLiteral(R"({"command":"RESTICHICON","labels":"9","label0":"a","status0":"1","label1":"b","label2":"c",)"
                        R"("label3":"d","label4":"e","label5":"f"})"),
         {{QStringLiteral("a"), true}, {QStringLiteral("b"), false}, {QStringLiteral("c"), false}, {QStringLiteral("d"), false}}},
        {"fewer labels", QStringLiteral(R"({"command":"RESTICHICON","labels":"1","label0":"a","status0":"1"})"),
         {{QStringLiteral("a"), true}}},
        {"a missing label", QStringLiteral(R"({"command":"RESTICHICON","labels":"2","label0":"a"})"), {}, true},
        {"no count", QStringLiteral(R"({"command":"RESTICHICON","label0":"a"})"), {}, true},
        {"a negative count", QStringLiteral(R"({"command":"RESTICHICON","labels":"-1"})"), {}, true},
        {"a label too long",
         QStringLiteral(R"({"command":"RESTICHICON","labels":"1","label0":"%1"})").arg(QString(kMaxLabelUnits + 1, QLatin1Char('x'))),
         {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Message> message = Read(c.line);
        if (c.refused) {
            EXPECT_FALSE(message.has_value());
            continue;
        }
        ASSERT_TRUE(message && std::holds_alternative<TrayMenu>(*message));
        const TrayMenu& menu = std::get<TrayMenu>(*message);
        ASSERT_EQ(menu.entries.size(), c.entries.size());
        for (std::size_t i = 0; i < c.entries.size(); ++i) {
            EXPECT_EQ(menu.entries[i].label, c.entries[i].first);
            EXPECT_EQ(menu.entries[i].enabled, c.entries[i].second);
        }
    }
}

TEST(BridgeWords, EachRequestIsReadWithItsValuesAndHostileOnesAreRefused) {
    const auto read = [](const char* line) { return Read(QString::fromUtf8(line)); };

    const std::optional<Message> balloon =
        read(R"({"command":"REQTISHOW","title":"Zandrex Remote 4.8.0.1","text":"Zandrex Remote is already running ","icon":"bi_none","iconindex":"-1"})");
    ASSERT_TRUE(balloon && std::holds_alternative<Balloon>(*balloon));
    EXPECT_EQ(std::get<Balloon>(*balloon).title, QStringLiteral("Zandrex Remote 4.8.0.1"));
    EXPECT_EQ(std::get<Balloon>(*balloon).text, QStringLiteral("Zandrex Remote is already running "));
    EXPECT_EQ(std::get<Balloon>(*balloon).icon, QStringLiteral("bi_none"));

    const std::optional<Message> raise = read(R"({"command":"WAKEUPME","handle":"4194305"})");
    ASSERT_TRUE(raise && std::holds_alternative<RaiseWindow>(*raise));
    EXPECT_EQ(std::get<RaiseWindow>(*raise).window, 4194305u);

    const std::optional<Message> url = read(R"({"command":"OPENURL","url":"https://example.test/a?b=c"})");
    ASSERT_TRUE(url && std::holds_alternative<OpenAddress>(*url));
    EXPECT_EQ(std::get<OpenAddress>(*url).url, QStringLiteral("https://example.test/a?b=c"));

    const std::optional<Message> drop = read(R"({"command":"REQMOTCB","peer":"555666777"})");
    ASSERT_TRUE(drop && std::holds_alternative<DropTargetEnquiry>(*drop));
    EXPECT_EQ(std::get<DropTargetEnquiry>(*drop).peer, QStringLiteral("555666777"));

    const std::optional<Message> hide = read(R"({"command":"HIDEWALPAPER"})");
    const std::optional<Message> show = read(R"({"command":"SHOWWALPAPER"})");
    ASSERT_TRUE(hide && show);
    EXPECT_TRUE(std::get<Wallpaper>(*hide).hide);
    EXPECT_FALSE(std::get<Wallpaper>(*show).hide);
    EXPECT_TRUE(std::get<DebugMode>(*read(R"({"command":"DEBUGMODE","state":"1"})")).on);
    EXPECT_TRUE(std::holds_alternative<Close>(*read(R"({"command":"REQCPIPE"})")));
    EXPECT_TRUE(std::holds_alternative<ProxyEnquiry>(*read(R"({"command":"PROXYINFO"})")));
    EXPECT_EQ(std::get<ChangeLanguage>(*read(R"({"command":"CHANGELANG","language":"Deutsch"})")).language, QStringLiteral("Deutsch"));

    for (const char* hostile :
         {"", "{", "[]", R"({"command":"reqcpipe"})", R"({"command":"SETCLIP","txt":"x"})", R"({"command":"WAKEUPME"})",
          R"({"command":"WAKEUPME","handle":"0"})", R"({"command":"WAKEUPME","handle":"window"})",
          R"({"command":"WAKEUPME","handle":"-5"})", R"({"command":"WAKEUPME","handle":"99999999999"})",
          R"({"command":"OPENURL"})", R"({"command":"OPENURL","url":""})", R"({"command":"REQTISHOW","title":"no text"})"}) {
        SCOPED_TRACE(hostile);
        EXPECT_FALSE(read(hostile).has_value());
    }
    EXPECT_FALSE(Read(QStringLiteral(R"({"command":"REQTISHOW","text":"%1"})").arg(QString(kMaxBalloonUnits + 1, QLatin1Char('x')))));
    EXPECT_FALSE(Read(QStringLiteral(R"({"command":"OPENURL","url":"https://a.test/%1"})").arg(QString(kMaxUrlUnits, QLatin1Char('x')))));
}

TEST(BridgeWords, OnlyWebAndMailAddressesAreHandedToTheOpener) {
    const std::vector<std::pair<const char*, bool>> cases{
        {"https://example.test/a?b=c", true},
        {"http://example.test", true},
        {"HTTPS://EXAMPLE.TEST/", true},
        {"mailto:support@example.test", true},
        {"file:///etc/passwd", false},
        {"/home/user/run.sh", false},
        {"--help", false},
        {"-x https://example.test", false},
        {" https://example.test", false},
        {"https://", false},
        {"mailto:", false},
        {"javascript:alert(1)", false},
        {"zandrexremote://connect", false},
        {"smb://server/share", false},
    };
    for (const auto& [url, openable] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(IsOpenableAddress(QString::fromUtf8(url)), openable);
    }
}

TEST(BridgeWords, TheBridgeWritesItsRequestsAndRegistration) {
    EXPECT_EQ(WhoIAm(), QStringLiteral(R"({"command":"WHOIAM","clienttype":"CLIPIPE"})"));
    EXPECT_EQ(TrayRequest(TrayChoice::OpenUserInterface), QStringLiteral(R"({"command":"WAKEUP"})"));
    EXPECT_EQ(TrayRequest(TrayChoice::DisableUnattendedAccess), QStringLiteral(R"({"command":"REQDISERVICE"})"));
    EXPECT_EQ(TrayRequest(TrayChoice::Logout), QStringLiteral(R"({"command":"REQLOGOUT"})"));
    EXPECT_EQ(TrayRequest(TrayChoice::Quit), QStringLiteral(R"({"command":"REQQUIT"})"));
    EXPECT_TRUE(IsCommandLineRequest(QStringLiteral(R"({"command":"COMMANDLINE"})")));
    EXPECT_FALSE(IsCommandLineRequest(QStringLiteral(R"({"command":"TERMINATE"})")));
    EXPECT_FALSE(IsCommandLineRequest(QStringLiteral("COMMANDLINE")));
}

}  // namespace
