// The desktop viewer the controller keeps warm while its user types a host's ID, as that user
// meets it: started for no host once the first digits are in and showing nothing, it is the
// viewer that shows the host's screen after CONNECT; one that died before CONNECT is replaced and
// the host's screen still shows; and none outlives the program.

#include "tests/endtoend/local_service_suite.h"
#include "tests/endtoend/two_installations.h"

#include <QFile>
#include <QStringList>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The folder the program writes its desktop viewer into.
const QString kViewerFolder = QStringLiteral("ZandrexRemoteControlViewer");

// The arguments of a running process, empty when it is gone (a zombie has none either).
QStringList Arguments(uint32_t pid) {
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList arguments;
    for (const QByteArray& argument : file.readAll().split('\0'))
        arguments << QString::fromLocal8Bit(argument);
    return arguments;
}

class WarmViewer : public LocalServiceSuite {
protected:
    void SetUp() override {
        ASSERT_TRUE(Service().started());
        Pair = std::make_unique<TwoInstallations>(qEnvironmentVariable("ZR_BUILD_BIN"), Service());
        ASSERT_EQ(Pair->start(), "");
        ASSERT_TRUE(Pair->paintHostScreen());
    }
    void TearDown() override {
        if (HasFailure() && Pair)
            Pair->reportFailure(QStringLiteral("endtoend_warm_viewer"));
        Pair.reset();
    }

    std::vector<uint32_t> Viewers() const { return Pair->controller().companionProcesses(kViewerFolder); }

    // The first digits of the host's ID typed: the one viewer then running, started for no host
    // (0 when there is none, or more than one).
    uint32_t TypeTheFirstDigits() {
        if (!Pair->focusController() || !Pair->typeHostId(Pair->hostId().left(3)))
            return 0;
        std::vector<uint32_t> viewers;
        if (!TwoInstallations::waitUntil([&] { return !(viewers = Viewers()).empty(); }, 30s) || viewers.size() != 1)
            return 0;
        return Arguments(viewers.front()).contains(QStringLiteral("-idhost=")) ? viewers.front() : 0;
    }

    bool TypeTheRestAndConnect() {
        return Pair->controller().type(Pair->hostId().mid(3)) && Pair->typePassword(Pair->hostPassword()) &&
               Pair->pressConnect();
    }

    std::unique_ptr<TwoInstallations> Pair;
};

// Whether it was taken or died first, the host's screen shows in a viewer window: the warm one's,
// or that of the viewer started in its place.
class WarmViewerAtConnect : public WarmViewer, public ::testing::WithParamInterface<bool> {};

TEST_P(WarmViewerAtConnect, TheHostsScreenShowsInTheWarmViewerOrInOneStartedWhenItDied) {
    const bool killed = GetParam();
    const uint32_t warm = TypeTheFirstDigits();
    ASSERT_GT(warm, 0u);
    // Its start is over, and it still shows nothing.
    std::this_thread::sleep_for(2s);
    EXPECT_FALSE(Pair->controller().companionWindow().has_value());
    if (killed) {
        ::kill(pid_t(warm), SIGKILL);
        ASSERT_TRUE(TwoInstallations::waitUntil([&] { return Viewers().empty(); }, 10s));
    }
    ASSERT_TRUE(TypeTheRestAndConnect());
    ASSERT_TRUE(TwoInstallations::waitUntil([&] { return Pair->controllerShowsHostColour(); }, 60s));
    const std::optional<Installation::ShownWindow> viewer = Pair->controller().companionWindow();
    ASSERT_TRUE(viewer.has_value());
    EXPECT_EQ(viewer->processId == warm, !killed);
    EXPECT_EQ(Viewers().size(), 1u);
}

std::string CaseName(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "KilledBeforeConnect" : "TakenAtConnect";
}

INSTANTIATE_TEST_SUITE_P(Cases, WarmViewerAtConnect, ::testing::Bool(), CaseName);

TEST_F(WarmViewer, TheProgramsEndLeavesNoViewerBehind) {
    const uint32_t warm = TypeTheFirstDigits();
    ASSERT_GT(warm, 0u);
    ASSERT_TRUE(Pair->controller().terminateProgram());
    // Looked for by its id: once the program is gone it would be nobody's child.
    EXPECT_TRUE(TwoInstallations::waitUntil([&] { return Arguments(warm).isEmpty(); }, 10s));
}

}  // namespace
