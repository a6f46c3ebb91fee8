#include "transport/sdp_codec_utils.h"

#include <gtest/gtest.h>

namespace {

// An offer in the shape the engines produce: audio, video, data; CR LF breaks and a final one.
QString Offer(const QString& videoMLine) {
    const QStringList lines = {
        "v=0",
        "o=- 4611731400430051336 2 IN IP4 127.0.0.1",
        "s=-",
        "t=0 0",
        "a=group:BUNDLE 0 1 2",
        "m=audio 9 UDP/TLS/RTP/SAVPF 111 0",
        "c=IN IP4 0.0.0.0",
        "a=mid:0",
        "a=rtpmap:111 opus/48000/2",
        "a=fmtp:111 minptime=10;useinbandfec=1",
        "a=rtpmap:0 PCMU/8000",
        videoMLine,
        "c=IN IP4 0.0.0.0",
        "a=mid:1",
        "a=rtpmap:96 VP8/90000",
        "a=rtcp-fb:96 nack",
        "a=rtpmap:97 rtx/90000",
        "a=fmtp:97 apt=96",
        "a=rtpmap:98 VP9/90000",
        "a=fmtp:98 profile-id=0",
        "a=rtpmap:100 VP9/90000",
        "a=fmtp:100 profile-id=2",
        "a=rtpmap:102 H264/90000",
        "a=fmtp:102 level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=42e01f",
        "a=rtpmap:104 H264/90000",
        "a=fmtp:104 level-asymmetry-allowed=1;profile-level-id=42e01f",
        "a=rtpmap:106 H264/90000",
        "a=fmtp:106 level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=640c1f",
        "a=rtpmap:45 AV1/90000",
        "m=application 9 UDP/DTLS/SCTP webrtc-datachannel",
        "a=mid:2",
        "a=sctp-port:5000",
        "",
    };
    return lines.join("\r\n");
}

const QString IncomingVideo = QStringLiteral("m=video 9 UDP/TLS/RTP/SAVPF 96 97 98 100 102 104 106 45");

TEST(ReorderVideoCodecs, OrdersTheExampleOfferByEachPreference) {
    struct Case {
        const char* what;
        TVideoCodecPreference preference;
        const char* expectedMLine;
    } cases[] = {
        {"H264 first", H264CodecPreference, "m=video 9 UDP/TLS/RTP/SAVPF 106 102 104 100 98 96 97 45"},
        {"VP9 first", VP9CodecPreference, "m=video 9 UDP/TLS/RTP/SAVPF 100 98 106 102 104 45 96 97"},
        {"AV1 first", AV1CodecPreference, "m=video 9 UDP/TLS/RTP/SAVPF 45 106 102 104 100 98 96 97"},
    };
    for (const Case& c : cases) {
        // Only the m=video line changes; every other line, the audio section included, stays.
        EXPECT_EQ(ReorderVideoCodecs(Offer(IncomingVideo), c.preference), Offer(c.expectedMLine)) << c.what;
    }
}

TEST(ReorderVideoCodecs, KeepsLineCountAndNormalisesBreaksToCrLf) {
    const QString mLine = QStringLiteral("m=video 9 RTP/AVP 96 102");
    const QString body = QStringLiteral("a=rtpmap:96 VP8/90000|a=rtpmap:102 H264/90000");
    const QString reordered = QStringLiteral("m=video 9 RTP/AVP 102 96");
    struct Case {
        const char* what;
        QString in, out;
    } cases[] = {
        {"CR LF with a final break", "v=0\r\n" + mLine + "\r\n" + QString(body).replace("|", "\r\n") + "\r\n",
         "v=0\r\n" + reordered + "\r\n" + QString(body).replace("|", "\r\n") + "\r\n"},
        {"bare LF breaks", "v=0\n" + mLine + "\n" + QString(body).replace("|", "\n") + "\n",
         "v=0\r\n" + reordered + "\r\n" + QString(body).replace("|", "\r\n") + "\r\n"},
        {"no final break", "v=0\r\n" + mLine + "\r\n" + QString(body).replace("|", "\r\n"),
         "v=0\r\n" + reordered + "\r\n" + QString(body).replace("|", "\r\n")},
        {"a lone CR stays inside its line", "v=0\rs=-\n" + mLine + "\n", "v=0\rs=-\r\n" + mLine + "\r\n"},
        {"no video at all", "v=0\nm=audio 9 RTP/AVP 0\na=rtpmap:0 PCMU/8000\n",
         "v=0\r\nm=audio 9 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n"},
        {"empty text", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReorderVideoCodecs(c.in, H264CodecPreference), c.out) << c.what;
}

TEST(ReorderVideoCodecs, ReordersEachVideoSectionOnItsOwnAndLeavesAudioBetweenThem) {
    const QString in = QStringLiteral(
        "v=0\r\n"
        "m=video 9 RTP/AVP 96 102\r\n"
        "a=rtpmap:96 VP8/90000\r\n"
        "a=rtpmap:102 H264/90000\r\n"
        "m=audio 9 RTP/AVP 8 0 96\r\n"
        "a=rtpmap:8 PCMA/8000\r\n"
        "a=rtpmap:0 PCMU/8000\r\n"
        "a=rtpmap:96 H264/90000\r\n"
        "M=VIDEO 9 RTP/AVP 102 96 98\r\n"
        "A=RTPMAP:96 vp9/90000\r\n"
        "a=rtpmap:102 VP8/90000\r\n"
        "a=rtpmap:98 H264/90000\r\n");
    // Only the two m=video lines change; the audio section keeps its H264 payload where it is.
    const QString expected = QString(in)
                                 .replace("m=video 9 RTP/AVP 96 102", "m=video 9 RTP/AVP 102 96")
                                 .replace("M=VIDEO 9 RTP/AVP 102 96 98", "M=VIDEO 9 RTP/AVP 98 96 102");
    ASSERT_NE(expected, in);
    EXPECT_EQ(ReorderVideoCodecs(in, H264CodecPreference), expected);
}

TEST(ReorderOneVideoSection, SectionCases) {
    struct Case {
        const char* what;
        QStringList section;
        TVideoCodecPreference preference;
        QString expected;
    } cases[] = {
        {"no payload after the protocol", {"m=video 9 UDP/TLS/RTP/SAVPF"}, H264CodecPreference,
         "m=video 9 UDP/TLS/RTP/SAVPF"},
        {"no payload, odd blanks kept", {"m=video  9   RTP/AVP  "}, H264CodecPreference, "m=video  9   RTP/AVP  "},
        {"several blanks become one", {"m=video  9   RTP/AVP  96    102 ", "a=rtpmap:96 VP8/90000",
                                       "a=rtpmap:102 H264/90000"},
         H264CodecPreference, "m=video 9 RTP/AVP 102 96"},
        {"a payload without rtpmap has rank 3", {"m=video 9 RTP/AVP 120 96", "a=rtpmap:96 VP8/90000"},
         H264CodecPreference, "m=video 9 RTP/AVP 96 120"},
        {"the fourth codec shares rank 3 with the unknown", {"m=video 9 RTP/AVP 120 96", "a=rtpmap:96 VP8/90000"},
         VP9CodecPreference, "m=video 9 RTP/AVP 120 96"},
        {"HEVC counts as H265, AV1X as AV1",
         {"m=video 9 RTP/AVP 49 35 96", "a=rtpmap:49 HEVC/90000", "a=rtpmap:35 AV1X/90000", "a=rtpmap:96 VP8/90000"},
         AV1CodecPreference, "m=video 9 RTP/AVP 35 49 96"},
        {"equal mode and profile: the higher level first",
         {"m=video 9 RTP/AVP 102 108", "a=rtpmap:102 H264/90000", "a=rtpmap:108 H264/90000",
          "a=fmtp:102 packetization-mode=1;profile-level-id=42e01f",
          "a=fmtp:108 packetization-mode=1;profile-level-id=42e034"},
         H264CodecPreference, "m=video 9 RTP/AVP 108 102"},
        {"a later rtpmap line replaces an earlier one",
         {"m=video 9 RTP/AVP 96 102", "a=rtpmap:96 VP8/90000", "a=rtpmap:102 H264/90000", "a=rtpmap:102 VP8/90000"},
         H264CodecPreference, "m=video 9 RTP/AVP 96 102"},
        {"AV1: higher profile, then higher level first",
         {"m=video 9 RTP/AVP 45 46 47", "a=rtpmap:45 AV1/90000", "a=rtpmap:46 AV1/90000", "a=rtpmap:47 AV1/90000",
          "a=fmtp:45 profile=0;level-idx=5", "a=fmtp:46 profile=0;level-idx=8", "a=fmtp:47 profile=1;level-idx=1"},
         AV1CodecPreference, "m=video 9 RTP/AVP 47 46 45"},
        {"a token that is not a number is kept as it is",
         {"m=video 9 RTP/AVP abc 96 x7", "a=rtpmap:96 VP8/90000"}, H264CodecPreference,
         "m=video 9 RTP/AVP 96 abc x7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReorderOneVideoSection(c.section, 0, c.section.size() - 1, c.preference), c.expected) << c.what;
}

TEST(SdpCodecParameters, ReadsParametersAsTheEnginesWriteThem) {
    struct Case {
        QString params, name, value;
    } cases[] = {
        {"level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=42e01f", "profile-level-id", "42e01f"},
        {" Packetization-Mode = 1 ; apt=96", "packetization-mode", "1"},
        {"apt=96;apt=97", "apt", "96"},
        {"usedtx;apt", "apt", ""},
        {"profile-id=2", "x-google-profile-id", ""},
        {"a=b=c", "a", "b=c"},
        {"", "apt", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetFmtpParam(c.params, c.name), c.value) << c.params.toStdString();
}

TEST(SdpCodecParameters, RanksProfilesAndLevels) {
    struct H264Case {
        QString id;
        int32_t profile, level;
    } h264[] = {
        {"640c1f", 0, 255 - 0x1f}, {"4D0032", 1, 255 - 0x32}, {"42e01f", 2, 255 - 0x1f}, {"42C034", 2, 255 - 0x34},
        {"42001f", 3, 255 - 0x1f}, {"f4001f", 4, 255 - 0x1f}, {"6", 4, 255}, {"42e01", 2, 255}, {"42e0zz", 2, 255},
        {"", 4, 255},
    };
    for (const H264Case& c : h264) {
        EXPECT_EQ(H264ProfileRankOf(c.id), c.profile) << c.id.toStdString();
        EXPECT_EQ(H264LevelRankOf(c.id), c.level) << c.id.toStdString();
    }
    struct FmtpCase {
        QString fmtp;
        int32_t rank;
    };
    for (const FmtpCase& c : {FmtpCase{"profile-id=2", 0}, FmtpCase{"profile-id=0", 1}, FmtpCase{"profile-id=1", 2},
                              FmtpCase{"profile-id=3", 3}, FmtpCase{"x-google-profile-id=2", 0}, FmtpCase{"", 4}})
        EXPECT_EQ(Vp9ProfileRankOf(c.fmtp), c.rank) << c.fmtp.toStdString();
    for (const FmtpCase& c :
         {FmtpCase{"", 3331}, FmtpCase{"profile=2;bit-depth=12;chroma-subsampling=4:4:4;tier=1", 0},
          FmtpCase{"profile=1;bit-depth=10;chroma-subsampling=422;tier=0", 1111},
          FmtpCase{"profile=0;bit-depth=8;chroma-subsampling=420", 2221},
          FmtpCase{"profile=0;chroma-subsampling=YUV411", 2321}, FmtpCase{"chroma-subsampling=mono;profile=7", 3331}})
        EXPECT_EQ(Av1ProfileScoreOf(c.fmtp), c.rank) << c.fmtp.toStdString();
    for (const FmtpCase& c : {FmtpCase{"level-idx=5", 250}, FmtpCase{"level-idx=0", 255},
                              FmtpCase{"level-idx=256", 255}, FmtpCase{"level-idx=-1", 255}, FmtpCase{"", 255}})
        EXPECT_EQ(Av1LevelRankOf(c.fmtp), c.rank) << c.fmtp.toStdString();
}

}  // namespace

namespace {

// A video section of `count` payloads: H.264, VP8 and retransmission payloads pointing at each
// other, every one with its own rtpmap and fmtp line.
QString CraftedVideoSection(int count) {
    QString mLine = QStringLiteral("m=video 9 UDP/TLS/RTP/SAVPF");
    QString attributes;
    const char* codecs[] = {"H264", "VP8", "rtx", "VP9", "AV1"};
    for (int pt = 0; pt < count; ++pt) {
        mLine += QStringLiteral(" %1").arg(pt);
        attributes += QStringLiteral("a=rtpmap:%1 %2/90000\r\na=fmtp:%1 apt=%3;profile-level-id=42e01f\r\n")
                          .arg(pt)
                          .arg(QLatin1String(codecs[pt % 5]))
                          .arg(count - pt);
    }
    return mLine + QStringLiteral("\r\n") + attributes;
}

}  // namespace

TEST(ReorderVideoCodecs, ADescriptionTheLibraryWouldRefuseForItsSizeComesBackUnchanged) {
    const QString head = QStringLiteral("v=0\r\nm=audio 9 RTP/AVP 0\r\n");
    const QString crafted[] = {
        head + CraftedVideoSection(60000),                   // one section of 60,000 payloads
        head + QStringLiteral("m=video 9 RTP/AVP 96\r\n").repeated(200000),  // 200,000 sections
        head + QStringLiteral("m=video 9 RTP/AVP ") + QStringLiteral("96 ").repeated(1300000),
    };
    for (const QString& sdp : crafted) {
        ASSERT_GT(sdp.size(), 3 * 1024 * 1024);
        EXPECT_EQ(ReorderVideoCodecs(sdp, H264CodecPreference), sdp);
    }
    // At the limit a description is still reordered.
    const QString small = head + QStringLiteral("m=video 9 RTP/AVP 96 102\r\na=rtpmap:96 VP8/90000\r\n"
                                                "a=rtpmap:102 H264/90000\r\n");
    const QString atLimit = small + QString(kMaxReorderedDescriptionLength - small.size(), u'x');
    EXPECT_EQ(ReorderVideoCodecs(atLimit, H264CodecPreference),
              QString(atLimit).replace("RTP/AVP 96 102", "RTP/AVP 102 96"));
}
