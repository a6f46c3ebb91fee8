// The monitor list is one shared library in the process: the program and libZandrexQUOL.so take
// the same XRandR lock, so the program's monitor queries and the library's captures never meet
// inside libXrandr (whose per-connection list corrupts the heap under concurrent use).

#include "native/quol/rtc.h"
#include "platform/x_monitor_list.h"
#include "tests/support/xvfb_display.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

class MonitorListSharing : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Library = dlopen(ZR_QUOL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(Library, nullptr) << dlerror();
    }
    template <class F>
    static F* Bind(const char* name) {
        return reinterpret_cast<F*>(dlsym(Library, name));
    }

    static inline void* Library = nullptr;
};

TEST_F(MonitorListSharing, TheLibraryTakesTheProgramsXRandRLockFromTheSharedMonitorList) {
    // Looked up through the library's handle: its own symbols and those of what it loads.
    const char* lockName = "_Z10XRandRLockv";
    auto* libraryLock = Bind<std::mutex&()>(lockName);
    ASSERT_NE(libraryLock, nullptr) << "the library does not reach the shared monitor list";
    EXPECT_EQ(&libraryLock(), &XRandRLock());
    Dl_info where{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(libraryLock), &where), 0);
    EXPECT_NE(std::string(where.dli_fname).find("libzr_platform_monitors.so"), std::string::npos) << where.dli_fname;
}

// The library opens, captures and closes screen sources (each a connection that queried the
// monitors and set up shared-memory images) while two threads of the program list the monitors
// of the same display. Without one lock over both, the heap is corrupted within a few rounds.
TEST_F(MonitorListSharing, ProgramQueriesWhileTheLibraryCapturesStayApart) {
    XvfbDisplay display(640, 480);
    ASSERT_TRUE(display.started());
    auto* init = Bind<decltype(rtc_init)>("rtc_init");
    auto* session = Bind<decltype(SetSessionNumber)>("SetSessionNumber");
    auto* createSource = Bind<decltype(rtc_create_source)>("rtc_create_source");
    auto* setMonitor = Bind<decltype(rtc_set_monitor)>("rtc_set_monitor");
    auto* destroySource = Bind<decltype(rtc_destroy_video_source)>("rtc_destroy_video_source");
    ASSERT_TRUE(init && session && createSource && setMonitor && destroySource);
    init();
    session(uint32_t(display.number() + 1));

    const std::string name = display.name().toStdString();
    std::atomic<bool> done{false};
    std::atomic<int> queries{0};
    std::atomic<int> emptyAnswers{0};
    std::vector<std::jthread> program;
    for (int i = 0; i < 2; ++i) {
        program.emplace_back([&] {
            while (!done.load()) {
                if (ListXMonitors(name).empty())
                    ++emptyAnswers;
                ++queries;
            }
        });
    }
    int captures = 0;
    for (int round = 0; round < 8; ++round) {
        const rtc_handle source = createSource(0, 0, 30, 0, nullptr, 0);
        if (source == 0)
            continue;
        ++captures;
        EXPECT_EQ(setMonitor(source, 0), 0);
        destroySource(source);
    }
    done.store(true);
    program.clear();
    EXPECT_EQ(captures, 8);
    EXPECT_GT(queries.load(), 0);
    EXPECT_EQ(emptyAnswers.load(), 0);
}

}  // namespace
