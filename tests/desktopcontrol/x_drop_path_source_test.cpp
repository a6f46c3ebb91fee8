// Drop-target detection on a real X server: the pointer over the root window or over a window
// that declares itself the desktop finds the desktop folder once; over any other window nothing
// comes; detections started together run one after the other; a lost server ends a detection,
// not the process.


#include "desktopcontrol/x_drop_path_source.h"
#include "tests/support/poll_until.h"
#include "tests/support/xvfb_display.h"

#include <gtest/gtest.h>
// After gtest: Xlib defines None and Bool as macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A detection's handler: what it was given, and how many ran at once.
struct Calls {
    std::mutex Lock;
    std::vector<QStringList> Received;
    std::atomic<int> Inside{0};
    std::atomic<int> MostInside{0};

    void operator()(const QStringList& Paths) {
        const int inside = ++Inside;
        int most = MostInside;
        while (inside > most && !MostInside.compare_exchange_weak(most, inside)) {
        }
        std::this_thread::sleep_for(50ms);  // a slow handler: a second detection must wait for it
        {
            std::lock_guard guard(Lock);
            Received.push_back(Paths);
        }
        --Inside;
    }
    size_t count() {
        std::lock_guard guard(Lock);
        return Received.size();
    }
};

class XDropPathSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Server.started());
        Client = XOpenDisplay(Server.name().toLocal8Bit().constData());
        ASSERT_NE(Client, nullptr);
        Plain = MapWindow(100, 100, 200, 200, false);
        DesktopWindow = MapWindow(600, 100, 300, 300, true);
        Detector = std::make_shared<XDropPathSource>(Server.name().toStdString());
        Detector->SetDesktopPath(QStringLiteral("/home/someone/Desktop"));
        Detector->SetOnData([this](const QStringList& Paths) { Received(Paths); });
    }
    // Detections run on threads of their own holding the detector: the test's recorder must
    // outlive every one of them.
    void TearDown() override {
        EXPECT_TRUE(PollUntil([&] { return !Detector || Detector.use_count() == 1; },
                              [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }, std::chrono::seconds(20)));
        Detector.reset();
        if (Client)
            XCloseDisplay(Client);
    }

    Window MapWindow(int x, int y, int width, int height, bool desktopType) {
        const Window window = XCreateSimpleWindow(Client, DefaultRootWindow(Client), x, y, width, height, 0, 0, 0);
        if (desktopType) {
            const Atom type = XInternAtom(Client, "_NET_WM_WINDOW_TYPE", False);
            Atom value = XInternAtom(Client, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
            XChangeProperty(Client, window, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&value), 1);
        }
        XMapWindow(Client, window);
        XSync(Client, False);
        return window;
    }
    void PointerAt(int x, int y) {
        XWarpPointer(Client, None, DefaultRootWindow(Client), 0, 0, 0, 0, x, y);
        XSync(Client, False);
    }
    bool WaitForCalls(size_t count) {
        return PollUntil([&] { return Received.count() >= count; }, [] { std::this_thread::sleep_for(10ms); }, 20s);
    }

    XvfbDisplay Server{1024, 768};
    Display* Client = nullptr;
    Window Plain = None, DesktopWindow = None;
    Calls Received;
    std::shared_ptr<XDropPathSource> Detector;
};

TEST_F(XDropPathSourceTest, TheDesktopGivesItsFolderOnceAndAnyOtherWindowNothing) {
    struct Case {
        const char* what;
        int x, y;
        XDropPathSource::TTarget target;
    };
    const Case cases[] = {{"root window", 10, 10, XDropPathSource::QueryIsDesktop},
                          {"plain window", 150, 150, XDropPathSource::QueryIsExplorer},
                          {"desktop-type window", 700, 200, XDropPathSource::QueryIsDesktop}};
    for (const Case& c : cases) {
        PointerAt(c.x, c.y);
        EXPECT_EQ(Detector->ClassifyTargetUnderCursor(), c.target) << c.what;
    }

    size_t expected = 0;
    for (const Case& c : cases) {
        PointerAt(c.x, c.y);
        Detector->MouseTrapCB();
        // A detection over the root window afterwards: its call proves the one before is over.
        PointerAt(10, 10);
        Detector->MouseTrapCB();
        expected += c.target == XDropPathSource::QueryIsDesktop ? 2 : 1;
        ASSERT_TRUE(WaitForCalls(expected)) << c.what;
        EXPECT_EQ(Received.count(), expected) << c.what;
    }
    std::lock_guard guard(Received.Lock);
    for (const QStringList& paths : Received.Received)
        EXPECT_EQ(paths, QStringList{QStringLiteral("/home/someone/Desktop")});
}

TEST_F(XDropPathSourceTest, DetectionsStartedTogetherRunOneAfterTheOther) {
    PointerAt(5, 5);
    for (int i = 0; i < 3; ++i)
        Detector->MouseTrapCB();
    ASSERT_TRUE(WaitForCalls(3));
    EXPECT_EQ(Received.MostInside.load(), 1);
    EXPECT_EQ(Detector->LastPaths(), QStringList{QStringLiteral("/home/someone/Desktop")});
}

TEST_F(XDropPathSourceTest, ALostServerEndsTheDetectionQuietly) {
    PointerAt(5, 5);
    XCloseDisplay(Client);
    Client = nullptr;
    Server.kill();
    EXPECT_EQ(Detector->ClassifyTargetUnderCursor(), XDropPathSource::NoTarget);
    Detector->MouseTrapCB();
    // A call that never comes can only be watched for a while: longer than a detection settles.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(Received.count(), 0u);
}

}  // namespace
