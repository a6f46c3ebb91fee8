// The clipboard helpers on a real X server: what the program writes, another program (xclip)
// reads from the X selection, and what another program put there the program reads. This test
// program starts its own virtual display before its application object, on the xcb platform.

#include "ui/clipboard_functions.h"

#include "tests/support/spawned_child.h"
#include "tests/support/xclip_run.h"
#include "tests/support/xvfb_display.h"
#include "ui/clipboard_qt.h"
#include "ui/kit/x_event_fence.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

XvfbDisplay* TestDisplay = nullptr;

TEST(ClipboardFunctions, AnotherProgramReadsTheTextWritten) {
    ASSERT_TRUE(TestDisplay->started());
    const QString text = QStringLiteral("ID 123 456 789 \u00e8\u20ac");
    GF_WriteTXTToClipoard(text);
    EXPECT_EQ(QString::fromUtf8(RunXclip({QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")})),
              text);
    // The clipboard was closed again: it opens at the first attempt.
    ASSERT_TRUE(GF_TryOpenClipboard(1, 50));
    GF_ProgramClipboard()->Close();
}

// xclip holding the clipboard with `text`: it keeps the selection while it runs in the foreground
// (-quiet), reads the text from a file, and is ended by its pid when the object goes.
class XclipHoldingTheClipboard {
public:
    explicit XclipHoldingTheClipboard(const QByteArray& text) {
        QFile file(FFolder.filePath(QStringLiteral("text")));
        if (!FFolder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return;
        file.close();
        const QString program = QStandardPaths::findExecutable(QStringLiteral("xclip"));
        if (program.isEmpty())
            return;
        FXclip = std::make_unique<SpawnedChild>(
            program,
            QStringList{QStringLiteral("-quiet"), QStringLiteral("-i"), QStringLiteral("-selection"),
                        QStringLiteral("clipboard"), file.fileName()},
            TestDisplay->name().toLocal8Bit());
    }
    bool started() const { return FXclip && FXclip->started(); }

private:
    QTemporaryDir FFolder;
    std::unique_ptr<SpawnedChild> FXclip;
};

// The clipboard's text as a second xclip reads it, while this process handles no event at all.
QByteArray ClipboardReadWithoutEvents() {
    return QByteArray::fromStdString(
        RunChildToEnd(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")},
                      {.timeout = std::chrono::seconds(20)})
            .output);
}

// True once a second xclip reads `text` from the clipboard, while this process handles no event;
// false when it did not within 20 s.
bool ReadWithoutEventsSoon(const QByteArray& text) {
    QElapsedTimer waited;
    waited.start();
    while (ClipboardReadWithoutEvents() != text && waited.elapsed() < 20000)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return ClipboardReadWithoutEvents() == text;
}

TEST(ClipboardFunctions, TextAnotherProgramPutIsRead) {
    ASSERT_TRUE(TestDisplay->started());
    const XclipHoldingTheClipboard xclip("from another program");
    ASSERT_TRUE(xclip.started());
    const std::shared_ptr<IClipboard> clipboard = GF_ProgramClipboard();
    // Until xclip has taken the selection, the program's own earlier text is read.
    const QString expected = QStringLiteral("from another program");
    QString read;
    QElapsedTimer waited;
    waited.start();
    while (read != expected && waited.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_TRUE(clipboard->Open());
        read = clipboard->Text();
        clipboard->Close();
    }
    EXPECT_EQ(read, expected);
}

// Another program takes the clipboard while this program handles no event (a host busy with its
// peer): the text the program writes right after still becomes the clipboard's, though the
// program's idea of the server's time is older than the other program's taking.
TEST(ClipboardFunctions, TextWrittenJustAfterAnotherProgramTookTheClipboardHolds) {
    ASSERT_TRUE(TestDisplay->started());
    const XclipHoldingTheClipboard xclip("taken by another program");
    ASSERT_TRUE(xclip.started());
    ASSERT_TRUE(ReadWithoutEventsSoon("taken by another program"));

    GF_WriteTXTToClipoard(QStringLiteral("written after"));
    EXPECT_EQ(QString::fromUtf8(RunXclip({QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")})),
              QStringLiteral("written after"));
}

// Another program copies while this program handles no event: the news of it is on its way when
// work is put behind the fence, and is handled first. (Run at once, the work would come first:
// a file viewer that turned sharing on then reported the copy made before.)
TEST(XEventFence, WorkBehindTheFenceComesAfterTheEventsAlreadySent) {
    ASSERT_TRUE(TestDisplay->started());
    XEventFence fence;
    QStringList seen;
    const QMetaObject::Connection watch = QObject::connect(
        QGuiApplication::clipboard(), &QClipboard::changed, [&seen](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard)
                seen << QStringLiteral("copied");
        });
    const XclipHoldingTheClipboard xclip("copied before the fence");
    ASSERT_TRUE(xclip.started());
    ASSERT_TRUE(ReadWithoutEventsSoon("copied before the fence"));
    fence.after([&seen] { seen << QStringLiteral("fence"); });
    QElapsedTimer waited;
    waited.start();
    while (!seen.contains(QStringLiteral("fence")) && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QObject::disconnect(watch);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("copied"), QStringLiteral("fence")})) << seen.join(u',').toStdString();
}

TEST(ClipboardFunctions, OpeningIsOneHolderAtATime) {
    EXPECT_FALSE(GF_TryOpenClipboard(0, 50));
    ASSERT_TRUE(GF_TryOpenClipboard(1, 50));
    // Held: further attempts fail, a write leaves the clipboard alone.
    EXPECT_FALSE(GF_TryOpenClipboard(3, 10));
    GF_ProgramClipboard()->SetText(QStringLiteral("held"));
    GF_WriteTXTToClipoard(QStringLiteral("not written"));
    EXPECT_EQ(GF_ProgramClipboard()->Text(), QStringLiteral("held"));
    GF_ProgramClipboard()->Close();
    EXPECT_TRUE(GF_TryOpenClipboard(1, 50));
    GF_ProgramClipboard()->Close();
}

}  // namespace

int main(int argc, char** argv) {
    XvfbDisplay display(640, 480);
    TestDisplay = &display;
    if (display.started()) {
        qputenv("DISPLAY", display.name().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    return result;
}
