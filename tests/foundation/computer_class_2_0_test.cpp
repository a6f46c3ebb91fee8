#include "foundation/computer_class_2_0.h"
#include "foundation/custom_types.h"
#include "foundation/group_class_2_0.h"
#include "tests/support/qt_gtest_printers.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

TEST(ComputerClass2_0, EveryKeyOfTheWebApiSetsItsField) {
    nlohmann::json answer = nlohmann::json::object();
    for (const auto& field : kComputer2_0Fields) {
        if (std::holds_alternative<int32_t TComputer2_0::*>(field.Member))
            answer[field.Key] = 7;
        else
            answer[field.Key] = std::string("v-") + field.Key;
    }
    TComputer2_0 computer;
    FillComputer2_0(computer, answer);
    for (const auto& field : kComputer2_0Fields) {
        if (const auto* number = std::get_if<int32_t TComputer2_0::*>(&field.Member))
            EXPECT_EQ(computer.*(*number), 7) << field.Key;
        else
            EXPECT_EQ(computer.*std::get<QString TComputer2_0::*>(field.Member), QString("v-") + field.Key) << field.Key;
    }
    EXPECT_EQ(computer.mac_address, "v-mac_address");
    EXPECT_EQ(computer.is_host_connected, 7);
}

TEST(ComputerClass2_0, AbsentNullAndOddValuesLeaveEmptyOrZero) {
    const auto answer = nlohmann::json::parse(R"({"id_remote": 123456789, "status": "2", "is_protected": "x",
        "service_remote": 99999999999, "name": null, "cpu": {"a": 1}, "unknown": "y"})");
    TComputer2_0 computer;
    FillComputer2_0(computer, answer);
    EXPECT_EQ(computer.id_remote, "123456789");
    EXPECT_EQ(computer.status, 2);
    EXPECT_EQ(computer.is_protected, 0);
    EXPECT_EQ(computer.service_remote, 0);
    EXPECT_TRUE(computer.name.isEmpty());
    EXPECT_TRUE(computer.cpu.isEmpty());
    EXPECT_TRUE(computer.mac_address.isEmpty());
    FillComputer2_0(computer, nlohmann::json::array({1, 2}));
    EXPECT_EQ(computer.status, 2);
}

TEST(ComputerClass2_0, GroupsFillTheSameWayAndTheCostListHoldsBoth) {
    TGroup2_0 group;
    FillGroup2_0(group, nlohmann::json::parse(R"({"id_group": "g1", "name_group": "Office", "num_computers": 4})"));
    EXPECT_EQ(group.id_group, "g1");
    EXPECT_EQ(group.name_group, "Office");
    EXPECT_EQ(group.num_computers, 4);
    TListCostResult result;
    EXPECT_FALSE(result.GroupList.has_value());
    result.GroupList.emplace().push_back(group);
    result.ComputerList.emplace().push_back(TComputer2_0{});
    EXPECT_EQ(result.GroupList->front().num_computers, 4);
}
