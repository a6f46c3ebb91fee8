// Three machines on one host: the server deployed in a network namespace of its own with its
// real command line, computers A and B each in another with its own display and data root, their
// programs configured by the client configuration the server wrote. A's user connects to B by ID
// and password, sees B's screen and clicks on it.

#include "tests/endtoend/two_installations.h"
#include "tests/support/network_namespaces.h"
#include "tests/support/x_input_probe.h"

#include <QJsonDocument>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Machine = NetworkNamespaces::Machine;

class ThreeMachines : public ::testing::Test {
protected:
    // The machines of `layout`, the server on one, B (the host) and A (the controller) logged in.
    void Start(NetworkNamespaces::Layout layout) {
        if (const std::optional<std::string> why = NetworkNamespaces::unavailable())
            GTEST_SKIP() << "cannot make network namespaces here: " << *why;
        const QString bin = qEnvironmentVariable("ZR_BUILD_BIN");
        Machines = std::make_unique<NetworkNamespaces>(layout);
        ASSERT_EQ(Machines->problem(), "");
        Server = std::make_unique<LocalServiceProgram>(
            bin, DeployedServer{Machines->runIn(Machine::Server), Machines->address(Machine::Server)});
        ASSERT_TRUE(Server->started());
        Pair = std::make_unique<TwoInstallations>(bin, *Server, Machines->runIn(Machine::B), Machines->runIn(Machine::A));
        ASSERT_EQ(Pair->start(), "");
        ASSERT_TRUE(Pair->paintHostScreen());
        JournalStart = Server->lastSequence();
    }

    void TearDown() override {
        if (HasFailure() && Pair) {
            Pair->controller().screen().save(QStringLiteral("three_machines_controller_%1.png").arg(::getpid()));
            std::printf("A's log:\n%s\n", qPrintable(Pair->controller().programLog().right(6000)));
            std::printf("B's log:\n%s\n", qPrintable(Pair->host().programLog().right(6000)));
        }
        // Programs first, then the server, then the machines.
        Pair.reset();
        Server.reset();
        Machines.reset();
    }

    // A's user connects to B; A's viewer shows B's screen, and a click in it arrives on B's.
    void ConnectSeeAndClick() {
        ASSERT_TRUE(Pair->connectFromController(Pair->hostId(), Pair->hostPassword()));
        ASSERT_TRUE(TwoInstallations::waitUntil([&] { return Pair->controllerShowsViewer(); }, 60s));
        ASSERT_TRUE(TwoInstallations::waitUntil([&] { return Pair->controllerShowsHostColour(); }, 60s));
        // A window over B's screen records the input; it leaves the picture as it was.
        const QImage screen = Pair->host().screen();
        XInputProbe probe(Pair->host().display(), screen.width(), screen.height());
        ASSERT_TRUE(probe.opened());
        const std::optional<Installation::ShownWindow> viewer = Pair->controller().companionWindow();
        ASSERT_TRUE(viewer);
        const auto clicked = [](const std::vector<XProbeEvent>& events) {
            return std::any_of(events.begin(), events.end(), [](const XProbeEvent& event) {
                return event.Kind == XProbeEvent::TKind::ButtonDown && event.Button == 1;
            });
        };
        // Clicked again until it arrives: the first may come before the viewer takes input.
        EXPECT_TRUE(TwoInstallations::waitUntil(
            [&] { return Pair->controller().click(*viewer, QPoint(300, 300)) && probe.WaitFor(clicked, 2s); }, 60s))
            << "no click of A arrived on B";
    }

    // The candidate types of the pair A's viewer reported as selected ("host", "srflx", "relay").
    std::pair<std::string, std::string> SelectedPairTypes() {
        const std::optional<QJsonObject> stats =
            Server->waitFor(QStringLiteral("request"), QStringLiteral("candidate_type_control"), JournalStart, 60s);
        if (!stats)
            return {};
        const QJsonObject body = QJsonDocument::fromJson(stats->value(QStringLiteral("text")).toString().toUtf8()).object();
        return {body.value(QStringLiteral("candidate_type_control")).toString().toStdString(),
                body.value(QStringLiteral("candidate_type_host")).toString().toStdString()};
    }

    std::unique_ptr<NetworkNamespaces> Machines;
    std::unique_ptr<LocalServiceProgram> Server;
    std::unique_ptr<TwoInstallations> Pair;
    uint64_t JournalStart = 0;
};

TEST_F(ThreeMachines, AConnectsToBByIdAndPasswordSeesItsScreenAndClicksOnIt) {
    Start(NetworkNamespaces::Layout::Bridge);
    if (IsSkipped() || HasFatalFailure())
        return;
    ConnectSeeAndClick();
}

TEST_F(ThreeMachines, AAndBThatCannotReachEachOtherConnectThroughTheServersRelay) {
    Start(NetworkNamespaces::Layout::OnlyThroughServer);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NE(Machines->run(Machine::A, {"ip", "route", "get", Machines->address(Machine::B)}), 0) << "A has a way to B";
    ConnectSeeAndClick();
    const auto [local, remote] = SelectedPairTypes();
    EXPECT_TRUE(local == "relay" || remote == "relay") << "selected pair: " << local << " / " << remote;
}

}  // namespace
