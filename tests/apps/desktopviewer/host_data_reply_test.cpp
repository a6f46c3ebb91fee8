// The main program's "CONTOHOST" reply as the viewer keeps it.

#include "apps/desktopviewer/host_data_reply.h"
#include "foundation/pipe_json.h"

#include <gtest/gtest.h>

namespace {

TEST(HostDataReply, KeepsTheHostsDataAndTheSessionId) {
    const std::optional<HostDataReply> reply = ReadHostDataReply(PipeJsonReader(QStringLiteral(
        "{\"command\":\"CONTOHOST\",\"computer_descr\":\"Desk\",\"computer_name\":\"PC-7\",\"screen_height\":\"1080\","
        "\"screen_width\":\"1920\",\"ServiceInstalled\":\"1\",\"device\":\"PC\",\"session_id\":\"S-9\","
        "\"pc_ram\":\"17179869184\",\"isOnBook\":\"1\",\"active_monitor\":\"1\",\"num_monitor\":\"2\","
        "\"guid_host\":\"g-1\"}")));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->host._pcdescription, QStringLiteral("Desk"));
    EXPECT_EQ(reply->host._pcname, QStringLiteral("PC-7"));
    EXPECT_EQ(reply->host._screen_width, QStringLiteral("1920"));
    EXPECT_TRUE(reply->host._service_installed);
    EXPECT_EQ(reply->host._device, QStringLiteral("PC"));
    EXPECT_EQ(reply->host._pc_ram, 17179869184);
    EXPECT_TRUE(reply->host._is_onBook);
    EXPECT_EQ(reply->host._num_monitor, 2);
    EXPECT_EQ(reply->host._guid_remote, QStringLiteral("g-1"));
    EXPECT_EQ(reply->sessionId, QStringLiteral("S-9"));
    EXPECT_EQ(reply->activeMonitor, 1);
}

TEST(HostDataReply, OutOfRangeNumbersTakeTheirDefaults) {
    const std::optional<HostDataReply> reply = ReadHostDataReply(PipeJsonReader(QStringLiteral(
        "{\"command\":\"CONTOHOST\",\"num_monitor\":\"100000\",\"active_monitor\":\"-3\",\"pc_ram\":\"-1\"}")));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->host._num_monitor, 1);
    EXPECT_EQ(reply->activeMonitor, 0);
    EXPECT_EQ(reply->host._pc_ram, 0);
    EXPECT_FALSE(ReadHostDataReply(PipeJsonReader(QStringLiteral("{\"command\":\"ACTDONE\"}"))));
}

}  // namespace
