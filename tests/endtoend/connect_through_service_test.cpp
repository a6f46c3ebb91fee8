#include "tests/endtoend/two_installations.h"

#include <QJsonDocument>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

QJsonObject JsonOf(const QJsonObject& entry) {
    return QJsonDocument::fromJson(entry.value(QStringLiteral("text")).toString().toUtf8()).object();
}

QString Text(const QJsonObject& object, const char* key) { return object.value(QLatin1String(key)).toString(); }

// The steps of one connection as the service's journal shows them, each named once, in the order
// of its first entry: the controller's where-is-host, its "init" passed on to the host (only a
// grant lets it through), the host's "offer" and candidates, the viewer's "answer" and
// candidates (they come from the controller's link), and the viewer's controlconnecthost.
std::vector<std::string> ConnectionSteps(const QJsonArray& journal, const QString& host, const QString& controller) {
    std::map<int64_t, std::string> steps;
    std::set<std::string> seen;
    const auto note = [&](const QJsonObject& entry, const std::string& step) {
        if (seen.insert(step).second)
            steps[entry.value(QStringLiteral("sequence")).toInteger()] = step;
    };
    for (const QJsonValue& value : journal) {
        const QJsonObject entry = value.toObject();
        const QString kind = Text(entry, "kind");
        const QJsonObject body = JsonOf(entry);
        const QString path = Text(entry, "path");
        if (kind == QLatin1String("request") && path == QLatin1String("/api/computers/whereisthehost") &&
            Text(body, "id_remote") == host)
            note(entry, "where-is-host");
        else if (kind == QLatin1String("request") && path == QLatin1String("/api/computers/controlconnecthost") &&
                 Text(body, "target_host_id") == host)
            note(entry, "controlconnecthost");
        else if (kind == QLatin1String("out") && Text(entry, "peer") == host && Text(body, "from") == controller &&
                 Text(body, "type") == QLatin1String("init"))
            note(entry, "init");
        else if (kind == QLatin1String("in") && Text(entry, "peer") == host && Text(body, "to") == controller)
            note(entry, "host " + Text(body, "type").toStdString());
        else if (kind == QLatin1String("in") && Text(entry, "peer") == controller && Text(body, "to") == host &&
                 Text(body, "type") != QLatin1String("init"))
            note(entry, "viewer " + Text(body, "type").toStdString());
    }
    std::vector<std::string> ordered;
    for (const auto& [sequence, step] : steps)
        ordered.push_back(step);
    return ordered;
}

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
        JournalStart = Service->lastSequence();
    }
    void TearDown() override {
        if (HasFailure() && Pair)
            Report();
        Pair.reset();
    }
    // What the controller's user saw and both programs logged.
    void Report() {
        // Beside the test's other output, named by this run.
        Pair->controller().screen().save(QStringLiteral("endtoend_controller_%1.png").arg(::getpid()));
        for (const Installation::ShownWindow& window : Pair->controller().shownWindows())
            std::printf("controller window: %s (process %u)\n", qPrintable(window.title), window.processId);
        std::printf("controller log:\n%s\n", qPrintable(Pair->controller().programLog().right(6000)));
        std::printf("host log:\n%s\n", qPrintable(Pair->host().programLog().right(6000)));
    }

    // The controller connected to the host as its user does, and the viewer showing the host's screen.
    void ConnectAndSeeTheHost() {
        ASSERT_TRUE(Pair->connectFromController(Pair->hostId(), Pair->hostPassword()));
        ASSERT_TRUE(TwoInstallations::waitUntil([&] { return Pair->controllerShowsViewer(); }, 60s));
        ASSERT_TRUE(TwoInstallations::waitUntil([&] { return Pair->controllerShowsHostColour(); }, 60s));
    }

    static LocalServiceProgram* Service;
    std::unique_ptr<TwoInstallations> Pair;
    uint64_t JournalStart = 0;
};

LocalServiceProgram* ConnectThroughService::Service = nullptr;

TEST_F(ConnectThroughService, TheControllerFindsTheHostAndItsViewerShowsTheHostsScreen) {
    ConnectAndSeeTheHost();
    const std::vector<std::string> expected{"where-is-host", "init",           "host offer",        "host candidate",
                                            "viewer answer", "viewer candidate", "controlconnecthost"};
    std::vector<std::string> steps;
    EXPECT_TRUE(TwoInstallations::waitUntil(
        [&] { return (steps = ConnectionSteps(Service->journal(JournalStart), Pair->hostId(), Pair->controllerId())) == expected; },
        30s))
        << ::testing::PrintToString(steps);
    // Nothing of the connection was refused on the way.
    for (const QJsonValue& entry : Service->journal(JournalStart))
        EXPECT_NE(Text(entry.toObject(), "kind"), QStringLiteral("dropped")) << Text(entry.toObject(), "note").toStdString();
}

}  // namespace
