// The web-API worker against the local service: the operator token reused until five seconds
// before its end and renewed with the account's login after, the accounts it logs in with, the
// base address each operation takes, the operations that send nothing, and the account, host
// and address-book second-factor operations carried from one worker to the next.

#include "local_web_api_fixture.h"

#include "foundation/date_time_utils.h"
#include "foundation/db_user.h"
#include "foundation/string_encryption.h"
#include "server/model_functions.h"
#include "server/rest_thread.h"
#include "tests/support/fake_machine_identity.h"
#include "tests/support/manual_clock.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/signalling_client/scripted_signalling_client.h"
#include "tools/localservice/host_second_factor_routes.h"
#include "tools/localservice/local_service_core.h"
#include "tools/localservice/totp.h"

#include <QUrlQuery>
#include <functional>

namespace {

const QString kSecret = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");
const ServiceAccount kAdmin{.username = "ada@example.test", .password = "pw-ada", .roles = "ROLE_Admin",
                            .idUser = "11", .idMasterAccount = "7", .maUsername = "master", .firstname = "Ada",
                            .lastname = "Lovelace"};
const ServiceAccount kUser{.username = "carl@example.test", .password = "pw-carl", .roles = "user", .idUser = "13"};
const ServiceAccount kTwoFactor{.username = "bob@example.test", .password = "pw-bob", .roles = "user",
                                .idUser = "12", .totpSecret = kSecret};

class RestThreadTest : public LocalWebApiTest {
protected:
    void SetUp() override {
        LocalWebApiTest::SetUp();
        Service.onServiceThread([](LocalServiceCore& core) {
            for (const ServiceAccount& account : {kAdmin, kUser, kTwoFactor})
                core.state().accounts.add(account);
        });
        GV_OperatorInfo = CT_TOperatorInfo{};
        GV_UserFolder = QString();
    }
    void TearDown() override {
        GV_OperatorInfo = CT_TOperatorInfo{};
        GV_UserFolder = QString();
        LocalWebApiTest::TearDown();
    }

    // Starts the worker and waits for it as the window does.
    static void Run(TRestThread& worker) {
        worker.Start();
        worker.WaitWithoutBlockingApp();
        ASSERT_TRUE(worker.Is_terminated());
    }

    // The operator account as a worker is handed it: the password encrypted with the machine key.
    static void SignIn(TRestThread& worker, const ServiceAccount& account) {
        worker.set_usernameM(account.username);
        worker.set_passwordM(EncryptWithMachineKey(account.password));
    }

    // A live token of `account` that started `age` ago.
    CT_TTokenRestApiInfo TokenStarted(const ServiceAccount& account, std::chrono::seconds age) {
        TRestFunctions2_0 login;
        login.SetHostURL(AccountBase());
        EXPECT_TRUE(login.TestLogin(account.username, account.password));
        return {login.AccessTokenRestApi(), 3600,
                QDateTimeToDateTime(Clock::currentDateTime().addSecs(-age.count()))};
    }

    int LoginsSince(uint64_t sequence) {
        int logins = 0;
        for (const JournalEntry& request : Requests(sequence))
            logins += request.path == QLatin1String("/rest/api/oauth/clogin");
        return logins;
    }

    FakeMachineIdentity Machine;
    ManualClock TestClock{QDateTime::currentDateTime()};
};

TEST_F(RestThreadTest, TokenIsReusedUntilFiveSecondsBeforeItsEndAndRenewedFromThere) {
    const struct {
        const char* name;
        std::chrono::seconds age;
        bool emptyToken;
        int logins;
    } cases[] = {
        {"young", std::chrono::seconds(10), false, 0},
        {"one second before the margin", std::chrono::seconds(3594), false, 0},
        {"at the margin", std::chrono::seconds(3595), false, 1},
        {"run out", std::chrono::seconds(7200), false, 1},
        {"no token", std::chrono::seconds(0), true, 1},
    };
    for (const auto& test : cases) {
        CT_TTokenRestApiInfo token = TokenStarted(kAdmin, test.age);
        if (test.emptyToken)
            token.sToken.clear();
        const uint64_t before = Service.journal().lastSequence();
        TRestThread worker(oGetGroups2);
        SignIn(worker, kAdmin);
        worker.SetTokenRestApiInfo(token);
        Run(worker);
        EXPECT_TRUE(worker.get_result()) << test.name;
        EXPECT_EQ(LoginsSince(before), test.logins) << test.name;
        const JournalEntry request = LastRequest();
        EXPECT_EQ(request.path, "/rest/api/groupslite") << test.name;
        const CT_TTokenRestApiInfo after = worker.GetTokenRestApiInfo();
        EXPECT_EQ(Header(request, "Authorization"), "Bearer " + after.sToken.toLatin1()) << test.name;
        if (test.logins == 0) {
            EXPECT_EQ(after.sToken, token.sToken) << test.name;
            continue;
        }
        EXPECT_NE(after.sToken, token.sToken) << test.name;
        EXPECT_EQ(after.iToken_expires, 86400) << test.name;
        EXPECT_EQ(DateTimeToQDateTime(after.dToken_start), Clock::currentDateTime()) << test.name;
        const CT_TOperatorInfo signedIn = worker.get_OperatorInfo();
        EXPECT_EQ(signedIn.sToken, after.sToken) << test.name;
        EXPECT_EQ(signedIn.sOperatorID, "11") << test.name;
        EXPECT_EQ(signedIn.sIdMasterAccout, "7") << test.name;
        EXPECT_EQ(signedIn.firstname, "Ada") << test.name;
    }
}

TEST_F(RestThreadTest, AccountComesFromTheWorkerTheTemporaryAccountOrTheStoredOne) {
    QTemporaryDir userFolder;
    {
        TDBUser database(userFolder.path());
        ASSERT_TRUE(database.ConnectDB().isEmpty());
        ASSERT_TRUE(database.SetConfigValue("CurrentMA", kUser.username + "|" + EncryptWithMachineKey(kUser.password), 0));
    }
    const QString twoFactorJoined = kTwoFactor.username + "|" + EncryptWithMachineKey(kTwoFactor.password);
    const struct {
        const char* name;
        std::function<void(TRestThread&)> prepare;
        bool stored;  // CurrentMA in the user database
        bool result;
        QString errId, operatorId;
        int logins;
    } cases[] = {
        {"the worker's account", [](TRestThread& w) { SignIn(w, kAdmin); }, true, true, "", "11", 1},
        {"the temporary account", [&](TRestThread& w) { w.setTempCurrentMA(twoFactorJoined); }, true, false,
         "Require2FA", "", 1},
        {"the stored account", [](TRestThread&) {}, true, true, "", "13", 1},
        {"a name without password", [](TRestThread& w) { w.set_usernameM(kAdmin.username); }, true, true, "", "13", 1},
        {"no account at all", [](TRestThread&) {}, false, false, "ACMNOTSET", "", 0},
        {"a password that does not decrypt",
         [](TRestThread& w) {
             w.set_usernameM(kAdmin.username);
             w.set_passwordM("bm90IGVuY3J5cHRlZA==");
         },
         false, false, "", "", 1},
    };
    for (const auto& test : cases) {
        GV_UserFolder = test.stored ? userFolder.path() : QString();
        const uint64_t before = Service.journal().lastSequence();
        TRestThread worker(oControllUserRights);
        test.prepare(worker);
        Run(worker);
        EXPECT_EQ(worker.get_result(), test.result) << test.name;
        EXPECT_EQ(worker.getErrID(), test.errId) << test.name;
        EXPECT_EQ(worker.get_OperatorInfo().sOperatorID, test.operatorId) << test.name;
        EXPECT_EQ(LoginsSince(before), test.logins) << test.name;
        // The refused login's text is what the window reads to ask for the second factor.
        if (test.errId == QLatin1String("Require2FA")) {
            EXPECT_EQ(worker.get_msg_err(), "Require2FA");
        }
    }
}

TEST_F(RestThreadTest, RightsCheckFindsTheAdministratorInTheRole) {
    for (const auto& [account, admin] : {std::pair{kAdmin, true}, std::pair{kUser, false}}) {
        TRestThread worker(oControllUserRights);
        SignIn(worker, account);
        Run(worker);
        EXPECT_TRUE(worker.get_result());
        EXPECT_EQ(worker.get_OperatorInfo().bOperatorIsAdmin, admin) << account.roles.toStdString();
    }
}

TEST_F(RestThreadTest, OperationsThatBelongElsewhereEndAtOnceWithoutARequest) {
    GV_OperatorInfo = CT_TOperatorInfo{};
    for (const CT_TThreadOperation operation :
         {oDownloadUpdate, oUnzipUpdater, oGetGroupsDesktopView, oGetGroupsComputersList, oGetUserOPT_Code,
          oGetHostInHistoryStatus}) {
        const uint64_t before = Service.journal().lastSequence();
        TRestThread worker(operation);
        SignIn(worker, kAdmin);
        worker.SetListHostConnected("123456789");
        Run(worker);
        EXPECT_FALSE(worker.get_result()) << int(operation);
        EXPECT_TRUE(Requests(before).empty()) << int(operation);
    }

    CT_TOperatorInfo signedIn;
    signedIn.sOperatorRole = "admin";
    signedIn.sToken = "op-token";
    GV_OperatorInfo = signedIn;
    Answer("PUT", "/rest/api/computers/isonline", R"({"123456789":"1"})");
    TRestThread history(oGetHostInHistoryStatus);
    history.SetListHostConnected("123456789");
    Run(history);
    EXPECT_TRUE(history.get_result());
    EXPECT_EQ(history.GetListHostConnected(), QStringList{"123456789=1"});
    EXPECT_EQ(Header(LastRequest(), "Authorization"), "Bearer op-token");
    EXPECT_EQ(LastRequest().query, "id_list=123456789");
}

TEST_F(RestThreadTest, WithoutAnApiBaseCheckedOperationsSendNothingAndUncheckedOnesStillTry) {
    GV_RestApiURL = QString();
    ProgramLogCapture log;
    for (const CT_TThreadOperation operation :
         {oGetID, oControlconnecthost, oWhereIsHost, oGetCoturn, oGetZandrexLastVersion, oWhois,
          oControlDisconnectHost, oUpdateHost, oSetStats, oEndStat}) {
        TRestThread worker(operation);
        Run(worker);
        EXPECT_FALSE(worker.get_result()) << int(operation);
        EXPECT_EQ(worker.getErrID(), "") << int(operation) << " fails before any request";
    }
    EXPECT_FALSE(log.text().contains("[TRestFunctions2_0.")) << log.text().toStdString();

    // Nothing can reach an address without a host; each of these tries and reports the failure.
    const std::pair<CT_TThreadOperation, const char*> unchecked[] = {
        {oIsClientAccountExist, "isClientAccountExist"}, {oRequestEnableMFA, "RequestEnableMFA"},
        {oEnableMFA, "sendEnableMFA"},                   {oDisableMFA, "sendDisableMFA"},
        {oOtpTokenMFA, "RequestOtpTokenMFA"},            {oGetCoturnURLs, "GetCoturnURLs"},
        {oOtpTokenMFALogin, "RequestOtpTokenMFALogin"},  {oGetMarketingMessageList, "GetAllMarketingMessage"},
    };
    for (const auto& [operation, request] : unchecked) {
        TRestThread worker(operation);
        Run(worker);
        EXPECT_FALSE(worker.get_result()) << request;
        EXPECT_TRUE(log.text().contains(QStringLiteral("[TRestFunctions2_0.%1] EX").arg(request))) << request;
    }

    // A gateway address stands in for the API base.
    TRestThread gateway(oGetZandrexLastVersion);
    gateway.set_rest_gateway_ip(Base());
    Run(gateway);
    EXPECT_TRUE(gateway.get_result());
    EXPECT_EQ(LastRequest().path, "/api/getversion");
}

TEST_F(RestThreadTest, WhereIsHostReportsTheServersCodeAlsoWithASuccess) {
    Answer("POST", "/api/computers/whereisthehost",
           R"({"err":"MFA_REQUIRED","id":"{g}","id_remote":"123456789","device":"PC","is_onbook":"1","version_remote":"4.8.0.1","warning":"w"})");
    TRestThread worker(oWhereIsHost);
    worker.SetIdTargetRemote("123456789");
    worker.SetPwdTargetRemote("pw");
    Run(worker);
    EXPECT_TRUE(worker.get_result());
    EXPECT_EQ(worker.getErrID(), "MFA_REQUIRED");
    EXPECT_EQ(worker.RemotePcGuId(), "{g}");
    EXPECT_EQ(worker.GetHostDevice(), "PC");
    EXPECT_EQ(worker.getWarning(), "w");
}

TEST_F(RestThreadTest, AccountSecondFactorFromOneWorkerToTheNext) {
    TRestThread first(oTestLogin);
    SignIn(first, kTwoFactor);
    Run(first);
    EXPECT_FALSE(first.get_result());
    EXPECT_EQ(first.getErrID(), "Require2FA");
    EXPECT_EQ(first.GetstatusCode(), 200);
    ASSERT_FALSE(first.CookieValueRT().isEmpty());

    TRestThread second(oOtpTokenMFALogin);
    second.CookieNameRT(first.CookieNameRT());
    second.CookieValueRT(first.CookieValueRT());
    second.Otp(CurrentTotpCode(kSecret));
    Run(second);
    ASSERT_TRUE(second.get_result()) << second.get_msg_err().toStdString();
    CT_TTokenRestApiInfo token = second.GetTokenRestApiInfo();
    EXPECT_FALSE(token.sToken.isEmpty());
    EXPECT_EQ(token.iToken_expires, 86400);

    // The caller starts the token's clock; the book then opens without another login.
    token.dToken_start = NowDateTime();
    const uint64_t before = Service.journal().lastSequence();
    TRestThread book(oGetGroups);
    SignIn(book, kTwoFactor);
    book.SetTokenRestApiInfo(token);
    Run(book);
    EXPECT_TRUE(book.get_result());
    EXPECT_TRUE(book.get_Groups2_0().has_value());
    EXPECT_EQ(LoginsSince(before), 0);

    TRestThread wrong(oOtpTokenMFALogin);
    wrong.CookieNameRT(first.CookieNameRT());
    wrong.CookieValueRT(first.CookieValueRT());
    wrong.Otp(QStringLiteral("abcdef"));
    Run(wrong);
    EXPECT_FALSE(wrong.get_result());
    EXPECT_TRUE(wrong.GetTokenRestApiInfo().sToken.isEmpty());

    TRestThread plain(oTestLogin);
    SignIn(plain, kAdmin);
    Run(plain);
    EXPECT_TRUE(plain.get_result());
    EXPECT_EQ(DateTimeToQDateTime(plain.GetTokenRestApiInfo().dToken_start), Clock::currentDateTime());
    EXPECT_EQ(plain.get_OperatorInfo().sOperatorRole, "ROLE_Admin");
}

TEST_F(RestThreadTest, HostSecondFactorEnrolledConfirmedUsedAndSwitchedOff) {
    ScriptedSignallingClient host({.url = Service.signallingUrl(), .caFilePath = Service.caFilePath()});
    ASSERT_TRUE(host.open());
    const LoginAnswer login = host.login({});
    ASSERT_EQ(login.result, "authorized");
    const QString deviceGuid = QStringLiteral("{00000000-0000-4000-8000-000000000001}");

    TRestThread enrol(oRequestEnableMFA);
    enrol.SetDeviceGuid(deviceGuid);
    enrol.SetIdRemote(login.idRemote);
    Run(enrol);
    ASSERT_TRUE(enrol.get_result()) << enrol.get_msg_err().toStdString();
    EXPECT_EQ(enrol.CookieNameRT(), kEnrolmentCookie);
    const QString secret = QUrlQuery(QUrl(enrol.ConnstrbarcodeMFA())).queryItemValue("secret");
    ASSERT_FALSE(secret.isEmpty()) << enrol.ConnstrbarcodeMFA().toStdString();

    const auto confirm = [&](const QString& code) {
        TRestThread worker(oEnableMFA);
        worker.CookieNameRT(enrol.CookieNameRT());
        worker.CookieValueRT(enrol.CookieValueRT());
        worker.AuthcodeMFA(code);
        Run(worker);
        return worker.get_result();
    };
    EXPECT_FALSE(confirm(QStringLiteral("abcdef")));
    EXPECT_TRUE(confirm(CurrentTotpCode(secret)));

    TRestThread check(oOtpTokenMFA);
    check.SetDeviceGuid(login.guidRemote);
    check.SetIdRemote(login.idRemote);
    check.Otp(CurrentTotpCode(secret));
    Run(check);
    EXPECT_TRUE(check.get_result());
    EXPECT_FALSE(check.OtpToken().isEmpty());

    TRestThread off(oDisableMFA);
    off.SetDeviceGuid(deviceGuid);
    off.SetIdRemote(login.idRemote);
    off.Crc(TwoFactorDisableCheck(deviceGuid, login.idRemote));
    Run(off);
    EXPECT_TRUE(off.get_result());
}

TEST_F(RestThreadTest, AddressBookOperationsFillTheirListsOrFail) {
    Answer("GET", "/rest/api/computers/group/9", R"({"computers":[{"id_remote":"1","is_protected":"1"}]})");
    TRestThread computers(oGetComputersInGroup);
    SignIn(computers, kAdmin);
    computers.SetIdGroup("9");
    Run(computers);
    EXPECT_TRUE(computers.get_result());
    ASSERT_TRUE(computers.get_Computers2_0().has_value());
    EXPECT_EQ(computers.get_Computers2_0()->front().is_protected, 1);
    EXPECT_EQ(computers.GetstatusCode(), 200);

    Answer("GET", "/rest/api/computers", R"({"computers":[],"groups":"none"})");
    TRestThread search(oGetFilteredComputers);
    SignIn(search, kAdmin);
    search.SetFilter("x");
    Run(search);
    EXPECT_FALSE(search.get_result());
    EXPECT_FALSE(search.get_Computers2_0().has_value());
    EXPECT_FALSE(search.get_Groups2_0().has_value());

    Answer("GET", "/rest/api/groups/", R"({"groups":[{"id_group":"5","name_group":"G"}]})");
    TRestThread details(oGetGroupsDetail);
    SignIn(details, kAdmin);
    Run(details);
    EXPECT_TRUE(details.get_result());
    ASSERT_TRUE(details.get_Groups().has_value());
    EXPECT_EQ(details.get_Groups()->front()._name, "G");
    EXPECT_EQ(Header(LastRequest(), "Authorization"), "Bearer " + details.get_OperatorInfo().sToken.toLatin1());

    ProgramLogCapture log;
    TRestThread refused(oGetGroups);
    SignIn(refused, kTwoFactor);
    Run(refused);
    EXPECT_FALSE(refused.get_result());
    EXPECT_EQ(refused.get_msg_err(), "Require2FA");
    EXPECT_FALSE(refused.CookieValueRT().isEmpty());
    EXPECT_TRUE(log.text().contains("[[TRestThread.getOnlyGroups] ControlSessionToken FAILS"));
}

TEST_F(RestThreadTest, WorkersRunSideBySideAndEachStartsOnce) {
    std::vector<std::unique_ptr<TRestThread>> workers;
    for (int i = 0; i < 4; ++i) {
        workers.push_back(std::make_unique<TRestThread>(oGetZandrexLastVersion));
        workers.back()->Start();
    }
    for (const auto& worker : workers) {
        worker->WaitWithoutBlockingApp();
        EXPECT_TRUE(worker->get_result());
        EXPECT_FALSE(worker->GetVersionNumber().isEmpty());
    }

    const uint64_t before = Service.journal().lastSequence();
    TRestThread once(oGetZandrexLastVersion);
    once.Start();
    once.Start();
    once.WaitWithoutBlockingApp();
    EXPECT_EQ(Requests(before).size(), 1u);

    TRestThread neverStarted(oGetZandrexLastVersion);
    neverStarted.WaitWithoutBlockingApp();
    EXPECT_FALSE(neverStarted.Is_terminated());

    // The foundation's view of a worker.
    std::unique_ptr<IRestThread> viewed = std::make_unique<TRestThread>(oGetZandrexLastVersion);
    viewed->Start();
    while (!viewed->bTerminated())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(viewed->_version_number().isEmpty());
}

TEST(ModelFunctionsTest, CopyOfTheOperatorKeepsTheSessionAndLeavesTheNames) {
    CT_TOperatorInfo source;
    source.sOperatorRole = "admin";
    source.sOperatorID = "11";
    source.sToken = "t";
    source.iToken_expires = 3600;
    source.sIdMasterAccout = "7";
    source.bOperatorIsAdmin = true;
    source.dToken_start = 46000.5;
    source.ma_username = "m";
    source.firstname = "f";
    source.lastname = "l";
    source.username = "u";
    const CT_TOperatorInfo copy = MF_CopyOperatorInfo(source);
    EXPECT_EQ(copy.sOperatorRole, "admin");
    EXPECT_EQ(copy.sOperatorID, "11");
    EXPECT_EQ(copy.sToken, "t");
    EXPECT_EQ(copy.iToken_expires, 3600);
    EXPECT_EQ(copy.sIdMasterAccout, "7");
    EXPECT_TRUE(copy.bOperatorIsAdmin);
    EXPECT_EQ(copy.dToken_start, 46000.5);
    EXPECT_TRUE(copy.ma_username.isEmpty() && copy.firstname.isEmpty() && copy.lastname.isEmpty() &&
                copy.username.isEmpty());
}

}  // namespace
