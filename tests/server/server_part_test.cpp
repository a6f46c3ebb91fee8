#include "server/server_part.h"

#include "foundation/string_encryption.h"
#include "server/network_functions.h"
#include "server/rest_thread.h"
#include "tests/server/identity_fixture.h"

namespace {

// The program's databases as the start-up sets them, and the server part installed as the
// start-up installs it.
class ServerPartTest : public IdentityInstallation {
protected:
    void SetUp() override {
        IdentityInstallation::SetUp();
        GV_SystemDB = Machine.get();
        GV_UserDB = User.get();
        Part = std::make_unique<ServerPart>();
        Part->install();
    }
    void TearDown() override {
        Part.reset();
        GV_SystemDB = nullptr;
        GV_UserDB = nullptr;
        IdentityInstallation::TearDown();
    }

    std::unique_ptr<ServerPart> Part;
};

TEST_F(ServerPartTest, TheFoundationsCallsReachTheServer) {
    GF_SetHostPassword(QStringLiteral("asked at installation"), true);
    EXPECT_EQ(DecryptWithMachineKey(Machine->GetConfigValueS(QStringLiteral("HP"))), QStringLiteral("asked at installation"));
    EXPECT_EQ(GF_GetHostPassword(false), QStringLiteral("asked at installation"));
    EXPECT_EQ(ServerHooks::current().GetServerAddressFromTableCode(QStringLiteral("API")),
              NF_GetServerAddressFromTableCode(QStringLiteral("API")));
    const std::unique_ptr<IRestThread> worker = ServerHooks::current().CreateRestThread(oGetZandrexLastVersion);
    const auto* rest = dynamic_cast<const TRestThread*>(worker.get());
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest->Operation(), oGetZandrexLastVersion);
}

TEST_F(ServerPartTest, ItsEndPutsTheNeutralAnswersBack) {
    Part.reset();
    GF_SetHostPassword(QStringLiteral("nowhere"), true);
    EXPECT_TRUE(Machine->GetConfigValueS(QStringLiteral("HP")).isEmpty());
    EXPECT_EQ(ServerHooks::current().CreateRestThread(oGetZandrexLastVersion), nullptr);
}

}  // namespace
