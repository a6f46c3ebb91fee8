#pragma once
// Which promotional message a display pass shows: at most one, the first of the list that is due.
// The scan stops at the first message meant for the other audience (operators or not), so a list
// that begins with one shows nothing to this user. Only "JOBS" messages whose period contains now
// count; a message is spaced evenly over its period by its number of occurrences, at least a day
// apart.

#include "foundation/address_book_record_lists.h"
#include "foundation/custom_types.h"

#include <QList>
#include <QString>
#include <optional>
#include <vector>

struct PromoChoiceInput {
    const std::vector<TMarketingMessages>& messages;
    const QList<MarketingMessageShown>& shown;  // the display history
    bool operatorLoggedIn = false;
    TDateTime nowUtc = 0;    // against the messages' periods
    TDateTime nowLocal = 0;  // against the history's last displays
};

struct PromoChoice {
    std::optional<size_t> index;  // the message to show
    QString error;                // why the pass ended without a choice, when it failed
};

PromoChoice ChooseDuePromoMessage(const PromoChoiceInput& input);
