#include "ui/printer_job_monitor.h"

namespace {

class NoSpoolerMonitor final : public IPrinterJobMonitor {
public:
    bool Activate(std::function<void(const PrinterJob&)>) override { return false; }
};

}  // namespace

std::unique_ptr<IPrinterJobMonitor> MakeSystemPrinterJobMonitor() { return std::make_unique<NoSpoolerMonitor>(); }
