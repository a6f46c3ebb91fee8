// A "|"-joined list of hardware addresses as another installation's "wol" message carries it:
// whatever the text, the list is cut to its limit and a packet is made only for a valid address,
// always 102 bytes, 0xFF six times and then one address sixteen times. Nothing is sent here.

#include "foundation/string_utils.h"
#include "foundation/wake_on_lan.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QString list = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList elements = WakeOnLanListElements(list);
    if (elements.isEmpty() || elements.size() > kMaxWakeOnLanListElements)
        std::abort();
    for (const QString& element : elements) {
        const std::optional<QByteArray> packet = WakeOnLanPacket(element);
        if (packet.has_value() != IsValidMACAddress(element))
            std::abort();
        if (!packet)
            continue;
        if (packet->size() != kWakeOnLanPacketSize || packet->left(6) != QByteArray(6, char(0xFF)))
            std::abort();
        for (int copy = 1; copy < 16; ++copy)
            if (packet->mid(6 + copy * 6, 6) != packet->mid(6, 6))
                std::abort();
    }
    return 0;
}
