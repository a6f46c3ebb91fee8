#include "tools/localservice/relay_rules.h"

#include <gtest/gtest.h>

namespace {

struct RelayCase {
    const char* name;
    RelayFacts facts;
    RelayVerdict expected;
};

RelayFacts Granted(const char* type) {
    return {.senderLoggedIn = true, .fromIsSender = true, .type = type, .targetOnline = true,
            .grantFromTo = true, .grantEitherWay = true};
}

RelayFacts With(RelayFacts facts, const std::function<void(RelayFacts&)>& change) {
    change(facts);
    return facts;
}

TEST(RelayRules, TheRulesApplyInTheirOrder) {
    const RelayCase cases[] = {
        {"init with grant to an online target", Granted("init"), RelayVerdict::Forward},
        {"init without a grant", With(Granted("init"), [](auto& f) { f.grantFromTo = false; }), RelayVerdict::Drop},
        {"init granted only the other way",
         With(Granted("init"), [](auto& f) { f.grantFromTo = false; f.grantEitherWay = true; }), RelayVerdict::Drop},
        {"init to an offline target", With(Granted("init"), [](auto& f) { f.targetOnline = false; }),
         RelayVerdict::AnswerIdNotFound},
        {"offer granted either way", With(Granted("offer"), [](auto& f) { f.grantFromTo = false; }),
         RelayVerdict::Forward},
        {"candidate without any grant",
         With(Granted("candidate"), [](auto& f) { f.grantFromTo = f.grantEitherWay = false; }), RelayVerdict::Drop},
        {"answer to an offline target is dropped, not refused",
         With(Granted("answer"), [](auto& f) { f.targetOnline = false; }), RelayVerdict::Drop},
        {"unknown type needs a grant",
         With(Granted("whatever"), [](auto& f) { f.grantFromTo = f.grantEitherWay = false; }), RelayVerdict::Drop},
        {"notallowed with a grant", Granted("notallowed"), RelayVerdict::Forward},
        {"conerr without a grant", With(Granted("conerr"), [](auto& f) { f.grantFromTo = f.grantEitherWay = false; }),
         RelayVerdict::Drop},
        {"invite needs no grant", With(Granted("invite"), [](auto& f) { f.grantFromTo = f.grantEitherWay = false; }),
         RelayVerdict::Forward},
        {"wol needs no grant", With(Granted("wol"), [](auto& f) { f.grantFromTo = f.grantEitherWay = false; }),
         RelayVerdict::Forward},
        {"wolok to an offline target", With(Granted("wolok"), [](auto& f) { f.targetOnline = false; }),
         RelayVerdict::Drop},
        {"session_invite needs no grant",
         With(Granted("session_invite"), [](auto& f) { f.grantFromTo = f.grantEitherWay = false; }),
         RelayVerdict::Forward},
        {"forged from, even for a free type", With(Granted("invite"), [](auto& f) { f.fromIsSender = false; }),
         RelayVerdict::Drop},
        {"forged from on init never answers IDNOTFOUND",
         With(Granted("init"), [](auto& f) { f.fromIsSender = false; f.targetOnline = false; }), RelayVerdict::Drop},
        {"sender not logged in", With(Granted("offer"), [](auto& f) { f.senderLoggedIn = false; }),
         RelayVerdict::Drop},
        {"strict public address fails", With(Granted("offer"), [](auto& f) { f.publicAddressAccepted = false; }),
         RelayVerdict::Drop},
    };
    for (const RelayCase& relayCase : cases) {
        const RelayDecision decision = DecideRelay(relayCase.facts);
        EXPECT_EQ(decision.verdict, relayCase.expected) << relayCase.name;
        EXPECT_EQ(decision.reason.isEmpty(), decision.verdict == RelayVerdict::Forward) << relayCase.name;
    }
}

}  // namespace
