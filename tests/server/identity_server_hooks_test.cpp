#include "server/identity_server_hooks.h"

#include "foundation/string_encryption.h"
#include "tests/server/identity_fixture.h"
#include "tests/support/recording_server_hooks.h"

#include <thread>

namespace {

// The program's databases as the start-up sets them, with the identity's hooks installed in
// front of the ones a test records.
class IdentityServerHooksTest : public IdentityInstallation {
protected:
    void SetUp() override {
        IdentityInstallation::SetUp();
        GV_SystemDB = Machine.get();
        GV_UserDB = User.get();
        ServerHooks::install(&Hooks);
    }
    void TearDown() override {
        ServerHooks::install(nullptr);
        GV_SystemDB = nullptr;
        GV_UserDB = nullptr;
        IdentityInstallation::TearDown();
    }

    RecordingServerHooks Others;
    IdentityServerHooks Hooks{Others};
};

TEST_F(IdentityServerHooksTest, TheFoundationsPasswordCallsReachTheStores) {
    GF_SetHostPassword(QStringLiteral("through the hook"), true);
    EXPECT_EQ(DecryptWithMachineKey(Machine->GetConfigValueS(QStringLiteral("HP"))), QStringLiteral("through the hook"));
    EXPECT_EQ(GF_GetHostPassword(false), QStringLiteral("through the hook"));
    EXPECT_EQ(GF_GetHostPassword(true), Machine->GetConfigValueS(QStringLiteral("HP")));
    EXPECT_TRUE(Others.Journal.calls().isEmpty()) << "the password calls are the identity's own";
}

TEST_F(IdentityServerHooksTest, AWorkerThreadReadsThroughItsOwnConnection) {
    GF_SetHostPassword(QStringLiteral("from main"), true);
    QString seen;
    std::thread worker([&] { seen = GF_GetHostPassword(false); });
    worker.join();
    EXPECT_EQ(seen, QStringLiteral("from main"));
}

TEST_F(IdentityServerHooksTest, TheOtherOperationsGoToTheOtherHooks) {
    EXPECT_EQ(ServerHooks::current().GetServerAddressFromTableCode(QStringLiteral("API")), QStringLiteral("server-for-api"));
    EXPECT_NE(ServerHooks::current().CreateRestThread(CT_TThreadOperation{}), nullptr);
    EXPECT_EQ(Others.Journal.calls(),
              QStringList({"GetServerAddressFromTableCode(API)", "CreateRestThread(0)", "Destroy"}));
}

}  // namespace
