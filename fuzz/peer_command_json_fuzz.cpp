// A peer's command text read as JSON: first straight through the outside reader with small limits
// (so that every limit is reached and checked against the tree it lets through), then as the
// command reader takes it. A command that reads is written back and must read the same again.

#include "foundation/outside_json_reader.h"
#include "transport/peer_command_json.h"

#include <cstdint>
#include <cstdlib>

namespace {

constexpr OutsideJsonLimits kSmallLimits{.maxBytes = 8192, .maxDepth = 4, .maxValues = 64, .maxMembersPerObject = 8};

// Depth and counts of a tree the reader let through (recursion is safe: the depth is bounded).
void CheckWithinLimits(const nlohmann::ordered_json& value, int depth, std::size_t& values) {
    if (!value.is_structured())
        return;
    if (depth > kSmallLimits.maxDepth || (value.is_object() && value.size() > kSmallLimits.maxMembersPerObject))
        std::abort();
    values += value.size();
    for (const auto& inner : value)
        CheckWithinLimits(inner, depth + 1, values);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const OutsideJsonRead read = ReadOutsideJson(bytes, kSmallLimits);
    if (read.value) {
        std::size_t values = 0;
        CheckWithinLimits(*read.value, 1, values);
        if (values > kSmallLimits.maxValues)
            std::abort();
    }
    OutsideTextForLog(bytes, 16);

    const auto object = JSON_ParseText(QString::fromUtf8(bytes));
    if (!object)
        return 0;
    const PeerCommandReadResult result = PeerCommandFromJson(*object);
    if (!result.ok())
        return 0;
    const QString written = PeerCommandToJson(result.command);
    if (written.isEmpty())
        return 0;
    const auto again = JSON_ParseText(written);
    if (!again || PeerCommandFromJson(*again).command != result.command)
        std::abort();
    return 0;
}
