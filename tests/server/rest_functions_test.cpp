// The web API client's host, connection and service operations against the local service over
// HTTPS on loopback: what each request carries on the wire, how each answer is read, the
// failures, the status texts and the network settings every request obeys.

#include "local_web_api_fixture.h"

#include "foundation/global_vars.h"
#include "foundation/xor_hex_scrambler.h"
#include "server/network_settings.h"
#include "server/rest_functions.h"
#include "server/web_api_body.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/scoped_environment.h"
#include "tools/localservice/local_service.h"
#include "tools/localservice/local_service_core.h"
#include "tools/localservice/sconf_writer.h"

#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <thread>
#include <gtest/gtest.h>

namespace {

using ordered_json = nlohmann::ordered_json;

constexpr char kOwnId[] = "111222333";

class RestFunctionsTest : public LocalWebApiTest {
protected:
    void SetUp() override {
        LocalWebApiTest::SetUp();
        Rest.SetHostURL(Base());
    }

    TRestFunctions2_0 Rest;
};

struct WireCase {
    std::string name;
    std::function<void(TRestFunctions2_0&)> call;
    QString verb;
    QString path;
    QString query;
    QByteArray authorization;  // "(absent)" when none is sent
    QByteArray body;
};

TEST_F(RestFunctionsTest, EachOperationSendsItsVerbPathHeadersAndBodyInCatalogueOrder) {
    Rest.setAccessTokenRestApi("acc-token");
    Rest.setToken("op-token");
    Rest.SetList(R"([{"a":"b/c"}])");
    const std::vector<WireCase> cases = {
        {"WhereIsHost", [](auto& r) { r.WhereIsHost("123 456 789", "pässwort", "{g}", "0", ""); }, "POST",
         "/api/computers/whereisthehost", "", "(absent)",
         R"({"id_remote":"123 456 789","password_remote":"pässwort","id_computer":"{g}","hashed_password":"0","token":""})"},
        {"Whois", [](auto& r) { r.Whois(" 123 456 789 "); }, "POST", "/api/whois", "", "(absent)",
         R"({"id_remote":"123456789"})"},
        {"ControlConnecthost",
         [](auto& r) {
             r.ControlConnecthost({.id_remote = "1", .password_remote = "pw", .target_host_id = "2", .gateway_id = "3",
                                   .device = "PC", .id_user = "9"});
         },
         "POST", "/api/computers/controlconnecthost", "", "(absent)",
         R"({"id_remote":"1","password_remote":"pw","gateway_id":"3","target_host_id":"2","version_remote":"","country":"","language":"","ipaddress_lan":"","os_version_number":"","os_version_full":"","computer_name":"","computer_descr":"","organization_name":"","device":"PC","device_guid":"","remote_guid":"","master_account_id":"","username":"","id_user":"9"})"},
        {"ControlDisconnectHost", [](auto& r) { r.ControlDisconnectHost("1", "g", "2", "60", "7"); }, "POST",
         "/api/controldisconnecthost", "", "(absent)",
         R"({"id_remote":"1","guid_remote":"g","target_host_id":"2","effective_time":"60","session_id":"7"})"},
        {"setNoteForSession", [](auto& r) { r.setNoteForSession("7", "a/b"); }, "POST", "/api/notes", "",
         "Bearer acc-token", R"({"id_session":"7","note":"a/b","hide_customer":"0"})"},
        {"SetStats",
         [](auto& r) { r.SetStats({.IdRemoteHost = "h", .CandidateProtocolControl = "udp", .CandidateIpControl = "ip"}); },
         "POST", "/rest/api/connectionstats", "", "(absent)",
         R"({"id_remote_host":"h","guid_remote_host":"","candidate_type_host":"","candidate_protocol_host":"","candidate_ip_host":"","ip_wan_host":"","id_remote_control":"","guid_remote_control":"","candidate_type_control":"","candidate_ip_control":"ip","candidate_protocol_control":"udp","ip_wan_control":"","id_user":""})"},
        {"EndStats", [](auto& r) { r.EndStats("42"); }, "PUT", "/rest/api/connectionstats/42", "", "(absent)", ""},
        {"GetCoturnURLs", [](auto& r) { r.GetCoturnURLs(); }, "GET", "/rest/api/iceservers", "", "(absent)", ""},
        {"GetLastVersion", [](auto& r) { r.GetLastVersion(); }, "POST", "/api/getversion", "", "(absent)",
         R"({"ver":"x64","beta":"0"})"},
        {"GetAllMarketingMessage", [](auto& r) { r.GetAllMarketingMessage("4.8.0.1", 1); }, "GET",
         "/rest/api/messages/marketing", "l=1&version=4.8.0.1&client=true", "(absent)", ""},
        {"GetAllClientSameLan", [](auto& r) { r.GetAllClientSameLan("10.0.0.1", "192.168.1.2"); }, "GET",
         "/rest/api/computers/pubip/10.0.0.1", "", "Bearer acc-token", ""},
        {"HostInHistoryStatus", [](auto& r) { r.HostInHistoryStatus("1|2"); }, "PUT", "/api/computers/isonline",
         "id_list=1|2", "Bearer op-token", ""},
        {"getID",
         [](auto& r) {
             QString id = "5";
             r.getID({.username = "u", .organizzation_name = "o"}, id);
         },
         "POST", "/api/computers/first", "", "(absent)",
         R"({"id_remote":"5","username":"u","country":"","ipaddress_lan":"","os_version_number":"","os_version_full":"","computer_name":"","computer_descr":"","organization_name":"o","language":""})"},
        {"GetCoturn", [](auto& r) { r.GetCoturn(); }, "POST", "/api/computers/getcoturn", "", "(absent)", ""},
        {"ReportLogError", [](auto& r) { r.ReportLogError(); }, "POST", "/api/errors", "", "(absent)",
         R"({"crashreports":"[{\"a\":\"b/c\"}]"})"},
    };
    for (const WireCase& test : cases) {
        TRestFunctions2_0 rest;
        rest.SetHostURL(Base());
        rest.setAccessTokenRestApi("acc-token");
        rest.setToken("op-token");
        rest.SetList(R"([{"a":"b/c"}])");
        test.call(rest);
        const JournalEntry request = LastRequest();
        EXPECT_EQ(request.verb, test.verb) << test.name;
        EXPECT_EQ(request.path, test.path) << test.name;
        EXPECT_EQ(request.query, test.query) << test.name;
        EXPECT_EQ(Header(request, "From"), QByteArray("Zandrex Remote ") + kOwnId) << test.name;
        EXPECT_EQ(Header(request, "Content-Type"), "application/json") << test.name;
        EXPECT_EQ(Header(request, "Authorization"), test.authorization) << test.name;
        EXPECT_EQ(request.text.toUtf8(), test.body) << test.name;
    }
}

TEST_F(RestFunctionsTest, AnAnswerThatIsNotAnObjectFailsWithExceptAndFillsNothing) {
    for (const QByteArray& answer : {QByteArray("not json"), QByteArray(R"(["a"])"), QByteArray(20000, '[')}) {
        Answer("POST", "/api/whois", answer);
        TRestFunctions2_0 rest;
        rest.SetHostURL(Base());
        EXPECT_FALSE(rest.Whois("1"));
        EXPECT_EQ(rest.getErrID(), "EXCEPT");
        EXPECT_TRUE(rest.HostDescription()._computer_name.isEmpty());
        Answer("GET", "/rest/api/iceservers", R"({"iceservers":{"id":"1"}})");
        EXPECT_TRUE(rest.GetCoturnURLs().isEmpty());
        EXPECT_EQ(rest.getErrID(), "EXCEPT") << "an object where an array is read";
    }
}

TEST_F(RestFunctionsTest, AnEmptyAnswerFailsTheOperationsThatNeedMembers) {
    const QString host = Base();
    const struct {
        const char* name;
        QString verb, path;
        std::function<bool(TRestFunctions2_0&)> call;
        bool result;
        QString errId;
    } cases[] = {
        {"Whois", "POST", "/api/whois", [](auto& r) { return r.Whois("1"); }, false, "NOTFOUND"},
        {"HostInHistoryStatus", "PUT", "/api/computers/isonline",
         [](auto& r) { return !r.HostInHistoryStatus("1").isEmpty(); }, false, "NOTFOUND"},
        {"ControlDisconnectHost", "POST", "/api/controldisconnecthost",
         [](auto& r) { return r.ControlDisconnectHost("1", "g", "2", "0", "3"); }, false, ""},
        {"GetCoturn", "POST", "/api/computers/getcoturn", [](auto& r) { return r.GetCoturn(); }, false, ""},
        {"getID", "POST", "/api/computers/first", [](auto& r) { QString id; return r.getID({}, id); }, false, ""},
        {"UpdateHost", "POST", "/api/computers/updatehost", [](auto& r) { QString id; return r.UpdateHost({}, id); },
         false, ""},
        {"setNoteForSession", "POST", "/api/notes", [](auto& r) { return r.setNoteForSession("1", "n"); }, false, ""},
        {"GetLastVersion", "POST", "/api/getversion", [](auto& r) { return r.GetLastVersion(); }, false, ""},
        {"ReportLogError", "POST", "/api/errors", [](auto& r) { return r.ReportLogError(); }, false, ""},
        {"GetCoturnURLs", "GET", "/rest/api/iceservers", [](auto& r) { return !r.GetCoturnURLs().isEmpty(); }, false,
         "EXCEPT"},
        {"GetAllMarketingMessage", "GET", "/rest/api/messages/marketing",
         [](auto& r) { return r.GetAllMarketingMessage("1", 0); }, false, "EXCEPT"},
        {"GetAllClientSameLan", "GET", "/rest/api/computers/pubip/1.2.3.4",
         [](auto& r) { return r.GetAllClientSameLan("1.2.3.4", "10.0.0.1"); }, false, "EXCEPT"},
        {"ControlConnecthost", "POST", "/api/computers/controlconnecthost",
         [](auto& r) { return r.ControlConnecthost({}); }, true, ""},
        {"SetStats", "POST", "/rest/api/connectionstats", [](auto& r) { return r.SetStats({}); }, true, ""},
    };
    for (const auto& test : cases) {
        Answer(test.verb, test.path, "{}");
        TRestFunctions2_0 rest;
        rest.SetHostURL(host);
        EXPECT_EQ(test.call(rest), test.result) << test.name;
        EXPECT_EQ(rest.getErrID(), test.errId) << test.name;
        EXPECT_TRUE(rest.HostDescription()._computer_name.isEmpty()) << test.name;
        EXPECT_TRUE(rest.GetIdStats().isEmpty()) << test.name;
    }
}

TEST_F(RestFunctionsTest, StatusTextsAndTheStatusOfAFailureWithoutAnswer) {
    const std::pair<int, QString> cases[] = {
        {400, "Wrong request or connection error. Please contact support."},
        {401, "Token expired or not enough permissions"},
        {403, "You Do not have sufficient privilege to perform this operation"},
        {404, "Not found"},
        {500, "Generic error"},
        {502, "Failed to connect to the server"},
        {418, ""},
        {200, ""},
    };
    for (const auto& [status, text] : cases) {
        Answer("POST", "/api/whois", R"({"computer_name":"x"})", status);
        Rest.Whois("1");
        EXPECT_EQ(Rest.GetstatusCode(), status);
        EXPECT_EQ(Rest.GetStatusDescription(), text) << status;
        if (status >= 400)
            EXPECT_EQ(Rest.getErrID(), "EXCEPT") << status;
    }
    Answer("POST", "/api/whois", "{}", 404);
    Rest.Whois("1");
    Rest.SetHostURL(QStringLiteral("https://127.0.0.1:1"));  // nothing listens there
    EXPECT_FALSE(Rest.Whois("1"));
    EXPECT_EQ(Rest.getErrID(), "EXCEPT");
    EXPECT_EQ(Rest.GetStatusDescription(), "Not found") << "the previous answer's status stays";
}

TEST_F(RestFunctionsTest, AnEmptyTokenStillSendsTheBearerSchemeAndItStaysForLaterRequests) {
    Rest.setAccessTokenRestApi(QString());
    // HTTP drops the blank that ends a header value, so the server sees the bare scheme.
    Rest.setNoteForSession("1", "n");
    EXPECT_EQ(Header(LastRequest(), "Authorization"), "Bearer");
    Rest.GetLastVersion();
    EXPECT_EQ(Header(LastRequest(), "Authorization"), "Bearer");
}

TEST_F(RestFunctionsTest, WhereIsHostComparesTheIdentifierExactly) {
    Answer("POST", "/api/computers/whereisthehost",
           R"({"id":"{g}","id_remote":"123456789","device":"PC","is_onbook":"0","version_remote":"4.8.0.1"})");
    EXPECT_FALSE(Rest.WhereIsHost("123 456 789", "pw", "", "0", ""));
    EXPECT_EQ(Rest.RemotePcID(), "123456789");
    EXPECT_TRUE(Rest.WhereIsHost("123456789", "pw", "", "0", ""));
    EXPECT_EQ(Rest.getIsOnBook(), "0");
    Answer("POST", "/api/computers/whereisthehost", R"({"err":"MFA_REQUIRED","id":"{g}","id_remote":"1"})");
    EXPECT_FALSE(Rest.WhereIsHost("123456789", "pw", "", "0", ""));
    EXPECT_EQ(Rest.getErrID(), "MFA_REQUIRED");
}

ordered_json ConnectAnswer() {
    ordered_json answer = {{"pcsett_description", nullptr}, {"pcsett_name", nullptr}, {"pcsett_orgname", nullptr}};
    for (const char* key : {"computer_descr", "computer_name", "organization_name", "country", "ipaddress_lan",
                            "ipaddress_public", "language", "os_version_full", "username", "screen_height",
                            "screen_width", "service", "device", "idsession", "os_version_number", "cpu",
                            "notallowaddaddressbook", "allowonlyviewing"})
        answer[key] = key;
    answer["version_remote"] = "4.8.0.1";
    answer["ram"] = "8589934592";
    answer["num_monitor"] = "2";
    answer["active_monitor"] = "1";
    answer["id_host"] = "{host}";
    return answer;
}

TEST_F(RestFunctionsTest, ControlConnecthostReadsSettingsFirstAndConvertsWithDefaults) {
    const struct {
        const char* name;
        ordered_json changes;
        QString computerName;
        int monitors;
        int64_t ram;
        QString hostGuid;
        bool result;
    } cases[] = {
        {"plain", ordered_json::object(), "computer_name", 2, 8589934592, "{host}", true},
        {"pcsett_name null", {{"pcsett_name", nullptr}}, "computer_name", 2, 8589934592, "{host}", true},
        {"pcsett_name set", {{"pcsett_name", "Reception"}}, "Reception", 2, 8589934592, "{host}", true},
        {"empty num_monitor", {{"num_monitor", ""}}, "computer_name", 1, 8589934592, "{host}", true},
        {"ram not a number", {{"ram", "lots"}}, "computer_name", 2, 0, "{host}", true},
        {"numbers as numbers", {{"ram", 1024}, {"num_monitor", 3}}, "computer_name", 3, 1024, "{host}", true},
        {"no id_host", {{"id_host", "drop"}}, "computer_name", 2, 8589934592, "", true},
        {"no version", {{"version_remote", ""}}, "computer_name", 2, 8589934592, "{host}", false},
    };
    for (const auto& test : cases) {
        ordered_json answer = ConnectAnswer();
        answer.update(test.changes);
        if (test.changes.contains("id_host"))
            answer.erase("id_host");
        Answer("POST", "/api/computers/controlconnecthost", QByteArray::fromStdString(answer.dump()));
        TRestFunctions2_0 rest;
        rest.SetHostURL(Base());
        EXPECT_EQ(rest.ControlConnecthost({}), test.result) << test.name;
        EXPECT_EQ(rest.HostDescription()._computer_name, test.computerName) << test.name;
        EXPECT_EQ(rest.HostDescription()._num_monitor, test.monitors) << test.name;
        EXPECT_EQ(rest.HostDescription()._pc_ram, test.ram) << test.name;
        EXPECT_EQ(rest.HostDescription()._host_guid, test.hostGuid) << test.name;
    }
    ordered_json missing = ConnectAnswer();
    missing.erase("cpu");
    Answer("POST", "/api/computers/controlconnecthost", QByteArray::fromStdString(missing.dump()));
    EXPECT_FALSE(Rest.ControlConnecthost({}));
    EXPECT_EQ(Rest.getErrID(), "INT_EXCEPT");
}

TEST_F(RestFunctionsTest, RelayServersDescrambleAndARepeatedIdFails) {
    Answer("GET", "/rest/api/iceservers",
           QByteArray::fromStdString(
               ordered_json{{"iceservers",
                             {{{"id", "1"}, {"url", "turn.example.test"}, {"port", "3478"},
                               {"cr_password", EncryptXorHex("s3cret").toStdString()}},
                              {{"id", "2"}, {"port", "x"}},
                              {{"id", "1"}, {"url", "again"}}}}}
                   .dump()));
    const QMap<QString, CT_IceServer> servers = Rest.GetCoturnURLs();
    EXPECT_EQ(Rest.getErrID(), "EXCEPT");
    ASSERT_EQ(servers.size(), 2);
    EXPECT_EQ(servers["1"].password, "s3cret");
    EXPECT_EQ(servers["1"].port, 3478);
    EXPECT_EQ(servers["1"].URL, "turn.example.test");
    EXPECT_EQ(servers["2"].port, 0);

    Service.clearOverrides();
    const QMap<QString, CT_IceServer> real = Rest.GetCoturnURLs();
    ASSERT_EQ(real.size(), 1);
    EXPECT_EQ(real.first().password, "zandrex") << "the service's own scrambling";
}

TEST_F(RestFunctionsTest, VersionRecordIsClearedWhenANumberIsNotOne) {
    Answer("POST", "/api/getversion",
           R"({"number":"5.0.0.1","priority":"2","link":"https://x.test/a","major":"5","minor":"0","release":"0","build":"1","is_beta":"1","date_of_release":"2026-05-01"})");
    EXPECT_TRUE(Rest.GetLastVersion());
    EXPECT_EQ(Rest.GetVersionInfo().Major, 5);
    EXPECT_TRUE(Rest.GetVersionInfo().IsBeta);
    EXPECT_EQ(Rest.GetLink(), "https://x.test/a");
    Answer("POST", "/api/getversion",
           R"({"number":"5.0.0.1","priority":"2","link":"l","major":"five","minor":"0","release":"0","build":"1","is_beta":"1"})");
    EXPECT_TRUE(Rest.GetLastVersion());
    EXPECT_EQ(Rest.GetVersionInfo().Major, 0);
    EXPECT_FALSE(Rest.GetVersionInfo().IsBeta) << "a missing date clears the record";
}

TEST_F(RestFunctionsTest, MarketingIntegersAreStrictAndEarlierElementsStay) {
    const auto message = [](const char* id) {
        return ordered_json{{"dt_end_utc", "2026-12-31 23:59:59"}, {"dt_start_utc", "2026-01-01 00:00:00"},
                            {"enabled", "true"}, {"event_code", "e"}, {"id", id}, {"scheduling", "s"},
                            {"url", "https://x.test/"}, {"version_remote_end", ""}, {"version_remote_start", ""},
                            {"message_type", 1}, {"priority", "2"}, {"receiver_type", 0}, {"occurrences", 3}};
    };
    ordered_json broken = message("second");
    broken.erase("priority");
    Answer("GET", "/rest/api/messages/marketing",
           QByteArray::fromStdString(ordered_json{{"marketing_notifications", {message("first"), broken}}}.dump()));
    EXPECT_FALSE(Rest.GetAllMarketingMessage("4.8.0.1", 0));
    EXPECT_EQ(Rest.getErrID(), "EXCEPT");
    ASSERT_TRUE(Rest.MarketingMessageList());
    ASSERT_EQ(Rest.MarketingMessageList()->size(), 1u);
    EXPECT_EQ(Rest.MarketingMessageList()->front().priority, 2);
    EXPECT_TRUE(Rest.MarketingMessageList()->front().enabled);
}

TEST_F(RestFunctionsTest, SameLanHostsSkipTheOwnIdentifier) {
    Answer("GET", "/rest/api/computers/pubip/1.2.3.4",
           QByteArray::fromStdString(
               ordered_json{{"hosts",
                             {{{"id_remote", kOwnId}, {"mac_address", "A"}, {"ipaddress_lan", "192.168.1.5"}},
                              {{"id_remote", "2"}, {"mac_address", "B"}, {"ipaddress_lan", "192.168.1.6"}},
                              {{"id_remote", "3"}, {"mac_address", "C"}, {"ipaddress_lan", "10.9.9.9"}}}}}
                   .dump()));
    EXPECT_TRUE(Rest.GetAllClientSameLan("1.2.3.4", "192.168.1.7"));
    ASSERT_TRUE(Rest.ClientsSameLanList());
    ASSERT_EQ(Rest.ClientsSameLanList()->size(), 1u);
    EXPECT_EQ(Rest.ClientsSameLanList()->front().id_remote, "2");
}

TEST_F(RestFunctionsTest, OnlineStatesAreNameValueLinesInTheAnswersOrder) {
    Answer("PUT", "/api/computers/isonline", R"({"222":1,"111":"0"})");
    EXPECT_EQ(Rest.HostInHistoryStatus("111|222"), QStringList({"222=1", "111=0"}));
}

TEST_F(RestFunctionsTest, TimeOutsProxiesAndCertificates) {
    Answer("POST", "/api/whois", R"({"computer_name":"x"})");
    Service.setOverride("POST", "/api/whois", {.body = "{}", .delay = std::chrono::milliseconds(1500)});
    Rest.setTransferTimeout(std::chrono::milliseconds(200));
    EXPECT_FALSE(Rest.Whois("1"));
    EXPECT_EQ(Rest.getErrID(), "EXCEPT");

    Service.clearOverrides();
    Service.onServiceThread([](LocalServiceCore& core) { core.state().switches.gzip = true; });
    EXPECT_TRUE(Rest.GetLastVersion()) << "a compressed answer is unpacked";
    EXPECT_TRUE(Header(LastRequest(), "Accept-Encoding").contains("gzip"));
    {
        ScopedEnvironment proxy("https_proxy", "http://127.0.0.1:1");
        ScopedEnvironment upper("HTTPS_PROXY", "http://127.0.0.1:1");
        TRestFunctions2_0 rest;
        rest.SetHostURL(Base());
        EXPECT_TRUE(rest.GetLastVersion()) << rest.getErrDescr().toStdString();
    }

    LocalService stranger;
    ASSERT_TRUE(stranger.start());
    TRestFunctions2_0 rest;
    rest.SetHostURL(QStringLiteral("https://127.0.0.1:%1").arg(stranger.port()));
    EXPECT_FALSE(rest.GetLastVersion());
    EXPECT_EQ(rest.getErrID(), "EXCEPT") << "a certificate outside the CA file";
}

TEST_F(RestFunctionsTest, ObjectsOnSeveralWorkerThreadsWaitEachOnItsOwnLoop) {
    Service.setOverride("POST", "/api/getversion",
                        {.body = R"({"number":"1","priority":"0","link":"","major":"1","minor":"2","release":"3","build":"4","is_beta":"0","date_of_release":"2026-01-01"})",
                         .delay = std::chrono::milliseconds(100)});
    const QString base = Base();
    std::atomic<int> succeeded{0};
    std::vector<std::thread> workers;
    for (int worker = 0; worker < 4; ++worker)
        workers.emplace_back([&] {
            TRestFunctions2_0 rest;
            rest.SetHostURL(base);
            for (int call = 0; call < 3; ++call)
                if (rest.GetLastVersion() && rest.GetVersionInfo().Build == 4)
                    ++succeeded;
        });
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(succeeded.load(), 12);
}

TEST_F(RestFunctionsTest, ForcedFailureLinesMaskEveryPassword) {
    ProgramLogCapture log;
    Answer("POST", "/api/computers/controlconnecthost", "{}", 500);
    EXPECT_FALSE(Rest.ControlConnecthost({.id_remote = "1", .password_remote = "Secret-Host-9", .target_host_id = "2"}));
    const QString text = log.text();
    EXPECT_TRUE(text.contains("[TRestFunctions2_0.ControlConnecthost]")) << text.toStdString();
    EXPECT_TRUE(text.contains(R"("password_remote":"***")")) << text.toStdString();
    EXPECT_FALSE(text.contains("Secret-Host-9")) << text.toStdString();
    EXPECT_EQ(MaskedBodyForLog(R"({"password":"a","operator_pwd":"b","password_target":"c","id":"d"})"),
              R"({"password":"***","operator_pwd":"***","password_target":"***","id":"d"})");
}

}  // namespace
