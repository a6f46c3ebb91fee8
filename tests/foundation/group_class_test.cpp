#include "foundation/group_class.h"
#include "tests/support/qt_gtest_printers.h"

#include <gtest/gtest.h>
#include <memory>

TEST(GroupClass, ConstructorsFillTheirFieldsAndLeaveTheRestEmpty) {
    const TGroup group({.id = "g", .name = "Office", .address = "Road 1", .email = "o@x", .notes = "n", .phone_number = "55",
                        .attribute = "a", .video_colordepth = "16", .video_framerate = "30", .video_resolution = "hd",
                        .video_scale = "1"});
    EXPECT_EQ(group.getID(), "g");
    EXPECT_EQ(group.getPhoneNumber(), "55");
    EXPECT_EQ(group.getColorDepth(), "16");
    EXPECT_EQ(group.getFramerate(), "30");
    EXPECT_EQ(group.getResoultion(), "hd");
    EXPECT_EQ(group.getVideoScale(), "1");
    EXPECT_TRUE(group.getStatus().isEmpty());
    EXPECT_TRUE(group.getComputers().empty());

    const TComputer computer({.id = "c", .organization_name = "Org", .service_remote = 2, .status = 1, .is_protected = 1,
                              .last_connection_received = "yesterday"});
    EXPECT_EQ(computer.getOrganizzationName(), "Org");
    EXPECT_EQ(computer.getService(), 2);
    EXPECT_EQ(computer.getProtected(), 1);
    EXPECT_EQ(computer.getLastConnectionReceived(), "yesterday");
    EXPECT_EQ(computer.getIsOnline(), 0);
    EXPECT_TRUE(computer.getDevice().isEmpty());
}

TEST(GroupClass, MembershipIsByObjectIdentity) {
    TGroup group;
    TComputer first({.id = "same"});
    TComputer equal({.id = "same"});
    group.addComputer(&first);
    group.addComputer(&first);
    group.addComputer(&equal);
    EXPECT_EQ(group.getComputers(), (std::vector<TComputer*>{&first, &equal}));

    TUser user;
    group.addUser(&user);
    group.addUser(&user);
    EXPECT_EQ(group.getUsers().size(), 1u);

    TComputer absent;
    group.deleteComputer(&absent);
    EXPECT_EQ(group.getComputers().size(), 2u);
    group.deleteComputer(&first);
    EXPECT_EQ(group.getComputers(), (std::vector<TComputer*>{&equal}));
    group.deleteUser(&user);
    EXPECT_TRUE(group.getUsers().empty());
    group.addComputer(&first);
    group.deleteAllComputers();
    EXPECT_TRUE(group.getComputers().empty());
}

TEST(GroupClass, DestroyingAGroupLeavesItsMembersAlive) {
    auto computer = std::make_unique<TComputer>(TComputerFields{.name = "pc"});
    auto user = std::make_unique<TUser>();
    {
        TGroup group;
        group.addComputer(computer.get());
        group.addUser(user.get());
    }
    computer->setName("still here");
    user->setLevel("4");
    EXPECT_EQ(computer->getName(), "still here");
    EXPECT_EQ(user->getLevel(), "4");
}
