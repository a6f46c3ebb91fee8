// The main window's two web calls of a viewer's session end, against the local service: the end
// reported with this program's identity, the target, the session and the effective time; the
// note stored with the operator's token, and false when the service refuses it or there is no
// token to give.

#include "foundation/date_time_utils.h"
#include "foundation/db_user.h"
#include "foundation/string_encryption.h"
#include "foundation/global_vars.h"
#include "platform/clock.h"
#include "server/rest_functions.h"
#include "tests/server/local_web_api_fixture.h"
#include "tests/support/fake_machine_identity.h"
#include "tests/support/program_log_capture.h"
#include "tools/localservice/local_service_core.h"
#include "viewerlink/session_end_web_calls.h"

#include <nlohmann/json.hpp>

namespace {

const ServiceAccount kOperator{.username = "ada@example.test", .password = "pw-ada", .roles = "ROLE_Admin",
                               .idUser = "11", .idMasterAccount = "7"};

class SessionEndWebCallsTest : public LocalWebApiTest {
protected:
    void SetUp() override {
        LocalWebApiTest::SetUp();
        Service.onServiceThread([](LocalServiceCore& core) { core.state().accounts.add(kOperator); });
        GV_GuidRemote = QStringLiteral("{own-guid}");
        GV_TokenRestApiInfo = CT_TTokenRestApiInfo{};
        GV_OperatorInfo = CT_TOperatorInfo{};
    }
    void TearDown() override {
        GV_GuidRemote = QString();
        GV_TokenRestApiInfo = CT_TTokenRestApiInfo{};
        GV_UserFolder = QString();
        LocalWebApiTest::TearDown();
    }

    QString OpenSession(const QString& target) {
        return Service.onServiceThread([&](LocalServiceCore& core) { return core.state().records.openSession(GV_IDRemote, target); });
    }
    bool SessionOpen(const QString& id) {
        return Service.onServiceThread([&](LocalServiceCore& core) {
            const ConnectionSession* session = core.state().records.session(id);
            return session && session->open;
        });
    }
    std::vector<ConnectionNote> Notes() {
        return Service.onServiceThread([](LocalServiceCore& core) { return core.state().records.notes(); });
    }
    // The operator signed in as the window keeps it: the account stored in the user database and
    // its live token program-wide.
    void SignInTheOperator() {
        ASSERT_TRUE(UserFolder.isValid());
        GV_UserFolder = UserFolder.path();
        TDBUser database(UserFolder.path());
        ASSERT_EQ(database.ConnectDB(), QString());
        ASSERT_TRUE(database.SetConfigValue(QStringLiteral("CurrentMA"),
                                            kOperator.username + "|" + EncryptWithMachineKey(kOperator.password), 0));
        TRestFunctions2_0 login;
        login.SetHostURL(AccountBase());
        ASSERT_TRUE(login.TestLogin(kOperator.username, kOperator.password));
        GV_TokenRestApiInfo = CT_TTokenRestApiInfo{login.AccessTokenRestApi(), 3600, QDateTimeToDateTime(Clock::currentDateTime())};
    }

    FakeMachineIdentity Machine;
    QTemporaryDir UserFolder;
};

}  // namespace

TEST_F(SessionEndWebCallsTest, TheEndOfASessionIsReportedWithTheOwnIdentityAndClosesIt) {
    const QString session = OpenSession(QStringLiteral("444555666"));
    ASSERT_TRUE(SessionOpen(session));
    SendDisconnectHostToServerCall(QStringLiteral("444555666"), session, QStringLiteral("120"));
    EXPECT_FALSE(SessionOpen(session));
    const JournalEntry request = LastRequest();
    EXPECT_EQ(request.path, "/api/controldisconnecthost");
    const nlohmann::json body = nlohmann::json::parse(request.text.toStdString());
    EXPECT_EQ(body["id_remote"], "111222333");
    EXPECT_EQ(body["guid_remote"], "{own-guid}");
    EXPECT_EQ(body["target_host_id"], "444555666");
    EXPECT_EQ(body["effective_time"], "120");
    EXPECT_EQ(body["session_id"], session.toStdString());

    // A session the service does not know, and a service that is gone: the call returns all the same.
    SendDisconnectHostToServerCall(QStringLiteral("444555666"), QStringLiteral("no-such-session"), QStringLiteral("0"));
    Service.stop();
    SendDisconnectHostToServerCall(QStringLiteral("444555666"), session, QStringLiteral("0"));
}

TEST_F(SessionEndWebCallsTest, ANoteIsStoredWithTheOperatorsTokenAndRefusalsAnswerFalse) {
    const QString session = OpenSession(QStringLiteral("444555666"));
    ProgramLogCapture log;
    EXPECT_FALSE(AddNoteToSessionCall(session, QStringLiteral("no token, no account")));
    EXPECT_TRUE(Notes().empty());

    SignInTheOperator();
    EXPECT_TRUE(AddNoteToSessionCall(session, QStringLiteral("fixed the printer \u00e8")));
    const std::vector<ConnectionNote> notes = Notes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].session, session);
    EXPECT_EQ(notes[0].note, QStringLiteral("fixed the printer \u00e8"));
    EXPECT_EQ(notes[0].account, kOperator.username);

    EXPECT_FALSE(AddNoteToSessionCall(QStringLiteral("no-such-session"), QStringLiteral("lost")));
    EXPECT_EQ(Notes().size(), 1u);
    EXPECT_TRUE(log.text().contains(QStringLiteral("[TPrimaryForm.addNoteToSession] ERRORE AGGIUNTA NOTA: ")))
        << log.text().toStdString();
}
