// Remote printing between two installations, each on a display of its own: a document printed on
// the host's remote printer (its driver installed into a spooler of the test's own) travels from
// the spooler through the driver's backend and printer program to the host's program, from there
// to the controller's desktop viewer, and reaches the print preview the controller's program
// starts (the companion stand-in, which records what it is told) byte for byte; both sides show
// the progress of it. The host's user may abort the sending: both sides end it, and nothing of
// the document stays on either.

#include "foundation/pipe_json.h"
#include "tests/endtoend/two_installations.h"
#include "tests/support/file_helpers.h"
#include "tests/support/private_cups.h"
#include "tests/support/scoped_environment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <csignal>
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

// Every document of a data root (the host's job folder, the viewer's folder, the temporary files).
QStringList DocumentsBelow(const QString& root) {
    QStringList found;
    QDirIterator files(root, {QStringLiteral("*.pdf")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
        found << files.next();
    return found;
}

// How often `text` stands in the desktop-control component's logs below a data root.
qsizetype CountInComponentLogs(const QString& root, const QString& text) {
    qsizetype count = 0;
    QDirIterator logs(root, {QStringLiteral("ZRTC_DControl*")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (logs.hasNext())
        count += QString::fromUtf8(ReadWholeFile(logs.next())).count(text);
    return count;
}

// The two installations connected, the host's remote printer installed into a spooler of the
// test's own.
class RemotePrinting : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.started());
        ASSERT_EQ(pair.start(), "");
        ASSERT_TRUE(pair.paintHostScreen());
        ASSERT_TRUE(pair.connectFromController(pair.hostId(), pair.hostPassword()));
        ASSERT_TRUE(TwoInstallations::waitUntil([&] { return pair.controllerShowsHostColour(); }, 90s));
        ASSERT_TRUE(cups.started());
        ASSERT_EQ(cups.installRemotePrinterDriver(QDir(qEnvironmentVariable("ZR_BUILD_BIN")).filePath(QStringLiteral("SetupRemotePrinter.zip")),
                                                  pair.host().dataRoot()),
                  "");
    }
    void TearDown() override {
        if (!HasFailure())
            return;
        pair.controller().screen().save(QStringLiteral("remote_printing_controller_%1.png").arg(::getpid()));
        pair.host().screen().save(QStringLiteral("remote_printing_host_%1.png").arg(::getpid()));
        std::printf("controller log:\n%s\n", qPrintable(pair.controller().programLog().right(8000)));
        std::printf("host log:\n%s\n", qPrintable(pair.host().programLog().right(8000)));
        std::printf("spooler log:\n%s\n", cups.errorLog().c_str());
    }
    QString hostJobFolder() { return pair.host().dataRoot() + QStringLiteral("/machine/RemotePrinter"); }

    QTemporaryDir records;
    // The companions of both installations record what they are told.
    const ScopedEnvironment recording{"ZR_COMPANION_RECORDS", records.path().toStdString()};
    LocalServiceProgram service{qEnvironmentVariable("ZR_BUILD_BIN")};
    TwoInstallations pair{qEnvironmentVariable("ZR_BUILD_BIN"), service};
    PrivateCups cups{{QStringLiteral("ZANDREX_DATA_ROOT=") + pair.host().dataRoot()}};
};

TEST_F(RemotePrinting, ADocumentPrintedOnTheHostReachesTheControllersPreviewByteForByte) {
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
    EXPECT_TRUE(TwoInstallations::waitUntil([&] { return QDir(hostJobFolder()).entryList(QDir::Files).isEmpty(); }, 60s));
}

// The host's user presses "Abort" while the document is on its way. The controller's viewer is
// held still meanwhile (SIGSTOP), so that the sending cannot finish first on a fast machine; the
// session outlives that moment. The host tells the controller once, drops its copy and closes its
// window; the controller's progress ends with no document kept and no preview started. A document
// printed afterwards is taken from the printer program and goes nowhere.
TEST_F(RemotePrinting, AbortOnTheHostEndsTheSendingOnBothSidesAndLeavesNoDocument) {
    // Hundreds of the transfer's chunks, within what a receiver accepts.
    QByteArray pdf("%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\nstream\n");
    pdf += SeededRandomBytes(90 * 1000 * 1000, 106);
    pdf += "\nendstream\n%%EOF\n";
    const QString document = QDir(records.path()).filePath(QStringLiteral("large.pdf"));
    ASSERT_TRUE(WriteWholeFile(document, pdf));
    pdf.clear();
    const std::optional<Installation::ShownWindow> viewer = pair.controller().companionWindow();
    ASSERT_TRUE(viewer && viewer->processId != 0);
    // The host's user reaches the program's windows.
    pair.uncoverHostScreen();
    ASSERT_GT(cups.print(kQueue, document), 0);

    const auto hostSends = [&] {
        for (const QString& text : pair.host().shownTexts(QStringLiteral("MessageLabel")))
            if (text.startsWith(QStringLiteral("Sending document to print ")))
                return true;
        return false;
    };
    ASSERT_TRUE(TwoInstallations::waitUntil(hostSends, 120s));
    // Held for the moment of the click only: a controller silent for long ends the session.
    ASSERT_EQ(::kill(pid_t(viewer->processId), SIGSTOP), 0);
    auto resumeViewer = qScopeGuard([&] { ::kill(pid_t(viewer->processId), SIGCONT); });
    // The host's progress window, its program's one dialog, is brought above the main window.
    const std::vector<Installation::ShownWindow> hostDialogs = pair.host().dialogs();
    for (const Installation::ShownWindow& dialog : hostDialogs)
        pair.host().raise(dialog);
    const bool clicked = !hostDialogs.empty() && pair.host().clickWidget(QStringLiteral("btnAnnulla"));
    const bool closed = clicked && TwoInstallations::waitUntil([&] { return !pair.host().shownWidget(QStringLiteral("btnAnnulla")); }, 20s);
    resumeViewer.dismiss();
    ::kill(pid_t(viewer->processId), SIGCONT);
    ASSERT_TRUE(clicked);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(TwoInstallations::waitUntil([&] { return QDir(hostJobFolder()).entryList(QDir::Files).isEmpty(); }, 60s));

    // The controller hears of it and ends the reception: its progress window closes.
    EXPECT_TRUE(TwoInstallations::waitUntil(
        [&] {
            return pair.controller().programLog().contains(QStringLiteral("[TFHideProceduresInfo.FormClose] Closing")) &&
                   !pair.controller().shownWidget(QStringLiteral("btnAnnulla"));
        },
        90s));
    // Told once, the one controller with a job queued.
    const QString told = QStringLiteral("[StopSendFileToControlPrinter] Send |AFTP| to");
    EXPECT_TRUE(TwoInstallations::waitUntil([&] { return CountInComponentLogs(pair.host().dataRoot(), told) > 0; }, 30s));
    EXPECT_EQ(CountInComponentLogs(pair.host().dataRoot(), told), 1);

    // A document printed now is answered and kept from the controller: no window, nothing sent.
    const QString second = QDir(records.path()).filePath(QStringLiteral("second.pdf"));
    ASSERT_TRUE(WriteWholeFile(second, QByteArray("%PDF-1.4\n%%EOF\n")));
    ASSERT_GT(cups.print(kQueue, second), 0);
    EXPECT_TRUE(TwoInstallations::waitUntil(
        [&] { return cups.run(QStringLiteral("lpstat"), {QStringLiteral("-o"), kQueue}).output.empty(); }, 90s));
    EXPECT_FALSE(pair.host().shownWidget(QStringLiteral("btnAnnulla")));
    EXPECT_EQ(pair.host().programLog().count(QStringLiteral("[TPipeServer.PipeServerOnDataIn] PRINT {")), 2);
    EXPECT_EQ(pair.host().programLog().count(QStringLiteral("[TPipeServer.PipeServerOnDataIn] SendFileToControlPrinter ")), 1);

    // Nothing of the aborted document stays with the controller, and no preview was started.
    EXPECT_TRUE(PreviewFiles(records.path()).isEmpty());
    EXPECT_TRUE(DocumentsBelow(pair.controller().dataRoot()).isEmpty()) << DocumentsBelow(pair.controller().dataRoot()).join('|').toStdString();
    EXPECT_FALSE(pair.controllerShowsDialog(QStringLiteral("Warning")));
}

}  // namespace
