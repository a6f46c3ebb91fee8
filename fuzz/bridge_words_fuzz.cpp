// One line from the main program as the pipe bridge reads it: whatever the bytes, a message that
// is read stays within its limits (never more menu entries than choices, never a window id of 0),
// and an address it would open is one the opener can only take as an address.

#include "apps/bridge/bridge_words.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    BridgeWords::IsCommandLineRequest(line);
    if (BridgeWords::IsOpenableAddress(line) && (line.startsWith(QLatin1Char('-')) || line.contains(QLatin1Char('\n'))))
        std::abort();
    const std::optional<BridgeWords::Message> message = BridgeWords::Read(line);
    if (!message)
        return 0;
    if (const auto* menu = std::get_if<BridgeWords::TrayMenu>(&*message)) {
        if (menu->entries.size() > BridgeWords::kTrayEntries)
            std::abort();
        for (const BridgeWords::TrayEntry& entry : menu->entries)
            if (entry.label.size() > BridgeWords::kMaxLabelUnits)
                std::abort();
    }
    if (const auto* balloon = std::get_if<BridgeWords::Balloon>(&*message))
        if (balloon->text.size() > BridgeWords::kMaxBalloonUnits || balloon->title.size() > BridgeWords::kMaxBalloonUnits)
            std::abort();
    if (const auto* raise = std::get_if<BridgeWords::RaiseWindow>(&*message))
        if (raise->window == 0)
            std::abort();
    if (const auto* address = std::get_if<BridgeWords::OpenAddress>(&*message))
        if (address->url.isEmpty() || address->url.size() > BridgeWords::kMaxUrlUnits)
            std::abort();
    return 0;
}
