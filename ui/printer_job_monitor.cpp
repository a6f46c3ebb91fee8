#include "ui/printer_job_monitor.h"

#include "foundation/program_log.h"
#include "platform/clock.h"

#include <chrono>
#include <cups/cups.h>
#include <map>
#include <thread>

namespace {

constexpr std::chrono::milliseconds kPollInterval{1000};
constexpr std::chrono::milliseconds kStopCheck{100};
constexpr int kConnectTimeoutMs = 5000;

struct HttpClose {
    void operator()(http_t* http) const { httpClose(http); }
};
using Connection = std::unique_ptr<http_t, HttpClose>;

Connection connectToSpooler() {
    return Connection(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectTimeoutMs, nullptr));
}

// The description of each queue ("printer-info"), by queue name; the name when it has none.
std::map<QString, QString> descriptions(http_t* http) {
    std::map<QString, QString> found;
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(http, &dests);
    for (int i = 0; i < count; ++i) {
        const char* info = cupsGetOption("printer-info", dests[i].num_options, dests[i].options);
        found[QString::fromUtf8(dests[i].name)] = QString::fromUtf8(info && *info ? info : dests[i].name);
    }
    cupsFreeDests(count, dests);
    return found;
}

bool finished(ipp_jstate_t state) { return state >= IPP_JSTATE_CANCELED; }

// Plays the role of the Windows spooler's change notifications: the jobs of every queue are read
// once a second and compared with the last reading.
class CupsJobMonitor final : public IPrinterJobMonitor {
public:
    ~CupsJobMonitor() override {
        if (FThread.joinable()) {
            FThread.request_stop();
            FThread.join();
        }
    }

    bool Activate(std::function<void(const PrinterJob&)> onJob) override {
        // The spooler's address is read on the calling thread, where the environment says it.
        const QByteArray server = cupsServer();
        if (!connectToSpooler()) {
            GF_WriteLog(QStringLiteral("[CupsJobMonitor.Activate] no print spooler at ") + QString::fromUtf8(server), true);
            return false;
        }
        FThread = std::jthread([this, server, onJob = std::move(onJob)](std::stop_token stop) {
            cupsSetServer(server.constData());
            watch(stop, onJob);
        });
        return true;
    }

private:
    struct Seen {
        ipp_jstate_t state = IPP_JSTATE_PENDING;
        bool reportedEnd = false;
    };


    void poll(http_t* http, bool baseline, const std::function<void(const PrinterJob&)>& onJob) {
        cups_job_t* jobs = nullptr;
        const int count = cupsGetJobs2(http, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
        const std::map<QString, QString> names = count > 0 ? descriptions(http) : std::map<QString, QString>{};
        for (int i = 0; i < count; ++i) {
            const cups_job_t& job = jobs[i];
            const QString queue = QString::fromUtf8(job.dest);
            const auto name = names.find(queue);
            PrinterJob report{.printerName = name != names.end() ? name->second : queue, .id = job.id};
            auto [seen, added] = FSeen.try_emplace(job.id, Seen{.state = job.state, .reportedEnd = baseline && finished(job.state)});
            if (baseline)
                continue;
            if (added) {
                onJob(report);
            } else if (seen->second.state != job.state) {
                seen->second.state = job.state;
                report.event = PrinterJobEvent::Changed;
                onJob(report);
            }
            if (finished(job.state) && !seen->second.reportedEnd) {
                seen->second.reportedEnd = true;
                report.event = PrinterJobEvent::Completed;
                onJob(report);
            }
        }
        cupsFreeJobs(count, jobs);
    }

    void watch(const std::stop_token& stop, const std::function<void(const PrinterJob&)>& onJob) {
        bool baseline = true;
        while (!stop.stop_requested()) {
            if (const Connection http = connectToSpooler()) {
                poll(http.get(), baseline, onJob);
                baseline = false;
            }
            const auto next = Clock::now() + kPollInterval;
            while (!stop.stop_requested() && Clock::now() < next)
                Clock::sleepFor(kStopCheck);
        }
    }

    std::map<int, Seen> FSeen;  // confined to the watching thread
    // A thread of its own for the monitor's life: the print library keeps the spooler's address
    // per thread, and each reading blocks on the spooler's connection.
    std::jthread FThread;
};

}  // namespace

std::unique_ptr<IPrinterJobMonitor> MakeSystemPrinterJobMonitor() { return std::make_unique<CupsJobMonitor>(); }

QStringList SystemPrinterDescriptions() {
    QStringList found;
    if (const Connection http = connectToSpooler())
        for (const auto& [name, description] : descriptions(http.get()))
            found << description;
    return found;
}
