// The viewer's requests byte for byte: the main program's link reads them by key, and the
// signalling message it makes of "candidate" needs the label as a number it can write back.

#include "apps/desktopviewer/viewer_request_lines.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* Name;
    QString Line;
    const char* Expected;
};

TEST(ViewerRequestLines, WriteEveryKeyInOrderAsText) {
    const ViewerConnectionRoute route{QStringLiteral("1.2.3.4"), QStringLiteral("host"), QStringLiteral("1.2.3.4"),
                                      QStringLiteral("udp"),     QStringLiteral("relay"), QStringLiteral("5.6.7.8"),
                                      QStringLiteral("tcp")};
    const Case cases[] = {
        {"createsuccess", ViewerRequestLines::createSuccess(QStringLiteral("answer"), QStringLiteral("v=0\r\na=x/y\r\n")),
         R"({"command":"createsuccess","type":"answer","sdp":"v=0\r\na=x/y\r\n"})"},
        {"candidate", ViewerRequestLines::candidate(0, QStringLiteral("0"), QStringLiteral("candidate:1 1 UDP 2 127.0.0.1 5 typ host")),
         R"({"command":"candidate","label":"0","id":"0","candidate":"candidate:1 1 UDP 2 127.0.0.1 5 typ host"})"},
        {"CONTOHOST", ViewerRequestLines::controlConnectToHost(QStringLiteral("222")), R"({"command":"CONTOHOST","id":"222"})"},
        {"RIGHTS", ViewerRequestLines::rights(true, false, true),
         R"({"command":"RIGHTS","AllowControl":"1","AllowFileSharing":"0","ShareClipboard":"1"})"},
        {"CONSTAT", ViewerRequestLines::connectionStats(QStringLiteral("222"), QStringLiteral("g"), route),
         R"({"command":"CONSTAT","RemoteHost":"222","RemoteIP":"1.2.3.4","RemoteCandidateType":"host","RemoteCandidateIp":"1.2.3.4","RemoteCandidateProtocol":"udp","LocalCandidateType":"relay","LocalCandidateIp":"5.6.7.8","LocalCandidateProtocol":"tcp","GuidHost":"g"})"},
        {"Answer", ViewerRequestLines::answer(QStringLiteral("222"), VQ_Lower), R"({"command":"Answer","id":"222","VideoQuality":"VQ_Lower"})"},
        {"CRECHAT", ViewerRequestLines::createChat(QStringLiteral("222")), R"({"command":"CRECHAT","id":"222"})"},
        {"OPENCHAT", ViewerRequestLines::openChat(QStringLiteral("222")), R"({"command":"OPENCHAT","id":"222"})"},
        {"REFTOP", ViewerRequestLines::printFile(QStringLiteral("/tmp/a.pdf"), QStringLiteral("Invoice")),
         R"({"command":"REFTOP","FileName":"/tmp/a.pdf","TitleDoc":"Invoice"})"},
        {"REPREV", ViewerRequestLines::printProgress(QStringLiteral("OPSHOWP"), 40, 2, 3),
         R"({"command":"REPREV","op":"OPSHOWP","Progress":"40","Sendign":"2","ToSend":"3"})"},
        {"DISTOHOST", ViewerRequestLines::disconnectedFromHost(QStringLiteral("222"), 75, QStringLiteral("S-1")),
         R"({"command":"DISTOHOST","target_host_id":"222","effective_time":"75","session_id":"S-1"})"},
        {"UPDSST", ViewerRequestLines::sessionThumbnail(QStringLiteral("222"), 75, QStringLiteral("Local\\ZRThumb7"), 164, 110),
         R"({"command":"UPDSST","id":"222","time_passed":"75","img_name":"Local\\ZRThumb7","img_width":"164","img_height":"110","buff_size":"54120"})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.Line.toStdString(), c.Expected) << c.Name;
}

}  // namespace
