// A text that begins with U+FEFF (the character a byte-order mark is made of) is a text like any
// other on the signalling link: both writers keep it, and what they write reads back the same.

#include "server/login_frames.h"
#include "server/server_frame_reader.h"
#include "server/signalling_frame_writers.h"

#include "tests/support/qt_gtest_printers.h"

#include <gtest/gtest.h>

namespace {

TEST(SignallingFrameWriters, ATextLedByAByteOrderMarkRoundTripsThroughBothWriters) {
    const QString texts[] = {
        QStringLiteral("\uFEFF"),
        QStringLiteral("\uFEFFB\u00fcro"),
        QStringLiteral("\uFEFF\uFEFFtwice"),
        QStringLiteral("B\u00fcro\uFEFF"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const nlohmann::ordered_json frame = {{"msg", "x"}, {"computer_descr", text.toStdString()}};
        for (const QString& written : {AsciiFrameText(frame), PlainFrameText(frame)}) {
            const std::optional<ServerFrame> read = ReadServerFrame(written);
            ASSERT_TRUE(read) << written.toStdString();
            EXPECT_EQ(read->text("computer_descr"), text) << written.toStdString();
        }
        EXPECT_EQ(FrameUtf8Text(text.toStdString()), text);
    }
}

TEST(SignallingFrameWriters, TheAsciiWriterWritesTheMarkAsItsEscape) {
    LoginFrameFacts facts;
    facts.computerDescr = QStringLiteral("\uFEFFB\u00fcro");
    EXPECT_TRUE(UpdateLogin1Frame(facts).contains(QStringLiteral(R"("computer_descr":"\ufeffB\u00fcro")")))
        << UpdateLogin1Frame(facts).toStdString();
    EXPECT_TRUE(CrateJoinMessageStr(facts).contains(QStringLiteral("\"computer_descr\":\"\uFEFFB\u00fcro\"")));
}

}  // namespace
