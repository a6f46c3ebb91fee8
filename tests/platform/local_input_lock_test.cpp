#include "platform/local_input_lock.h"

#include "tests/support/line_child_process.h"
#include "tests/support/platform_log_capture.h"
#include "tests/support/test_programs.h"
#include "tests/support/xvfb_display.h"

#include <QMap>
#include <gtest/gtest.h>
#include <thread>
// Xlib last: its macros clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

namespace {

// Reads the devices back through XInput 2 on a connection of the test's own.
class DeviceReader {
public:
    explicit DeviceReader(const QString& display) : FX(XOpenDisplay(display.toLocal8Bit().constData())) {
        int major = 2, minor = 0;
        if (FX)
            XIQueryVersion(FX, &major, &minor);
    }
    ~DeviceReader() {
        if (FX)
            XCloseDisplay(FX);
    }
    Display* x() const { return FX; }
    // Slave device name -> enabled.
    QMap<QString, bool> Devices() const {
        QMap<QString, bool> devices;
        int count = 0;
        XIDeviceInfo* info = XIQueryDevice(FX, XIAllDevices, &count);
        for (int i = 0; i < count; ++i) {
            if (info[i].use == XISlaveKeyboard || info[i].use == XISlavePointer)
                devices.insert(QString::fromLocal8Bit(info[i].name), info[i].enabled);
        }
        XIFreeDeviceInfo(info);
        return devices;
    }
    void SetEnabled(const QString& name, bool enabled) {
        int count = 0;
        XIDeviceInfo* info = XIQueryDevice(FX, XIAllDevices, &count);
        unsigned char value = enabled ? 1 : 0;
        for (int i = 0; i < count; ++i) {
            if (name == QString::fromLocal8Bit(info[i].name))
                XIChangeProperty(FX, info[i].deviceid, XInternAtom(FX, "Device Enabled", False), XA_INTEGER, 8,
                                 XIPropModeReplace, &value, 1);
        }
        XIFreeDeviceInfo(info);
        XSync(FX, False);
    }
    bool WaitUntil(const QMap<QString, bool>& wanted) const {
        for (int step = 0; step < 1000; ++step) {
            const QMap<QString, bool> now = Devices();
            if (std::all_of(wanted.keyBegin(), wanted.keyEnd(), [&](const QString& k) { return now.value(k) == wanted[k]; }))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

private:
    Display* FX;
};

const QString Keyboard = QStringLiteral("Xvfb keyboard");
const QString Mouse = QStringLiteral("Xvfb mouse");
const QString XTestKeyboard = QStringLiteral("Virtual core XTEST keyboard");
const QString XTestPointer = QStringLiteral("Virtual core XTEST pointer");

class LocalInputLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Xvfb.started());
        ASSERT_NE(Reader.x(), nullptr);
        ASSERT_TRUE(Reader.Devices().contains(Keyboard)) << Reader.Devices().keys().join(u',').toStdString();
    }
    XvfbDisplay Xvfb{320, 240};
    DeviceReader Reader{Xvfb.name()};
};

TEST_F(LocalInputLockTest, LockingSwitchesOffTheLocalDevicesWhileXTestStillMovesThePointer) {
    const auto lock = ILocalInputLock::create();
    ASSERT_TRUE(lock->lock(Xvfb.name()));
    EXPECT_TRUE(lock->locked());
    const QMap<QString, bool> locked{{Keyboard, false}, {Mouse, false}, {XTestKeyboard, true}, {XTestPointer, true}};
    EXPECT_TRUE(Reader.WaitUntil(locked));
    EXPECT_TRUE(lock->lock(Xvfb.name())) << "a second lock changes nothing";

    XTestFakeMotionEvent(Reader.x(), -1, 123, 45, CurrentTime);
    XSync(Reader.x(), False);
    Window root = 0, child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    XQueryPointer(Reader.x(), DefaultRootWindow(Reader.x()), &root, &child, &x, &y, &wx, &wy, &mask);
    EXPECT_EQ(x, 123);
    EXPECT_EQ(y, 45);

    lock->unlock();
    EXPECT_FALSE(lock->locked());
    EXPECT_TRUE(Reader.WaitUntil({{Keyboard, true}, {Mouse, true}}));
}

TEST_F(LocalInputLockTest, UnlockingSwitchesOnExactlyWhatTheLockSwitchedOff) {
    Reader.SetEnabled(Mouse, false);
    {
        const auto lock = ILocalInputLock::create();
        ASSERT_TRUE(lock->lock(Xvfb.name()));
        EXPECT_TRUE(Reader.WaitUntil({{Keyboard, false}, {Mouse, false}}));
    }  // the destructor unlocks
    EXPECT_TRUE(Reader.WaitUntil({{Keyboard, true}}));
    EXPECT_FALSE(Reader.Devices().value(Mouse));
}

TEST_F(LocalInputLockTest, TheDevicesComeBackWhenTheLockingProgramIsKilled) {
    LineChildProcess holder({TestProgram("zr_input_lock_holder").toStdString(), Xvfb.name().toStdString()}, {});
    std::size_t from = 0;
    ASSERT_EQ(holder.waitLine("locked", from), "locked");
    EXPECT_TRUE(Reader.WaitUntil({{Keyboard, false}, {Mouse, false}}));
    holder.kill();
    EXPECT_TRUE(Reader.WaitUntil({{Keyboard, true}, {Mouse, true}}));
}

TEST_F(LocalInputLockTest, AnUnlockInTheProgramLeavesNothingForTheGuardToDo) {
    LineChildProcess holder({TestProgram("zr_input_lock_holder").toStdString(), Xvfb.name().toStdString()}, {});
    std::size_t from = 0;
    ASSERT_EQ(holder.waitLine("locked", from), "locked");
    holder.send("unlock");
    ASSERT_EQ(holder.waitLine("unlocked", from), "unlocked");
    EXPECT_TRUE(Reader.WaitUntil({{Keyboard, true}, {Mouse, true}}));
    // Switched off by someone else now: the program's end must not switch it on.
    Reader.SetEnabled(Keyboard, false);
    EXPECT_EQ(holder.finish(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(Reader.Devices().value(Keyboard));
}

TEST(LocalInputLockFailureTest, ADisplayThatCannotBeOpenedIsNotLockedAndIsLogged) {
    PlatformLogCapture log;
    const auto lock = ILocalInputLock::create();
    EXPECT_FALSE(lock->lock(QStringLiteral(":9876")));
    EXPECT_FALSE(lock->locked());
    lock->unlock();
    EXPECT_TRUE(log.text().contains(QStringLiteral("[LocalInputLock] display \":9876\" cannot be opened")))
        << log.text().toStdString();
}

TEST(LocalInputLockFailureTest, AServerGoneWhileLockedIsLoggedAtTheUnlock) {
    PlatformLogCapture log;
    XvfbDisplay xvfb(320, 240);
    ASSERT_TRUE(xvfb.started());
    const auto lock = ILocalInputLock::create();
    ASSERT_TRUE(lock->lock(xvfb.name()));
    xvfb.kill();
    lock->unlock();
    EXPECT_FALSE(lock->locked());
    EXPECT_TRUE(log.text().contains(QStringLiteral("went away while locked"))) << log.text().toStdString();
}

}  // namespace
