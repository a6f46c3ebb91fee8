// The text form: flags written "0" for true, defaults of fields older peers leave out, the two
// orders of "SendMeFile", and messages that must be dropped.

#include "transport/peer_command_text.h"

#include "tests/support/peak_memory.h"
#include "tests/support/program_log_capture.h"
#include "tests/transport/peer_command_fixtures.h"

#include <gtest/gtest.h>

namespace {

struct ReadCase {
    const char* received;  // "ID" stands for the file identifier
    PeerCommand expected;
};

}  // namespace

TEST(PeerCommandText, MissingTrailingFieldsAndUnusableValuesTakeTheirDefaults) {
    using enum PeerCommandType;
    const ReadCase cases[] = {
        // Older peers stop before the numbers and flags; a non-number falls back likewise.
        {"|ReceiveFile|a.txt|C:\\In\\|",
         {.Command = ReceiveFile, .Fname = "a.txt", .DestPath = "C:\\In\\", .FileSize = 0, .Attempt = 1,
          .LungChunk = 60000, .OnFileTransfer = true, .OnClipboard = false}},
        {"|ReceiveFile|a.txt||x|y|z|2|0|",
         {.Command = ReceiveFile, .Fname = "a.txt", .FileSize = 0, .Attempt = 1, .LungChunk = 60000,
          .OnFileTransfer = false, .OnClipboard = true}},
        {"|SendMeFile|C|a.txt|ID|C:\\In\\|",
         {.Command = SendMeFile, .CallerType = TransferCaller::Receiver, .FileId = kTestFileId, .Fname = "a.txt", .DestPath = "C:\\In\\",
          .Attempt = 1, .LungChunk = 1, .OnFileTransfer = true, .OnClipboard = false}},
        // OnFileTransfer is true unless "1", OnClipboard only for "0".
        {"|SendMeFile|C|a.txt|ID||3|x|2|7|",
         {.Command = SendMeFile, .CallerType = TransferCaller::Receiver, .FileId = kTestFileId, .Fname = "a.txt", .Attempt = 3,
          .LungChunk = 1, .OnFileTransfer = true, .OnClipboard = false}},
        {"|SendMeFile|C|a.txt|ID||1|60000|1|0|",
         {.Command = SendMeFile, .CallerType = TransferCaller::Receiver, .FileId = kTestFileId, .Fname = "a.txt", .Attempt = 1,
          .LungChunk = 60000, .OnFileTransfer = false, .OnClipboard = true}},
        // The later order, identifier before name, reads the same.
        {"|SendMeFile|H|ID|C:\\b.txt|D:\\|1|60000|0|1|NCOMP|",
         {.Command = SendMeFile, .CallerType = TransferCaller::Sender, .FileId = kTestFileId, .Fname = "C:\\b.txt", .DestPath = "D:\\",
          .Attempt = 1, .LungChunk = 60000, .OnFileTransfer = true, .OnClipboard = false,
          .FileCompression = "NCOMP"}},
        {"|FileLocked|ID|", {.Command = FileLocked, .FileId = kTestFileId, .FileSize = 0, .OnFileTransfer = true}},
        {"|FileLocked|ID|1|big|", {.Command = FileLocked, .FileId = kTestFileId, .FileSize = 0, .OnFileTransfer = false}},
        {"|InfoFile|C|ID|3|CS|150000|x|0|attr|1|",
         {.Command = InfoFile, .CallerType = TransferCaller::Receiver, .FileId = kTestFileId, .FileSize = 150000, .OnFileTransfer = false,
          .NChunks = 3, .FCheckSum = "CS", .FLastChunkSize = 0, .FileInUse = true, .FileAttribute = 0}},
        {"|VerFFailed|C|ID|",
         {.Command = VerFFailed, .CallerType = TransferCaller::Receiver, .FileId = kTestFileId, .OnFileTransfer = true, .OnClipboard = false,
          .FileInUse = false}},
        {"|VerFFailed|C|ID|1|a|x|R|1|1|",
         {.Command = VerFFailed, .CallerType = TransferCaller::Receiver, .TransferType = u'R', .FileId = kTestFileId, .Fname = "a",
          .FileSize = 0, .OnFileTransfer = true, .OnClipboard = true, .FileInUse = false}},
        // The first ten fields only: 0 milliseconds, length 0, not a file of the transfer window.
        {"|ProgFile|ID|peer|100|a|d|S|50|100|1|H|",
         {.Command = ProgFile, .CallerType = TransferCaller::Sender, .TransferType = u'S', .FileId = kTestFileId, .Fname = "a",
          .DestPath = "d", .FileSize = 100, .OnFileTransfer = false, .OnClipboard = true, .FileProg = 100,
          .ByteReceive = 50, .MSEcToReceiveChunk = 0, .RealLengthLastChunk = 0, .PeerId = "peer"}},
        {"|SendMeChunk|C|ID|x||", {.Command = SendMeChunk, .CallerType = TransferCaller::Receiver, .FileId = kTestFileId, .ReqChunk = 0}},
        {"|SendMeChunk|C|ID|99999999999||", {.Command = SendMeChunk, .CallerType = TransferCaller::Receiver, .FileId = kTestFileId}},
        {"|Checkusum10OK|C|ID|x|", {.Command = Checkusum10OK, .CallerType = TransferCaller::Receiver, .FileId = kTestFileId, .ActChunk = 0}},
        {"|FileComplete|C|ID|0|", {.Command = FileComplete, .CallerType = TransferCaller::Receiver, .FileId = kTestFileId, .StatusCode = "0"}},
        {"|FileError|C|ID|extra|fields|", {.Command = FileError, .CallerType = TransferCaller::Receiver, .FileId = kTestFileId}},
        {"|STRECLI|", {.Command = STRECLI}},
        {"|STDDFI||", {.Command = STDDFI}},
    };
    for (const ReadCase& c : cases)
        ExpectReadsAs(PeerCommandFromText, c.received, c.expected);
}

TEST(PeerCommandText, FlagsAreWrittenByEachCommandsOwnConvention) {
    using enum PeerCommandType;
    struct FlagCase {
        PeerCommand command;
        const char* text;
    };
    const FlagCase cases[] = {
        {{.Command = ReceiveFile, .Fname = "f", .Attempt = 1, .LungChunk = 60000, .OnFileTransfer = false,
          .OnClipboard = true},
         "|ReceiveFile|f||1|60000|0|1|0|"},
        {{.Command = FileLocked, .FileId = kTestFileId, .OnFileTransfer = false}, "|FileLocked|ID|1|0|"},
        // In "VerFFailed" the in-use field is "1" for a failed verification, "0" for a file in use,
        // while its two other flags are "1" for true.
        {{.Command = VerFFailed, .CallerType = TransferCaller::Sender, .FileId = kTestFileId, .OnFileTransfer = true, .FileInUse = false},
         "|VerFFailed|H|ID|1||0||1|0|"},
        {{.Command = InfoFile, .CallerType = TransferCaller::Receiver, .FileId = kTestFileId, .OnFileTransfer = false, .FileInUse = true},
         "|InfoFile|C|ID|0||0|0|0|0|1|||"},
        {{.Command = ProgFile, .OnFileTransfer = true, .OnClipboard = true}, "|ProgFile|||0||||0|0|1||0|0|1|"},
        {{.Command = FileComplete, .CallerType = TransferCaller::Receiver, .FileId = kTestFileId, .StatusCode = "0"}, "|FileComplete|C|ID|0|"},
    };
    for (const FlagCase& c : cases)
        EXPECT_EQ(PeerCommandToText(c.command), WithId(c.text));
}

TEST(PeerCommandText, MalformedCommandsAreDroppedWithALogLine) {
    const struct {
        const char* received;
        const char* reason;
    } cases[] = {
        {"|FileError|C|ID", "the text is cut short"},
        {"|FileError", "the text is cut short"},
        {"|FileError|C|", "FileId is missing"},
        {"|SendMeChunk|C|ID|4|", "FCheckSum is missing"},
        {"|InfoFile|C|ID|x|CS|100|10|1|0|0|", "NChunks is not a number"},
        {"|InfoFile|C|ID|3|CS|big|10|1|0|0|", "FileSize is not a number"},
        {"|InfoFile|C|ID|3|CS|100|10|1|0|", "OnFileTransfer is missing"},
        {"|SendMeFile|C|a.txt|b.txt||1|60000|0|1||", "no field is a file identifier"},
        {"|SendMeFile|C|a.txt|0123456789abcdef0123456789abcdef||1|1|0|1||", "no field is a file identifier"},
        {"|ProgFile|ID|peer|100|a|d|S|50|100|1|", "CallerType is missing"},
    };
    for (const auto& c : cases) {
        ProgramLogCapture log;
        const QString received = WithId(c.received);
        SCOPED_TRACE(received.toStdString());
        EXPECT_EQ(PeerCommandFromText(received).status, PeerCommandReadStatus::Rejected);
        const QString verb = received.section(u'|', 1, 1);
        EXPECT_TRUE(log.text().contains(QStringLiteral("[PeerCommandFromText] %1 dropped, %2: %3")
                                            .arg(verb, QLatin1String(c.reason), received)))
            << log.text().toStdString();
    }
}

TEST(PeerCommandText, AValueHoldingABarIsNotWrittenBecauseItWouldShiftTheFields) {
    ProgramLogCapture log;
    const PeerCommand command{.Command = PeerCommandType::ReceiveFile, .Fname = "/home/ana/a|b.txt"};
    EXPECT_TRUE(PeerCommandToText(command).isEmpty());
    EXPECT_TRUE(log.text().contains(QStringLiteral("[PeerCommandToText] ReceiveFile not written, Fname holds a bar")));
}

TEST(PeerCommandText, TextsAreUtf8AgnosticQStringsAndRoundTripEveryCharacter) {
    const PeerCommand command{.Command = PeerCommandType::SendMeDir, .Fname = "C:\\Fotos 日本\\ñ😀",
                              .DestPath = "D:\\Ziel\\"};
    const QString text = PeerCommandToText(command);
    EXPECT_EQ(text, QStringLiteral("|SendMeDir|C:\\Fotos 日本\\ñ😀|D:\\Ziel\\|"));
    // The channel carries UTF-8: the same text after a round trip through bytes.
    const PeerCommandReadResult read = PeerCommandFromText(QString::fromUtf8(text.toUtf8()));
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.command, command);
}

TEST(PeerCommandText, AMessageOfMillionsOfBarsCostsNoMoreThanTheFieldsItsCommandHas) {
    // 16 MiB, the largest message that arrives whole: split whole it would be 16 million texts.
    const QString bars(16 * 1024 * 1024, u'|');
    const QString known = WithId("|FileError|C|ID|") + bars;
    const QString unknown = QStringLiteral("|NoSuchVerb|") + bars;
    const bool measured = ResetPeakResident();  // where the kernel lets a process do it
    const long before = PeakResidentKiB();
    const PeerCommandReadResult read = PeerCommandFromText(known);
    EXPECT_EQ(PeerCommandFromText(unknown).status, PeerCommandReadStatus::NotInCatalogue);
    if (measured)
        EXPECT_LT(PeakResidentKiB() - before, 128 * 1024) << "KiB taken by reading";
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.command.FileId, kTestFileId);
    // Dropped, it is logged with a bounded part of the text.
    ProgramLogCapture log;
    EXPECT_EQ(PeerCommandFromText(known + u'x').status, PeerCommandReadStatus::Rejected);
    EXPECT_LT(log.text().size(), 400);
}
