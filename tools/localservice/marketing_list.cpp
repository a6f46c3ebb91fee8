#include "tools/localservice/marketing_list.h"

#include "tools/localservice/address_book.h"

namespace {

constexpr int kMarketingDepth = 3;  // object, list, message

}  // namespace

std::optional<ordered_json> ParseMarketingFixture(const QByteArray& utf8) {
    const auto messages = ParseFixtureList<ordered_json>(utf8, kMarketingDepth, "marketing_notifications",
                                                         [](const ordered_json& element) {
                                                             return FixtureStrings(element, kMarketingIntegerMembers);
                                                         });
    return messages ? std::optional<ordered_json>(ordered_json(*messages)) : std::nullopt;
}
