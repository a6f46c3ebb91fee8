#include "foundation/system_information.h"

#include "foundation/last_error_text.h"
#include "platform/last_error.h"
#include "platform/desktop_attachment.h"
#include "tests/support/finished_child_process.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/x_server_cutter.h"
#include "tests/support/xvfb_display.h"

#include <QRegularExpression>
#include <QThread>
#include <cerrno>
#include <thread>
#include <gtest/gtest.h>
// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

NetworkInterfaceFacts Interface(const char* name, bool up, bool loopback, QStringList addresses,
                                QByteArray hardware = {}) {
    NetworkInterfaceFacts facts;
    facts.name = QString::fromLatin1(name);
    facts.up = up;
    facts.loopback = loopback;
    facts.ipv4Addresses = addresses;
    facts.hardwareAddress = hardware;
    return facts;
}

TEST(SystemInformationTest, TheLocalAddressIsTheLastOfAnUpInterfaceLoopbackOnlyWhenAlone) {
    const auto lo = Interface("lo", true, true, {QStringLiteral("127.0.0.1")});
    const auto eth = Interface("eth0", true, false, {QStringLiteral("10.1.2.3"), QStringLiteral("10.1.2.4")});
    const auto wlan = Interface("wlan0", true, false, {QStringLiteral("192.168.5.9")});
    const auto down = Interface("eth1", false, false, {QStringLiteral("172.16.0.1")});
    const auto bare = Interface("tun0", true, false, {});
    EXPECT_EQ(LocalIPv4AddressOf({lo, eth, down}), QStringLiteral("10.1.2.4"));
    EXPECT_EQ(LocalIPv4AddressOf({eth, wlan, lo, bare}), QStringLiteral("192.168.5.9"));
    EXPECT_EQ(LocalIPv4AddressOf({lo, down, bare}), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(LocalIPv4AddressOf({down}), QString());
}

TEST(SystemInformationTest, HardwareAddressesSkipLoopbackZeroAndRepeats) {
    const QByteArray a = QByteArray::fromHex("00163e5a0b1c");
    const QByteArray b = QByteArray::fromHex("aabbccddeeff");
    const QStringList addresses = MacAddressesOf({
        Interface("lo", true, true, {}, QByteArray(6, '\0')),
        Interface("eth0", true, false, {}, a),
        Interface("dummy0", true, false, {}, QByteArray(6, '\0')),
        Interface("br0", true, false, {}, a),
        Interface("wlan0", false, false, {}, b),
        Interface("tun0", true, false, {}, QByteArray()),
        Interface("ib0", true, false, {}, QByteArray(20, '\x11')),
    });
    EXPECT_EQ(addresses, (QStringList{QStringLiteral("00-16-3E-5A-0B-1C"), QStringLiteral("AA-BB-CC-DD-EE-FF")}));
}

TEST(SystemInformationTest, TheFactsOfThisMachineAreFilledIn) {
    const CT_ComputerInfo info = GF_ReadComputerInfo();
    EXPECT_FALSE(info.OS_Version.isEmpty());
    EXPECT_TRUE(info.OS_VersionFull.startsWith(info.OS_Version + QStringLiteral(" Build( ")));
    EXPECT_TRUE(info.OS_VersionFull.endsWith(QLatin1Char(')')));
    EXPECT_GT(info.Ram, 0);
    EXPECT_GT(info.Cores, 0);
    EXPECT_GE(info.LogicalCores, info.Cores);
    EXPECT_EQ(GetWindowsVersionName(true), info.OS_VersionFull);
    EXPECT_EQ(GetRealWindowsMajorVersion(true, true), 10);
    EXPECT_GT(GetPhysicalMemoryBytes(false), GetPhysicalMemoryBytes(true));
    EXPECT_FALSE(GetComputerNameFull().isEmpty());
    EXPECT_FALSE(GetProcessUserName().isEmpty());

    // The address is one an interface really holds, never the name-resolution stand-in 127.0.1.1.
    EXPECT_NE(info.IpLan, QStringLiteral("127.0.1.1"));
    const FinishedChild ip = RunChildToEnd({"ip", "-o", "-4", "addr", "show"}, {.timeout = std::chrono::seconds(10)});
    ASSERT_EQ(ip.exitCode, 0);
    EXPECT_TRUE(QString::fromStdString(ip.output).contains(QStringLiteral(" inet ") + info.IpLan + QLatin1Char('/')))
        << info.IpLan.toStdString();

    const QStringList macs = GetLocalMacAddresses();
    EXPECT_EQ(macs.size(), QSet<QString>(macs.begin(), macs.end()).size());
    static const QRegularExpression pattern(QStringLiteral("^([0-9A-F]{2}-){5}[0-9A-F]{2}$"));
    for (const QString& mac : macs) {
        EXPECT_TRUE(pattern.match(mac).hasMatch()) << mac.toStdString();
        EXPECT_NE(mac, QStringLiteral("00-00-00-00-00-00"));
    }
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}$")).match(GetSystemVolumeSerial()).hasMatch())
        << GetSystemVolumeSerial().toStdString();
}

TEST(SystemInformationTest, SystemFilesAreReadAsTheyAreWritten) {
    EXPECT_EQ(SystemFactsText::osReleaseName("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"),
              QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
    EXPECT_EQ(SystemFactsText::osReleaseName("NAME='Alpine Linux'\nID=alpine\n"), QStringLiteral("Alpine Linux"));
    EXPECT_EQ(SystemFactsText::osReleaseName("ID=none\n"), QString());
    const QByteArray memInfo = "MemTotal:        8000 kB\nMemFree:  10 kB\nMemAvailable:    6000 kB\n";
    EXPECT_EQ(SystemFactsText::memInfoBytes(memInfo, "MemTotal"), 8000u * 1024);
    EXPECT_EQ(SystemFactsText::memInfoBytes(memInfo, "MemAvailable"), 6000u * 1024);
    EXPECT_EQ(SystemFactsText::memInfoBytes(memInfo, "SwapTotal"), 0u);

    QString name;
    int32_t cores = 0, logical = 0;
    // Two cores with two threads each on one package.
    QByteArray cpuInfo;
    for (int processor = 0; processor < 4; ++processor)
        cpuInfo += "processor\t: " + QByteArray::number(processor) + "\nmodel name\t: Test CPU @ 2.00GHz\nphysical id\t: 0\ncore id\t\t: " +
                   QByteArray::number(processor / 2) + "\n\n";
    SystemFactsText::readCpuInfo(cpuInfo, name, cores, logical);
    EXPECT_EQ(name, QStringLiteral("Test CPU @ 2.00GHz"));
    EXPECT_EQ(cores, 2);
    EXPECT_EQ(logical, 4);
    SystemFactsText::readCpuInfo("processor : 0\nprocessor : 1\n", name, cores, logical);
    EXPECT_EQ(cores, 2);
}

TEST(SystemInformationTest, TheLastErrorTextFollowsTheThreadsCode) {
    LastError::set(LastError::NoError);
    EXPECT_EQ(GF_GetLastErrorText(true), QString());
    const struct {
        int errnoValue;
        uint32_t code;
        const char* text;
    } cases[] = {
        {ENOENT, 2, "The system cannot find the file specified."},
        {EACCES, 5, "Access is denied."},
        {EPERM, 5, "Access is denied."},
        {EEXIST, 80, "The file exists."},
        {EINVAL, 87, "The parameter is incorrect."},
        {ENOSPC, 112, "There is not enough space on the disk."},
    };
    for (const auto& c : cases) {
        LastError::set(LastError::fromErrno(c.errnoValue));
        EXPECT_EQ(LastError::get(), c.code);
        EXPECT_EQ(GF_GetLastErrorText(false), QString::fromLatin1(c.text));
        EXPECT_EQ(GF_GetLastErrorText(true), QString::number(c.code) + QStringLiteral(" - ") + QString::fromLatin1(c.text));
    }
    // An errno without a Windows counterpart keeps its own text.
    LastError::set(LastError::fromErrno(EHOSTUNREACH));
    EXPECT_EQ(LastError::get(), LastError::ApplicationBit | EHOSTUNREACH);
    EXPECT_EQ(GF_GetLastErrorText(false), QString::fromLocal8Bit(strerror(EHOSTUNREACH)));
    LastError::set(1223);
    EXPECT_EQ(GF_GetLastErrorText(false), QStringLiteral("The operation was canceled by the user."));
    // Another thread has its own code.
    uint32_t other = 99;
    std::thread([&] { other = LastError::get(); }).join();
    EXPECT_EQ(other, 0u);
    // A successful query leaves none.
    GetLocalMacAddresses();
    EXPECT_EQ(GF_GetLastErrorText(true), QString());
}

// Puts the process on a display for the test and back afterwards.
class DisplayForTest {
public:
    explicit DisplayForTest(const QString& name) : FSaved(qgetenv("DISPLAY")) { qputenv("DISPLAY", name.toLocal8Bit()); }
    ~DisplayForTest() { qputenv("DISPLAY", FSaved); }

private:
    QByteArray FSaved;
};

TEST(SystemInformationTest, TheIdleTimeRestartsWithAKeyPress) {
    XvfbDisplay xvfb(320, 240);
    ASSERT_TRUE(xvfb.started());
    DisplayForTest display(xvfb.name());
    QThread::msleep(1100);
    EXPECT_GE(GetIdleSeconds(), 1);

    Display* x = XOpenDisplay(xvfb.name().toLocal8Bit().constData());
    ASSERT_NE(x, nullptr);
    const KeyCode shift = XKeysymToKeycode(x, XK_Shift_L);
    XTestFakeKeyEvent(x, shift, True, CurrentTime);
    XTestFakeKeyEvent(x, shift, False, CurrentTime);
    XSync(x, False);
    XCloseDisplay(x);
    EXPECT_EQ(GetIdleSeconds(), 0);
}

TEST(SystemInformationTest, TheIdleTimeIsZeroWithoutADisplayOrWhenTheServerDiesDuringTheQuery) {
    {
        DisplayForTest display(QStringLiteral(":9876"));
        EXPECT_EQ(GetIdleSeconds(), 0);
    }
    ProgramLogCapture log;
    XvfbDisplay xvfb(320, 240);
    ASSERT_TRUE(xvfb.started());
    XServerCutter cutter(xvfb, XServerCutter::onExtensionQuery("MIT-SCREEN-SAVER"));
    ASSERT_TRUE(cutter.listening());
    DisplayForTest display(cutter.displayName());
    EXPECT_EQ(GetIdleSeconds(), 0);
    EXPECT_TRUE(cutter.serverKilled());
    EXPECT_TRUE(log.text().contains(QStringLiteral("[XDisplayConnection] the X server of display \"%1\" went away")
                                        .arg(cutter.displayName())))
        << log.text().toStdString();
}

// The window stacked highest among the root's children.
Window TopWindow(Display* x) {
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count);
    const Window top = count ? children[count - 1] : None;
    if (children)
        XFree(children);
    return top;
}

TEST(SystemInformationTest, AForcedWindowComesOnTopWithTheFocus) {
    XvfbDisplay xvfb(320, 240);
    ASSERT_TRUE(xvfb.started());
    DisplayForTest display(xvfb.name());
    Display* x = XOpenDisplay(xvfb.name().toLocal8Bit().constData());
    ASSERT_NE(x, nullptr);
    const Window covered = XCreateSimpleWindow(x, DefaultRootWindow(x), 10, 10, 100, 100, 0, 0, 0);
    const Window cover = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 200, 200, 0, 0, 0);
    XMapWindow(x, covered);
    XMapWindow(x, cover);
    XSetInputFocus(x, cover, RevertToParent, CurrentTime);
    XSync(x, False);
    ASSERT_EQ(TopWindow(x), cover);

    EXPECT_TRUE(ForceForegroundWindow(covered));
    XSync(x, False);
    EXPECT_EQ(TopWindow(x), covered);
    Window focus = None;
    int revert = 0;
    XGetInputFocus(x, &focus, &revert);
    EXPECT_EQ(focus, covered);

    XDestroyWindow(x, covered);
    XSync(x, False);
    EXPECT_FALSE(ForceForegroundWindow(covered));
    XCloseDisplay(x);
}

}  // namespace
