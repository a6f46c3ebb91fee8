// From pressing CONNECT on the controller's home page to the host's screen in its viewer, between
// two installations that find each other through the local service (the end-to-end tests'
// fixture), split where the service's journal and the screen let us see it:
//
//   where-is-host   the press to the service receiving the controller's where-is-host request
//   signalling      that request to the viewer's answer reaching the service (the grant, "init"
//                   passed on, the host's offer, the viewer started and answering)
//   connection      the answer to the viewer's controlconnecthost request, which it makes once
//                   its peer is connected (ICE, DTLS, the data channels)
//   first frame     that request to the host's colour filling a tenth of the controller's screen
//                   (read by polling the screen: about 20-60 ms of resolution)
//
// The service stamps its journal on the machine's monotonic clock, the one this process reads.
// Beside it, in the same run: two bare real-time clients in two processes on 127.0.0.1, from
// the offer to connected with their channels open (the tests' two-client harness).
//
// Run by hand: build/bench/connect_time_bench [runs, default 5]

#include "tests/endtoend/two_installations.h"
#include "tests/support/two_client_harness.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const char* const kPhases[] = {"where-is-host", "signalling", "connection", "first frame", "total"};

double Milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

double Percentile(std::vector<double> values, double share) {
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())))];
}

QString Text(const QJsonObject& object, const char* key) { return object.value(QLatin1String(key)).toString(); }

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
    const uint64_t before = service.lastSequence();
    if (!pair.connectFromController(pair.hostId(), pair.hostPassword()))
        return {};
    const Clock::time_point pressed = Clock::now();
    // Polled without a pause: the screen read itself is the step.
    Clock::time_point seen{};
    for (const Clock::time_point end = pressed + 60s; seen == Clock::time_point{} && Clock::now() < end;)
        if (pair.controllerShowsHostColour())
            seen = Clock::now();
    if (seen == Clock::time_point{}) {
        std::fprintf(stderr, "  the host's screen did not appear on the controller's display\n");
        return {};
    }

    const QJsonArray journal = service.journal(before);
    const QString host = pair.hostId(), controller = pair.controllerId();
    const auto whereIsHost = FirstStamp(journal, [&](const QJsonObject& entry, const QJsonObject& body) {
        return Text(entry, "path") == QLatin1String("/api/computers/whereisthehost") && Text(body, "id_remote") == host;
    });
    const auto answer = FirstStamp(journal, [&](const QJsonObject& entry, const QJsonObject& body) {
        return Text(entry, "kind") == QLatin1String("in") && Text(entry, "peer") == controller &&
               Text(body, "to") == host && Text(body, "type") == QLatin1String("answer");
    });
    const auto connected = FirstStamp(journal, [&](const QJsonObject& entry, const QJsonObject& body) {
        return Text(entry, "path") == QLatin1String("/api/computers/controlconnecthost") &&
               Text(body, "target_host_id") == host;
    });
    if (!whereIsHost || !answer || !connected) {
        std::fprintf(stderr, "  a step is missing from the service's journal\n");
        return {};
    }
    return {Milliseconds(*whereIsHost - pressed), Milliseconds(*answer - *whereIsHost),
            Milliseconds(*connected - *answer), Milliseconds(seen - *connected), Milliseconds(seen - pressed)};
}

// Two bare clients: this process's and a helper program's, from the offer to connected with the
// channels open; negative when they did not connect.
class BareClients : public two_clients::TwoClientHarness {
public:
    double ConnectMilliseconds(const QString& bin) {
        if (!StartHarness(bin + QStringLiteral("/webrtc_client_peer_helper")))
            return -1;
        const Clock::time_point start = Clock::now();
        const bool connected = Connect() != nullptr;
        const double milliseconds = Milliseconds(Clock::now() - start);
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
    LocalServiceProgram service(bin);
    if (!service.started()) {
        std::fprintf(stderr, "the local service did not start\n");
        return 1;
    }
    std::map<int, std::vector<double>> phases;
    std::vector<double> bare;
    for (int run = 0; run < runs; ++run) {
        const std::vector<double> figures = MeasureOneConnection(bin, service);
        for (size_t phase = 0; phase < figures.size(); ++phase)
            phases[int(phase)].push_back(figures[phase]);
        std::printf("run %d:", run + 1);
        for (size_t phase = 0; phase < figures.size(); ++phase)
            std::printf(" %s %.0f ms%s", kPhases[phase], figures[phase], phase + 1 < figures.size() ? "," : "");
        std::printf("%s\n", figures.empty() ? " failed" : "");
        std::fflush(stdout);
        BareClients clients;
        if (const double milliseconds = clients.ConnectMilliseconds(bin); milliseconds >= 0)
            bare.push_back(milliseconds);
    }
    std::printf("\nPressing CONNECT to the host's screen in the viewer, two installations through the local service:\n");
    for (int phase = 0; phase < 5; ++phase)
        PrintRow(kPhases[phase], phases[phase]);
    std::printf("Two bare real-time clients, offer to connected with channels open, same run:\n");
    PrintRow("bare connect", bare);
    return phases[4].size() == size_t(runs) ? 0 : 1;
}
