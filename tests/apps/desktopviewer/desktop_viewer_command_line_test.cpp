// The command line as the main program writes it for a desktop viewer.

#include "apps/desktopviewer/desktop_viewer_command_line.h"

#include <gtest/gtest.h>

namespace {

TEST(DesktopViewerCommandLine, ReadsEveryPieceTheMainProgramWrites) {
    const DesktopViewerCommandLine line = DesktopViewerCommandLines::parse(
        {QStringLiteral("/opt/ZandrexRemoteControlViewer/zr"), QStringLiteral("-id=111222333"),
         QStringLiteral("-idhost=444555666"), QStringLiteral("-language=Italiano"), QStringLiteral("-pid=4242"),
         QStringLiteral("-name=\"Maria's PC\""), QStringLiteral("-device=\"PC\""), QStringLiteral("-rebbranded=1"),
         QStringLiteral("-CustomIcon=0"), QStringLiteral("-debug=1"), QStringLiteral("-shareclipboard=1"),
         QStringLiteral("-multiuser=0")});
    EXPECT_EQ(line.id, QStringLiteral("111222333"));
    EXPECT_EQ(line.idHost, QStringLiteral("444555666"));
    EXPECT_EQ(line.language, QStringLiteral("Italiano"));
    EXPECT_EQ(line.mainPid, 4242);
    EXPECT_EQ(line.name, QStringLiteral("Maria's PC"));
    EXPECT_EQ(line.device, QStringLiteral("PC"));
    EXPECT_TRUE(line.rebranded);
    EXPECT_FALSE(line.customIcon);
    EXPECT_TRUE(line.debug);
    EXPECT_TRUE(line.shareClipboard);
    EXPECT_FALSE(line.multiUser);
}

TEST(DesktopViewerCommandLine, MissingPiecesReadEmptyAndOff) {
    const DesktopViewerCommandLine line =
        DesktopViewerCommandLines::parse({QStringLiteral("zr"), QStringLiteral("-IDHOST=1"), QStringLiteral("-debug=yes")});
    EXPECT_EQ(line.idHost, QStringLiteral("1"));
    EXPECT_TRUE(line.id.isEmpty());
    EXPECT_EQ(line.mainPid, 0);
    EXPECT_FALSE(line.debug);  // only "1" switches on
}

}  // namespace
