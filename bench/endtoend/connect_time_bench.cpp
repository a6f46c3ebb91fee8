// From pressing CONNECT on the controller's home page to the host's screen in its viewer, between
// two installations that find each other through the local service (the end-to-end tests'
// fixture), split where the service's journal and the screen let us see it:
//
//   where-is-host   the press to the service receiving the controller's where-is-host request
//   init            that request to the controller's "init" reaching the service (the grant,
//                   the viewer's start)
//   offer           "init" to the host's offer reaching the service (the host's admission, its
//                   real-time client made active, the offer)
//   answer          the offer to the viewer's answer reaching the service (the viewer's pipe, its
//                   greeting, its session and answer)
//   connection      the answer to the viewer's controlconnecthost request, which it makes once
//                   its peer is connected (ICE, DTLS, the data channels)
//   first frame     that request to the host's colour filling a tenth of the controller's screen
//                   (read by polling the screen: about 20-60 ms of resolution); negative when the
//                   picture came first
//
// The service stamps its journal on the machine's monotonic clock, the one this process reads.
// The press is stamped just before the click on CONNECT goes out (the typing of the ID and the
// password is not the connection's). Each run starts two new installations and lets them settle
// first, as a user's program has started well before CONNECT is pressed.
// Beside it, in the same run: two bare real-time clients in two processes on 127.0.0.1, both
// active (factory made), from the offer to connected with their channels open (the tests'
// two-client harness): warm against warm.
//
// With CONNECT_BENCH_USER_TYPING=1 the controller's user types as a person does where the password
// box already holds the password: the ID a key every 150 ms, then CONNECT at once. (By default
// the ID and the password are typed 30 ms a key, then CONNECT: the viewer prepared once the ID is
// whole has a few hundred milliseconds before the press.)
//
// Run by hand: build/bench/connect_time_bench [runs, default 5] [other build's bin folder]
// With a second build's bin folder, each run measures that build's installations right after
// this build's, under the same load: before and after side by side.

#include "tests/endtoend/two_installations.h"
#include "tests/support/two_client_harness.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <iterator>
#include <map>
#include <optional>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kSettle = 2s;
// xdotool spends half of it between a key's press and its release: a key every 150 ms.
constexpr auto kUserKeyDelay = 300ms;

const char* const kPhases[] = {"where-is-host", "init", "offer", "answer", "connection", "first frame", "total"};
constexpr int kPhaseCount = int(std::size(kPhases));

double Milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

double Percentile(std::vector<double> values, double share) {
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())))];
}

// The local wall-clock time of a moment on this process's clock, as the logs stamp their lines.
std::string WallClockText(Clock::time_point at) {
    const auto wall = std::chrono::system_clock::now() -
                      std::chrono::duration_cast<std::chrono::system_clock::duration>(Clock::now() - at);
    const std::time_t seconds = std::chrono::system_clock::to_time_t(wall);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                  int(std::chrono::duration_cast<std::chrono::milliseconds>(wall.time_since_epoch()).count() % 1000));
    return text;
}

QString Text(const QJsonObject& object, const char* key) { return object.value(QLatin1String(key)).toString(); }

// With CONNECT_BENCH_LOGS naming a folder, the logs of both installations (the programs' and
// their viewers') are copied there after each run, before their data roots go.
void KeepLogs(TwoInstallations& pair) {
    const QString into = qEnvironmentVariable("CONNECT_BENCH_LOGS");
    if (into.isEmpty())
        return;
    static int run = 0;
    ++run;
    for (auto [side, installation] : {std::pair{"host", &pair.host()}, std::pair{"controller", &pair.controller()}}) {
        const QString target = QStringLiteral("%1/run%2_%3").arg(into).arg(run).arg(QLatin1String(side));
        QDir().mkpath(target);
        QDirIterator files(installation->dataRoot(), {QStringLiteral("*.log")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            QFile::copy(file, target + QLatin1Char('/') + QFileInfo(file).fileName());
        }
    }
}

// When the first journal entry `matches` accepts was added, on this process's clock.
std::optional<Clock::time_point> FirstStamp(const QJsonArray& journal,
                                            const std::function<bool(const QJsonObject&, const QJsonObject&)>& matches) {
    for (const QJsonValue& value : journal) {
        const QJsonObject entry = value.toObject();
        const QJsonObject body = QJsonDocument::fromJson(Text(entry, "text").toUtf8()).object();
        if (matches(entry, body))
            return Clock::time_point(std::chrono::microseconds(entry.value(QStringLiteral("at_us")).toInteger()));
    }
    return std::nullopt;
}

// The phases of one connection in milliseconds, in the order of kPhases; empty when it failed.
std::vector<double> MeasureOneConnection(const QString& bin, const LocalServiceProgram& service) {
    TwoInstallations pair(bin, service);
    if (const std::string problem = pair.start(); !problem.empty()) {
        std::fprintf(stderr, "  the installations did not start: %s\n", problem.c_str());
        return {};
    }
    if (!pair.paintHostScreen())
        return {};
    // A precondition, not a measurement: what a program does in its first moments (its real-time
    // library's warm-up among them) is over when its user gets to CONNECT.
    std::this_thread::sleep_for(kSettle);
    const uint64_t before = service.lastSequence();
    Clock::time_point pressed{};
    const bool typed = qEnvironmentVariableIntValue("CONNECT_BENCH_USER_TYPING") == 1
                           ? pair.focusController() && pair.typePassword(pair.hostPassword()) &&
                                 pair.typeHostId(pair.hostId(), kUserKeyDelay) && pair.pressConnect(&pressed)
                           : pair.connectFromController(pair.hostId(), pair.hostPassword(), &pressed);
    if (!typed)
        return {};
    // Polled without a pause: the screen read itself is the step.
    Clock::time_point seen{};
    for (const Clock::time_point end = pressed + 60s; seen == Clock::time_point{} && Clock::now() < end;)
        if (pair.controllerShowsHostColour())
            seen = Clock::now();
    if (seen == Clock::time_point{}) {
        std::fprintf(stderr, "  the host's screen did not appear on the controller's display\n");
        return {};
    }
    // On the wall clock too, to read beside the programs' logs (ZRQUOL_LOG_FILE, inherited).
    std::printf("  pressed at %s, seen at %s\n", WallClockText(pressed).c_str(), WallClockText(seen).c_str());
    KeepLogs(pair);

    // The picture may come before the viewer's controlconnecthost request reaches the service:
    // its journal is read again until every step is in it.
    const QString host = pair.hostId(), controller = pair.controllerId();
    std::optional<Clock::time_point> whereIsHost, init, offer, answer, connected;
    for (const Clock::time_point end = Clock::now() + 10s; Clock::now() < end; std::this_thread::sleep_for(50ms)) {
        const QJsonArray journal = service.journal(before);
        whereIsHost = FirstStamp(journal, [&](const QJsonObject& entry, const QJsonObject& body) {
            return Text(entry, "path") == QLatin1String("/api/computers/whereisthehost") && Text(body, "id_remote") == host;
        });
        const auto signal = [&](const QString& from, const QString& to, const char* type) {
            return FirstStamp(journal, [&](const QJsonObject& entry, const QJsonObject& body) {
                return Text(entry, "kind") == QLatin1String("in") && Text(entry, "peer") == from && Text(body, "to") == to &&
                       Text(body, "type") == QLatin1String(type);
            });
        };
        init = signal(controller, host, "init");
        offer = signal(host, controller, "offer");
        answer = signal(controller, host, "answer");
        connected = FirstStamp(journal, [&](const QJsonObject& entry, const QJsonObject& body) {
            return Text(entry, "path") == QLatin1String("/api/computers/controlconnecthost") &&
                   Text(body, "target_host_id") == host;
        });
        if (whereIsHost && init && offer && answer && connected)
            break;
    }
    if (!whereIsHost || !init || !offer || !answer || !connected) {
        std::fprintf(stderr, "  a step is missing from the service's journal\n");
        return {};
    }
    return {Milliseconds(*whereIsHost - pressed), Milliseconds(*init - *whereIsHost), Milliseconds(*offer - *init),
            Milliseconds(*answer - *offer),       Milliseconds(*connected - *answer), Milliseconds(seen - *connected),
            Milliseconds(seen - pressed)};
}

// Two bare clients: this process's and a helper program's, from the offer to connected with the
// channels open; negative when they did not connect.
class BareClients : public two_clients::TwoClientHarness {
public:
    double ConnectMilliseconds(const QString& bin) {
        if (!StartHarness(bin + QStringLiteral("/webrtc_client_peer_helper")))
            return -1;
        const bool connected = Connect() != nullptr;
        const double milliseconds = Milliseconds(Clock::now() - OfferAt);
        StopHarness();
        return connected ? milliseconds : -1;
    }
};

void PrintRow(const char* name, const std::vector<double>& values) {
    std::printf("  %-14s median %7.0f ms   p95 %7.0f ms   (%zu runs)\n", name, Percentile(values, 0.5),
                Percentile(values, 0.95), values.size());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QString bin = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin");
    // This build first; another build's installations (argument 2) measured right after it.
    std::vector<QString> builds{bin};
    if (argc > 2)
        builds.push_back(QString::fromLocal8Bit(argv[2]));
    LocalServiceProgram service(bin);
    if (!service.started()) {
        std::fprintf(stderr, "the local service did not start\n");
        return 1;
    }
    std::vector<std::map<int, std::vector<double>>> phases(builds.size());
    std::vector<double> bare;
    for (int run = 0; run < runs; ++run) {
        for (size_t build = 0; build < builds.size(); ++build) {
            const std::vector<double> figures = MeasureOneConnection(builds[build], service);
            for (size_t phase = 0; phase < figures.size(); ++phase)
                phases[build][int(phase)].push_back(figures[phase]);
            std::printf("run %d%s:", run + 1, build == 0 ? "" : " (other build)");
            for (size_t phase = 0; phase < figures.size(); ++phase)
                std::printf(" %s %.0f ms%s", kPhases[phase], figures[phase], phase + 1 < figures.size() ? "," : "");
            std::printf("%s\n", figures.empty() ? " failed" : "");
            std::fflush(stdout);
        }
        BareClients clients;
        if (const double milliseconds = clients.ConnectMilliseconds(bin); milliseconds >= 0)
            bare.push_back(milliseconds);
    }
    for (size_t build = 0; build < builds.size(); ++build) {
        std::printf("\nPressing CONNECT to the host's screen in the viewer, two installations through the local "
                    "service (%s):\n",
                    builds[build].toLocal8Bit().constData());
        for (int phase = 0; phase < kPhaseCount; ++phase)
            PrintRow(kPhases[phase], phases[build][phase]);
    }
    std::printf("Two bare real-time clients, both active, offer to connected with channels open, same run:\n");
    PrintRow("bare connect", bare);
    return phases[0][kPhaseCount - 1].size() == size_t(runs) ? 0 : 1;
}
