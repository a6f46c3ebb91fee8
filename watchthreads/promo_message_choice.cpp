#include "watchthreads/promo_message_choice.h"

#include <cmath>

namespace {
const QString kJobsEvent = QStringLiteral("JOBS");
constexpr int32_t kForEveryone = 0;
constexpr int32_t kForOperators = 1;

bool MeantForTheOtherAudience(const TMarketingMessages& message, bool operatorLoggedIn) {
    return operatorLoggedIn ? message.receiver_type == kForEveryone : message.receiver_type == kForOperators;
}

bool Running(const TMarketingMessages& message, TDateTime nowUtc) {
    return message.event_code == kJobsEvent && message.dt_start_utc <= nowUtc && nowUtc <= message.dt_end_utc;
}

// Whole days between two date-times.
int64_t WholeDays(TDateTime from, TDateTime to) { return static_cast<int64_t>(std::floor(std::fabs(to - from) + 1e-9)); }

const MarketingMessageShown* FindShown(const QList<MarketingMessageShown>& shown, const QString& id) {
    for (const MarketingMessageShown& row : shown)
        if (row.id == id)
            return &row;
    return nullptr;
}
}  // namespace

PromoChoice ChooseDuePromoMessage(const PromoChoiceInput& input) {
    for (size_t i = 0; i < input.messages.size(); ++i) {
        const TMarketingMessages& message = input.messages[i];
        if (MeantForTheOtherAudience(message, input.operatorLoggedIn))
            return {};
        if (!Running(message, input.nowUtc))
            continue;
        const int64_t periodDays = WholeDays(message.dt_start_utc, message.dt_end_utc);
        // Zero occurrences cannot be spaced; dividing by it would be undefined, not an error.
        if (message.occurrences <= 0)
            return {.index = std::nullopt,
                    .error = QStringLiteral("message %1 has %2 occurrences").arg(message.id).arg(message.occurrences)};
        const int64_t spacingDays = message.occurrences > periodDays ? 1 : periodDays / message.occurrences;
        const MarketingMessageShown* shown = FindShown(input.shown, message.id);
        if (!shown)
            return {.index = i, .error = {}};
        const bool due = shown->NumberTimesDisplayed < message.occurrences &&
                         (shown->NumberTimesDisplayed == 0 ||
                          shown->LastTimeShown + static_cast<double>(spacingDays) <= input.nowLocal);
        if (due)
            return {.index = i, .error = {}};
    }
    return {};
}
