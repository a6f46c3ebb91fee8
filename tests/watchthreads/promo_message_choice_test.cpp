// Which promotional message a display pass picks, as a table of lists, histories and audiences.

#include "watchthreads/promo_message_choice.h"

#include <gtest/gtest.h>

namespace {

constexpr TDateTime kNow = 46096.5;  // 2026-03-15 12:00

TMarketingMessages Jobs(const QString& id, int32_t receiver, int32_t occurrences, double startDaysAgo = 5,
                        double periodDays = 30) {
    TMarketingMessages message;
    message.id = id;
    message.event_code = QStringLiteral("JOBS");
    message.receiver_type = receiver;
    message.occurrences = occurrences;
    message.dt_start_utc = kNow - startDaysAgo;
    message.dt_end_utc = message.dt_start_utc + periodDays;
    message.url = QStringLiteral("https://promo.test/") + id;
    return message;
}

TMarketingMessages Other(TMarketingMessages message, const QString& event) {
    message.event_code = event;
    return message;
}

struct ChoiceCase {
    const char* name;
    std::vector<TMarketingMessages> messages;
    QList<MarketingMessageShown> shown;
    bool operatorLoggedIn;
    std::optional<size_t> expected;
    bool error = false;
};

TEST(PromoMessageChoiceTest, PicksTheFirstDueMessageOfItsAudience) {
    const ChoiceCase cases[] = {
        {"never shown", {Jobs("a", 0, 3)}, {}, false, 0},
        {"operator message first, no operator: scan stops", {Jobs("op", 1, 3), Jobs("a", 0, 3)}, {}, false, {}},
        {"everyone message first, operator: scan stops", {Jobs("a", 0, 3), Jobs("op", 1, 3)}, {}, true, {}},
        {"operator message for an operator", {Jobs("op", 1, 3)}, {}, true, 0},
        {"other audiences of neither kind pass", {Jobs("x", 2, 3), Jobs("a", 0, 3)}, {}, false, 0},
        {"not JOBS skipped", {Other(Jobs("n", 0, 3), "NEWS"), Jobs("a", 0, 3)}, {}, false, 1},
        {"not yet started skipped", {Jobs("f", 0, 3, -1), Jobs("a", 0, 3)}, {}, false, 1},
        {"ended skipped", {Jobs("e", 0, 3, 40), Jobs("a", 0, 3)}, {}, false, 1},
        {"shown 9 days ago of a 10-day spacing", {Jobs("a", 0, 3)}, {{"a", 1, kNow - 9}}, false, {}},
        {"shown 10 days ago of a 10-day spacing", {Jobs("a", 0, 3)}, {{"a", 1, kNow - 10}}, false, 0},
        {"shown three times of three", {Jobs("a", 0, 3)}, {{"a", 3, kNow - 20}}, false, {}},
        {"count 0 in the history is due at once", {Jobs("a", 0, 3)}, {{"a", 0, kNow}}, false, 0},
        {"more occurrences than days: daily", {Jobs("a", 0, 50)}, {{"a", 4, kNow - 1}}, false, 0},
        {"more occurrences than days: not twice a day", {Jobs("a", 0, 50)}, {{"a", 4, kNow - 0.5}}, false, {}},
        {"not due, the next is", {Jobs("a", 0, 3), Jobs("b", 0, 3)}, {{"a", 1, kNow - 1}}, false, 1},
        {"zero occurrences ends the pass", {Jobs("z", 0, 0), Jobs("a", 0, 3)}, {}, false, {}, true},
        {"empty list", {}, {}, false, {}},
    };
    for (const ChoiceCase& test : cases) {
        const PromoChoice choice = ChooseDuePromoMessage(
            {.messages = test.messages, .shown = test.shown, .operatorLoggedIn = test.operatorLoggedIn, .nowUtc = kNow,
             .nowLocal = kNow});
        EXPECT_EQ(choice.index, test.expected) << test.name;
        EXPECT_EQ(!choice.error.isEmpty(), test.error) << test.name;
    }
}

// Three occurrences over 30 days, a pass every day: shown on days 0, 10 and 20, then never again.
TEST(PromoMessageChoiceTest, ThreeOccurrencesOverThirtyDaysAreTenDaysApart) {
    const std::vector<TMarketingMessages> messages{Jobs("a", 0, 3, 0, 30)};
    QList<MarketingMessageShown> shown;
    std::vector<int> shownOnDays;
    for (int day = 0; day <= 30; ++day) {
        const TDateTime now = kNow + day;
        const PromoChoice choice =
            ChooseDuePromoMessage({.messages = messages, .shown = shown, .operatorLoggedIn = false, .nowUtc = now,
                                   .nowLocal = now});
        if (!choice.index)
            continue;
        shownOnDays.push_back(day);
        if (shown.isEmpty())
            shown.append({"a", 1, now});
        else
            shown[0] = {"a", shown[0].NumberTimesDisplayed + 1, now};
    }
    EXPECT_EQ(shownOnDays, std::vector<int>({0, 10, 20}));
}

}  // namespace
