#include "foundation/user_class.h"
#include "tests/support/qt_gtest_printers.h"

#include <gtest/gtest.h>

TEST(UserClass, DefaultsAndTheEightFieldConstructor) {
    const TUser blank;
    EXPECT_EQ(blank.getStatus(), "0");
    EXPECT_EQ(blank.getLevel(), "3");
    EXPECT_TRUE(blank.getId().isEmpty());
    EXPECT_TRUE(blank.getGroups().isEmpty());

    const TUser user({.id = "u1", .username = "ann", .email = "a@x", .firstname = "Ann", .lastname = "Lee",
                      .password = "pw", .role = "admin", .status = "1"});
    EXPECT_EQ(user.getId(), "u1");
    EXPECT_EQ(user.getUserName(), "ann");
    EXPECT_EQ(user.getEmail(), "a@x");
    EXPECT_EQ(user.getFirstName(), "Ann");
    EXPECT_EQ(user.getLastname(), "Lee");
    EXPECT_EQ(user.getPassword(), "pw");
    EXPECT_EQ(user.getRole(), "admin");
    EXPECT_EQ(user.getStatus(), "1");
    EXPECT_EQ(user.getLevel(), "3");
}

TEST(UserClass, GroupIdentifiersAreKeptOnceAndAbsentDeletesChangeNothing) {
    TUser user;
    user.addGroup("g1");
    user.addGroup("g2");
    user.addGroup("g1");
    EXPECT_EQ(user.getGroups(), QStringList({"g1", "g2"}));
    user.deleteGroup("absent");
    EXPECT_EQ(user.getGroups(), QStringList({"g1", "g2"}));
    user.deleteGroup("g1");
    EXPECT_EQ(user.getGroups(), QStringList({"g2"}));
}
