#pragma once
// The promotions the web API announces, as a fixture gives them.

#include "tools/localservice/bounded_json.h"

#include <QByteArray>
#include <optional>

// The members of a marketing message the client reads as integers.
inline constexpr const char* kMarketingIntegerMembers[] = {"message_type", "priority", "receiver_type", "occurrences"};

// The messages of a fixture {"marketing_notifications":[{...}]} as a JSON array: objects of
// strings (the integer members also as JSON integers); nothing when the text is not such an
// object.
std::optional<ordered_json> ParseMarketingFixture(const QByteArray& utf8);
