// The privacy screen through the real client and the shared library as the program loads it:
// UTF-16 texts outside Latin, the status, the windows going with the stream, local frames all
// along, and an X server killed while the screen is private.

#include "foundation/global_vars.h"
#include "tests/support/sanitizer_slowdown.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/xvfb_display.h"
#include "transport/webrtc_client_vcl.h"

#include <QFileInfo>

#include <gtest/gtest.h>

// Xlib's macros (Bool, Status) break Qt headers included after them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <optional>
#include <thread>

using namespace std::chrono_literals;

namespace {

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout = SanitizerScaled(10s)) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// The names of the display's top-level windows (_NET_WM_NAME, UTF-8), read under a server grab
// so that no window goes between the list and the question.
std::vector<QString> windowNames(const QString& displayName) {
    std::vector<QString> names;
    Display* display = XOpenDisplay(displayName.toLocal8Bit().constData());
    if (!display)
        return names;
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    XGrabServer(display);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        for (unsigned index = 0; index < count; ++index) {
            Atom type = None;
            int format = 0;
            unsigned long length = 0, remaining = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display, children[index], netName, 0, 1024, False, AnyPropertyType, &type, &format,
                                   &length, &remaining, &data) == Success &&
                data && format == 8)
                names.push_back(QString::fromUtf8(reinterpret_cast<char*>(data), static_cast<int>(length)));
            if (data)
                XFree(data);
        }
    XUngrabServer(display);
    if (children)
        XFree(children);
    XCloseDisplay(display);
    return names;
}

int windowsNamed(const QString& display, const QString& title) {
    const auto names = windowNames(display);
    return static_cast<int>(std::count(names.begin(), names.end(), title));
}

class PrivacyScreenClient : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display->started());
        RtcLibraryFolder = QFileInfo(QStringLiteral(ZR_QUOL_LIBRARY)).absolutePath();
        client.emplace();
        ASSERT_TRUE(client->ReadyForConnection());
        client->EditEvents([this](TWebRtcClientEvents& events) {
            events.OnRenderFrame = [this](TWebRtcClientVcl*, bool local, bool, int32_t, const QString&, int32_t, int32_t) {
                if (local)
                    ++localFrames;
            };
        });
        client->SessionNumber(display->number() + 1);
        client->SetCameraId(0);
        client->SetActive(true);
        client->StartStreaming();
        ASSERT_TRUE(client->InStreaming());
    }
    void TearDown() override {
        if (client) {
            client->SetActive(false);
            client.reset();
        }
        RtcLibraryFolder = QString();
    }

    // A still screen streams repeats of its last frame only, at a slow pace: quick ones here, so
    // that the frame counts below are reached in seconds.
    ScopedEnvironment quickRepeats{"ZRQUOL_STILL_REPEAT_MS", "100"};
    std::optional<XvfbDisplay> display{std::in_place, 320, 240};
    std::optional<TWebRtcClientVcl> client;
    std::atomic<int> localFrames{0};
};

// "Bitte warten – 请稍候 🔒" and "Конфиденциально 🔒": Latin with a dash, CJK, Cyrillic, and a
// character outside the BMP (a surrogate pair in UTF-16).
const QString Message = QString::fromUtf8("Bitte warten \xE2\x80\x93 \xE8\xAF\xB7\xE7\xA8\x8D\xE5\x80\x99 \xF0\x9F\x94\x92");
const QString Title = QString::fromUtf8("\xD0\x9A\xD0\xBE\xD0\xBD\xD1\x84\xD0\xB8\xD0\xB4\xD0\xB5\xD0\xBD\xD1\x86\xD0\xB8"
                                        "\xD0\xB0\xD0\xBB\xD1\x8C\xD0\xBD\xD0\xBE \xF0\x9F\x94\x92");

TEST_F(PrivacyScreenClient, ActivationStatusDeactivationAndTheEndOfTheStream) {
    ASSERT_FALSE(client->GetBlackScreenStatus());
    ASSERT_TRUE(client->ActivateBlackScreen(Message, Title));
    EXPECT_TRUE(client->GetBlackScreenStatus());
    EXPECT_TRUE(eventually([&] { return windowsNamed(display->name(), Title) == 1; }));
    const int before = localFrames;
    EXPECT_TRUE(eventually([&] { return localFrames > before + 5; })) << "local frames stop while the screen is private";

    ASSERT_TRUE(client->DeActivateBlackScreen());
    EXPECT_FALSE(client->GetBlackScreenStatus());
    EXPECT_TRUE(eventually([&] { return windowsNamed(display->name(), Title) == 0; }));

    ASSERT_TRUE(client->ActivateBlackScreen(Message, Title));
    ASSERT_TRUE(eventually([&] { return windowsNamed(display->name(), Title) == 1; }));
    client->StopStreaming();
    EXPECT_TRUE(eventually([&] { return windowsNamed(display->name(), Title) == 0; }));
    EXPECT_FALSE(client->GetBlackScreenStatus());
    EXPECT_FALSE(client->ActivateBlackScreen(Message, Title)) << "no source, nothing to activate";
}

TEST_F(PrivacyScreenClient, KillingTheXServerWhilePrivateLeavesTheProcessRunning) {
    ASSERT_TRUE(client->ActivateBlackScreen(Message, Title));
    ASSERT_TRUE(eventually([&] { return windowsNamed(display->name(), Title) == 1; }));
    display->kill();
    EXPECT_TRUE(eventually([&] { return !client->GetBlackScreenStatus(); }));
    // Still here, and the client still answers.
    EXPECT_TRUE(client->DeActivateBlackScreen());
    client->StopStreaming();
}

}  // namespace
