// The bytes of a service record file and of a systemd unit as their readers see them: whatever
// the bytes, a record read back carries a usable name and writes out to a record that reads the
// same, and a unit gives a configuration or none.

#include "platform/service_record.h"
#include "platform/systemd_unit.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<ServiceRecord> record = ParseServiceRecord(bytes)) {
        if (!ServiceManager::isValidName(record->config.name))
            std::abort();
        const std::optional<ServiceRecord> again = ParseServiceRecord(WriteServiceRecord(*record));
        if (!again || again->config.binaryPath != record->config.binaryPath || again->processId != record->processId)
            std::abort();
    }
    (void)ReadSystemdUnit(bytes);
    return 0;
}
