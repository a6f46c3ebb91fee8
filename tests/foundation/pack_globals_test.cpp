#include "foundation/pack_globals.h"

#include "foundation/secure_attention_sequence.h"
#include "tests/support/fake_policy_values.h"
#include "tests/support/fake_secure_attention_sender.h"

#include <gtest/gtest.h>

namespace {

TEST(PackGlobalsTest, TheCurrentLevelStartsAtNone) { EXPECT_EQ(CurrentVideoQuality.load(), VQ_NONE); }

TEST(PackGlobalsTest, UnloadingFreesTheMessageLibraryOnlyWhileItIsLoaded) {
    FakeSecureAttentionSender sender;
    FakePolicyValues policy;
    SetSecureAttentionPlatform(&sender, &policy);
    UnloadOptionalLibrary();
    EXPECT_TRUE(sender.calls.isEmpty());

    ASSERT_TRUE(LoadWmsgApi());
    UnloadOptionalLibrary();
    UnloadOptionalLibrary();
    EXPECT_EQ(sender.calls, (QStringList{QStringLiteral("load"), QStringLiteral("unload")}));
    SetSecureAttentionPlatform(nullptr, nullptr);
}

}  // namespace
