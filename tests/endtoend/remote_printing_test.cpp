// Remote printing between two installations, each on a display of its own: a document printed on
// the host's remote printer (its driver installed into a spooler of the test's own) travels from
// the spooler through the driver's backend and printer program to the host's program, from there
// to the controller's desktop viewer, and reaches the print preview the controller's program
// starts (the companion stand-in, which records what it is told) byte for byte; both sides show
// the progress of it.

#include "foundation/pipe_json.h"
#include "tests/endtoend/two_installations.h"
#include "tests/support/file_helpers.h"
#include "tests/support/private_cups.h"
#include "tests/support/scoped_environment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

const QString kQueue = QStringLiteral("DuvareDeridoVaderav");

// The file every print preview of the records folder was given (PRTHIFI); empty while none was.
QStringList PreviewFiles(const QString& records) {
    QStringList files;
    for (const QString& name : QDir(records).entryList({QStringLiteral("ZRPRPRW-*.jsonl")}, QDir::Files)) {
        const QList<QByteArray> lines = ReadWholeFile(QDir(records).filePath(name)).split('\n');
        for (const QByteArray& line : lines) {
            const PipeJsonReader message(QString::fromUtf8(line));
            if (message.textOr("$.command") == QLatin1String("PRTHIFI"))
                files << message.textOr("$.file");
        }
    }
    return files;
}

// A document of a few hundred kilobytes: several of the transfer's chunks.
QByteArray Document() {
    QByteArray pdf("%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\nstream\n");
    pdf += SeededRandomBytes(450000, 103);
    pdf += "\nendstream\n%%EOF\n";
    return pdf;
}

TEST(RemotePrinting, ADocumentPrintedOnTheHostReachesTheControllersPreviewByteForByte) {
    QTemporaryDir records;
    // The companions of both installations record what they are told.
    const ScopedEnvironment recording("ZR_COMPANION_RECORDS", records.path().toStdString());
    LocalServiceProgram service(qEnvironmentVariable("ZR_BUILD_BIN"));
    ASSERT_TRUE(service.started());
    TwoInstallations pair(qEnvironmentVariable("ZR_BUILD_BIN"), service);
    ASSERT_EQ(pair.start(), "");
    const auto dumpOnFailure = qScopeGuard([&] {
        if (!::testing::Test::HasFailure())
            return;
        pair.controller().screen().save(QStringLiteral("remote_printing_controller_%1.png").arg(::getpid()));
        pair.host().screen().save(QStringLiteral("remote_printing_host_%1.png").arg(::getpid()));
        std::printf("controller log:\n%s\n", qPrintable(pair.controller().programLog().right(8000)));
        std::printf("host log:\n%s\n", qPrintable(pair.host().programLog().right(8000)));
    });
    ASSERT_TRUE(pair.paintHostScreen());
    ASSERT_TRUE(pair.connectFromController(pair.hostId(), pair.hostPassword()));
    ASSERT_TRUE(TwoInstallations::waitUntil([&] { return pair.controllerShowsHostColour(); }, 90s));

    PrivateCups cups{{QStringLiteral("ZANDREX_DATA_ROOT=") + pair.host().dataRoot()}};
    ASSERT_TRUE(cups.started());
    ASSERT_EQ(cups.installRemotePrinterDriver(QDir(qEnvironmentVariable("ZR_BUILD_BIN")).filePath(QStringLiteral("SetupRemotePrinter.zip")),
                                              pair.host().dataRoot()),
              "");
    const QByteArray pdf = Document();
    const QString document = QDir(records.path()).filePath(QStringLiteral("statement.pdf"));
    ASSERT_TRUE(WriteWholeFile(document, pdf));
    ASSERT_GT(cups.print(kQueue, document), 0);

    // What the host's progress window says on the way (it closes when the file has gone).
    QStringList hostTexts;
    const bool previewed = TwoInstallations::waitUntil(
        [&] {
            for (const QString& text : pair.host().shownTexts(QStringLiteral("MessageLabel")))
                if (!hostTexts.contains(text))
                    hostTexts << text;
            return !PreviewFiles(records.path()).isEmpty();
        },
        120s);
    ASSERT_TRUE(previewed) << cups.errorLog();
    const QStringList files = PreviewFiles(records.path());
    ASSERT_EQ(files.size(), 1) << files.join('|').toStdString();
    EXPECT_EQ(ReadWholeFile(files[0]), pdf);

    // The host showed its progress window for the job: first making the document, then sending it.
    EXPECT_TRUE(pair.host().programLog().contains(QStringLiteral("[TPrimaryForm.ShowRemotePrinterWindow] SetWindowMessage 0")));
    for (const QString& text : hostTexts)
        EXPECT_TRUE(text == QStringLiteral("Creating document to print") || text.startsWith(QStringLiteral("Sending document to print ")))
            << text.toStdString();
    // The controller showed the reception's progress (its viewer's report) and closed it again.
    const QString controllerLog = pair.controller().programLog();
    EXPECT_TRUE(controllerLog.contains(QStringLiteral("[TPrimaryForm.ShowRemotePrinterWindow] SetWindowMessage 0")));
    EXPECT_TRUE(controllerLog.contains(QStringLiteral("[TFHideProceduresInfo.FormClose] Closing")));
    // Neither side warned about a missing controller.
    EXPECT_FALSE(pair.controllerShowsDialog(QStringLiteral("Warning")));
    EXPECT_FALSE(pair.hostDialog().has_value()) << pair.hostDialog()->title.toStdString();
    // The host sent the document and deleted its copy.
    EXPECT_TRUE(TwoInstallations::waitUntil(
        [&] { return QDir(pair.host().dataRoot() + QStringLiteral("/machine/RemotePrinter")).entryList(QDir::Files).isEmpty(); }, 60s));
}

}  // namespace
