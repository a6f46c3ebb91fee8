#include "tests/endtoend/two_installations.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// One service for every case of the program: each case lays out two fresh installations.
class ConnectThroughService : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Service = new LocalServiceProgram(qEnvironmentVariable("ZR_BUILD_BIN")); }
    static void TearDownTestSuite() {
        delete Service;
        Service = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(Service->started());
        Pair = std::make_unique<TwoInstallations>(qEnvironmentVariable("ZR_BUILD_BIN"), *Service);
        const std::string problem = Pair->start();
        ASSERT_EQ(problem, "");
        ASSERT_TRUE(Pair->paintHostScreen());
    }
    void TearDown() override {
        if (HasFailure() && Pair) {
            // Beside the test's other output, named by this run.
            Pair->controller().screen().save(QStringLiteral("endtoend_controller_%1.png").arg(::getpid()));
            std::printf("controller log:\n%s\n", qPrintable(Pair->controller().programLog().right(6000)));
            std::printf("host log:\n%s\n", qPrintable(Pair->host().programLog().right(6000)));
        }
        Pair.reset();
    }

    static LocalServiceProgram* Service;
    std::unique_ptr<TwoInstallations> Pair;
};

LocalServiceProgram* ConnectThroughService::Service = nullptr;

TEST_F(ConnectThroughService, TheControllerSeesTheHostsScreen) {
    ASSERT_TRUE(Pair->connectFromController(Pair->hostId(), Pair->hostPassword()));
    EXPECT_TRUE(TwoInstallations::waitUntil([&] { return Pair->controllerShowsHostColour(); }, 60s));
}

}  // namespace
