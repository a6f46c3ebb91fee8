// The pipe bridge in this process on an X server of its own, with a private session bus, a real
// notification daemon (dunst, which hands each notification to a recording script) and a real tray
// host (trayer), against a real pipe server that plays the main program: the icon embedded in the
// tray, the menu's choices reaching the main program, a balloon reaching the daemon, an address
// opened by the opener registered in the user's settings, the main window raised through the
// window manager's request, the folder under the pointer, the proxy, and the wallpaper hidden and
// put back pixel for pixel. Then the program itself, as the main program starts it: on its own
// pipes, and against the main program's own pipe server with its menu clicked in the tray host.

// GIO first: its headers name members "signals", which Qt defines as a keyword.
#include <gio/gio.h>

#include "apps/bridge/bridge_program.h"
#include "apps/bridge/desktop_background_setting.h"
#include "apps/companion/pipe_bridge_answers.h"
#include "companions/companion_message_hooks.h"
#include "companions/companion_message_ports.h"
#include "companions/companion_message_sender.h"
#include "companions/pipe_server.h"
#include "foundation/global_vars.h"
#include "foundation/pipe_json.h"
#include "platform/pipe_client.h"
#include "platform/shared_memory_section.h"
#include "tests/support/line_child_process.h"
#include "tests/support/main_program_pipe_end.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/qt_pump_until.h"
#include "tests/support/recording_main_form.h"
#include "tests/support/spawned_child.h"
#include "tests/support/test_selection.h"
#include "tests/support/x_window_manager_stand_in.h"
#include "tests/support/xvfb_display.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QScopeGuard>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace std::chrono_literals;

namespace {

// The user's session the tests run in: display, home folder, bus, notification daemon, tray host.
struct TestSession {
    XvfbDisplay* display = nullptr;
    QString home;
    QString notifications;  // what the daemon's script recorded, one "app<TAB>summary<TAB>body" a line
    QString opened;         // what the registered opener was asked to open, one address a line
};
TestSession Session;

QString ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void WriteFile(const QString& path, const QByteArray& text, bool executable = false) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    if (executable)
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The test's own connection to the display, to look at what the bridge did.
class TestDisplayConnection {
public:
    TestDisplayConnection() : FDisplay(XOpenDisplay(Session.display->name().toLocal8Bit().constData())) {}
    ~TestDisplayConnection() {
        if (FDisplay)
            XCloseDisplay(FDisplay);
    }
    ::Display* get() const { return FDisplay; }
    Window root() const { return DefaultRootWindow(FDisplay); }
    Atom atom(const char* name) const { return XInternAtom(FDisplay, name, False); }

    // The pixels of the screen's top-left corner, where no window lies.
    QByteArray corner() const {
        XSync(FDisplay, False);
        XImage* image = XGetImage(FDisplay, root(), 0, 0, 160, 120, AllPlanes, ZPixmap);
        if (!image)
            return {};
        const QByteArray bytes(image->data, image->bytes_per_line * image->height);
        XDestroyImage(image);
        return bytes;
    }

    // Whether a window of this process, marked as an embeddable icon, sits inside another window
    // (the tray host's) instead of on the root window.
    bool ownIconEmbedded() const { return embeddedBelow(root(), 0, static_cast<unsigned long>(::getpid())).has_value(); }
    // A window of that process directly on the root, mapped, as a popup menu is; its frame.
    std::optional<XRectangle> mappedPopupOf(int pid) const {
        Window rootReturn = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        std::optional<XRectangle> found;
        if (!XQueryTree(FDisplay, root(), &rootReturn, &parent, &children, &count))
            return found;
        for (unsigned int i = count; i-- > 0 && !found;) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(FDisplay, children[i], &attributes) && attributes.map_state == IsViewable &&
                attributes.override_redirect && attributes.width >= 40 && attributes.height >= 40 &&
                ownedBy(children[i], static_cast<unsigned long>(pid)))
                found = XRectangle{short(attributes.x), short(attributes.y), (unsigned short)attributes.width,
                                   (unsigned short)attributes.height};
        }
        if (children)
            XFree(children);
        return found;
    }
    // Where the embedded icon of that process lies on the screen.
    std::optional<XRectangle> embeddedIconOf(int pid) const { return embeddedBelow(root(), 0, static_cast<unsigned long>(pid)); }

private:
    std::optional<XRectangle> embeddedBelow(Window window, int depth, unsigned long pid) const {
        Window rootReturn = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(FDisplay, window, &rootReturn, &parent, &children, &count))
            return std::nullopt;
        std::optional<XRectangle> found;
        for (unsigned int i = 0; i < count && !found; ++i) {
            if (depth > 0 && hasProperty(children[i], "_XEMBED_INFO") && ownedBy(children[i], pid)) {
                XWindowAttributes attributes{};
                int x = 0;
                int y = 0;
                Window child = None;
                if (XGetWindowAttributes(FDisplay, children[i], &attributes) &&
                    XTranslateCoordinates(FDisplay, children[i], root(), 0, 0, &x, &y, &child))
                    found = XRectangle{short(x), short(y), (unsigned short)attributes.width, (unsigned short)attributes.height};
            } else if (depth < 6) {
                found = embeddedBelow(children[i], depth + 1, pid);
            }
        }
        if (children)
            XFree(children);
        return found;
    }
    bool hasProperty(Window window, const char* name) const {
        int count = 0;
        Atom* properties = XListProperties(FDisplay, window, &count);
        bool found = false;
        for (int i = 0; i < count; ++i)
            found = found || properties[i] == atom(name);
        if (properties)
            XFree(properties);
        return found;
    }
    bool ownedBy(Window window, unsigned long pid) const {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        bool own = false;
        if (XGetWindowProperty(FDisplay, window, atom("_NET_WM_PID"), 0, 1, False, XA_CARDINAL, &type, &format, &count,
                               &after, &data) == Success &&
            data && count == 1)
            own = *reinterpret_cast<unsigned long*>(data) == pid;
        if (data)
            XFree(data);
        return own;
    }

    ::Display* FDisplay;
};

class BridgeDesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(FX.get(), nullptr);
        ASSERT_TRUE(FMain.listening());
        FEnvironment.insert(QStringLiteral("http_proxy"), QStringLiteral("http://proxy.test:3128/"));
        FEnvironment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
        FProgram = std::make_unique<BridgeProgram>(
            CompanionCommandLines::parse({QStringLiteral("ZandrexRemote"), QStringLiteral("-version=4.8.0.1"),
                                          QStringLiteral("-pid=%1").arg(::getpid()), QStringLiteral("-name=Zandrex Remote"),
                                          QStringLiteral("-service=0"), QStringLiteral("-debug=0")}),
            BridgeProgramParts{.ended = [this] { FEnded = true; }, .environment = FEnvironment});
        ASSERT_TRUE(FProgram->start(::getpid()));
        ASSERT_EQ(FMain.awaitCompanion(1), QStringList{QStringLiteral(R"({"command":"WHOIAM","clienttype":"CLIPIPE"})")});
    }
    void TearDown() override { FProgram.reset(); }

    void tell(const QString& line) { ASSERT_TRUE(FMain.tell(line)); }
    // Tells the line and returns the bridge's next line, empty when none came.
    QString ask(const QString& line, std::chrono::milliseconds wait = 10s) {
        const int before = FMain.lines().size();
        EXPECT_TRUE(FMain.tell(line));
        return FMain.lineAfter(before, wait);
    }
    // A line the bridge answers: once it came, every line told before it has been handled.
    void settle() { EXPECT_FALSE(ask(QStringLiteral(R"({"command":"PROXYINFO"})")).isEmpty()); }

    TestDisplayConnection FX;
    MainProgramPipeEnd FMain;
    QProcessEnvironment FEnvironment;
    std::unique_ptr<BridgeProgram> FProgram;
    bool FEnded = false;
};

TEST_F(BridgeDesktopTest, TheTrayHostShowsTheIconAndEachMenuChoiceReachesTheMainProgram) {
    EXPECT_TRUE(MainProgramPipeEnd::pumpUntil([&] { return FX.ownIconEmbedded(); }, 20s))
        << "the icon never appeared in the tray host";
    EXPECT_TRUE(FProgram->tray().icon().isVisible());

    tell(QStringLiteral(
        R"({"command":"RESTICHICON","labels":"4","label0":"Open user interface of Zandrex Remote","status0":"1",)"
        R"("label1":"Disable unattended access","status1":"1","label2":"Logout","status2":"1","label3":"Quit","status3":"1",)"
        R"("pid":"4242","MYHWND":"0"})"));
    QMenu& menu = FProgram->tray().menu();
    ASSERT_TRUE(MainProgramPipeEnd::pumpUntil([&] { return menu.actions().size() == 4; }, 10s));
    EXPECT_EQ(menu.actions().at(0)->text(), QStringLiteral("Open user interface of Zandrex Remote"));
    EXPECT_EQ(menu.actions().at(3)->text(), QStringLiteral("Quit"));
    // Lines that break the menu's rules change nothing.
    for (const QString& hostile :
         {QStringLiteral(R"({"command":"RESTICHICON","labels":"99999"})"), QStringLiteral(R"({"command":"RESTICHICON","labels":"x"})"),
          QStringLiteral(R"({"command":"RESTICHICON","labels":"1","label0":"%1"})").arg(QString(5000, QLatin1Char('x'))),
          QStringLiteral(R"({"command":"RESTICHICON")"), QStringLiteral("{\"command\":[[[[[[[[[[]]]]]]]]]]}")})
        tell(hostile);
    settle();
    ASSERT_EQ(menu.actions().size(), 4);
    EXPECT_EQ(menu.actions().at(3)->text(), QStringLiteral("Quit"));
    const QStringList expected{QStringLiteral(R"({"command":"WAKEUP"})"), QStringLiteral(R"({"command":"REQDISERVICE"})"),
                               QStringLiteral(R"({"command":"REQLOGOUT"})"), QStringLiteral(R"({"command":"REQQUIT"})")};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const int before = FMain.lines().size();
        menu.actions().at(i)->trigger();
        EXPECT_EQ(FMain.lineAfter(before), expected[i]);
    }

    // A new menu replaces the old one; a disabled entry sends nothing.
    tell(QStringLiteral(R"({"command":"RESTICHICON","labels":"4","label0":"Benutzeroberfläche öffnen","status0":"1",)"
                        R"("label1":"Unbeaufsichtigten Zugriff deaktivieren","status1":"0","label2":"Abmelden","status2":"0",)"
                        R"("label3":"Beenden","status3":"1"})"));
    ASSERT_TRUE(MainProgramPipeEnd::pumpUntil([&] { return menu.actions().value(0) && menu.actions().value(0)->text() ==
                                                                                         QStringLiteral("Benutzeroberfläche öffnen"); },
                                              10s));
    ASSERT_EQ(menu.actions().size(), 4);
    EXPECT_FALSE(menu.actions().at(1)->isEnabled());
    const int before = FMain.lines().size();
    menu.actions().at(1)->trigger();
    menu.actions().at(3)->trigger();
    EXPECT_EQ(FMain.lineAfter(before), QStringLiteral(R"({"command":"REQQUIT"})"));
}

TEST_F(BridgeDesktopTest, ABalloonReachesTheNotificationDaemonWithItsTitleAndText) {
    ASSERT_TRUE(MainProgramPipeEnd::pumpUntil(
        [] {
            return QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications"));
        },
        20s))
        << "the notification daemon never took its name";
    tell(QStringLiteral(R"({"command":"REQTISHOW","title":"Zandrex Remote 4.8.0.1","text":"Zandrex Remote is already running ",)"
                        R"("icon":"bi_none","iconindex":"-1"})"));
    const QString record = QStringLiteral("Zandrex Remote\tZandrex Remote 4.8.0.1\tZandrex Remote is already running \n");
    EXPECT_TRUE(MainProgramPipeEnd::pumpUntil([&] { return ReadFile(Session.notifications).contains(record); }, 20s))
        << ReadFile(Session.notifications).toStdString();
}

TEST_F(BridgeDesktopTest, AnAddressOpensThroughTheUsersRegisteredOpenerAndNothingElseIsOpened) {
    QFile::remove(Session.opened);
    for (const char* refused : {"file:///etc/passwd", "--help", "zandrexremote://x"})
        tell(QStringLiteral(R"({"command":"OPENURL","url":"%1"})").arg(QLatin1String(refused)));
    tell(QStringLiteral(R"({"command":"OPENURL","url":"https://example.test/a?b=c&d=e"})"));
    EXPECT_TRUE(MainProgramPipeEnd::pumpUntil([&] { return !ReadFile(Session.opened).isEmpty(); }, 20s));
    // The opener is quick; anything a refused address had started would be there by now.
    settle();
    EXPECT_EQ(ReadFile(Session.opened), QStringLiteral("https://example.test/a?b=c&d=e\n"));
}

TEST_F(BridgeDesktopTest, WakeUpMeAsksTheWindowManagerToActivateTheWindow) {
    // The test plays the window manager: its mark on the root, and the root's redirection taken.
    ::Display* x = FX.get();
    const Atom active = FX.atom("_NET_ACTIVE_WINDOW");
    XWindowManagerStandIn manager(Session.display->name());
    ASSERT_TRUE(manager.running());
    const Window mainWindow = XCreateSimpleWindow(x, FX.root(), 300, 300, 100, 100, 0, 0, 0);
    XSelectInput(x, FX.root(), SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(x, False);

    tell(QStringLiteral(R"({"command":"WAKEUPME","handle":"%1"})").arg(mainWindow));
    XEvent event{};
    const bool received = MainProgramPipeEnd::pumpUntil([&] { return XCheckTypedEvent(x, ClientMessage, &event); }, 10s);
    // A window that does not exist is not asked for.
    tell(QStringLiteral(R"({"command":"WAKEUPME","handle":"%1"})").arg(mainWindow + 1000));
    settle();
    XSync(x, False);
    XEvent other{};
    const bool more = XCheckTypedEvent(x, ClientMessage, &other);
    XSelectInput(x, FX.root(), NoEventMask);
    XDestroyWindow(x, mainWindow);
    XSync(x, False);

    ASSERT_TRUE(received);
    EXPECT_EQ(event.xclient.message_type, active);
    EXPECT_EQ(event.xclient.window, mainWindow);
    EXPECT_EQ(event.xclient.format, 32);
    EXPECT_EQ(event.xclient.data.l[0], 2) << "asked as a pager acting for the user";
    EXPECT_FALSE(more);
}

TEST_F(BridgeDesktopTest, TheDropFolderIsTheFolderAFileManagerShowsUnderThePointerElseTheDesktop) {
    QTemporaryDir folders;
    const QString dropHere = folders.filePath(QStringLiteral("Drop Here"));
    QDir().mkpath(dropHere);
    // The user's desktop folder, as the main program counts it (under its data root here).
    const QString desktop = FMain.root() + QStringLiteral("/desktop");
    struct Case {
        const char* name;
        QString title;  // empty: the pointer is on the bare desktop
        QString folder;
    };
    const std::vector<Case> cases{
        {"a title that is the folder", dropHere, dropHere},
        {"the folder among the title's parts", QStringLiteral("Drop Here - ") + dropHere + QStringLiteral(" - File Manager"), dropHere},
        {"the home folder by its short name", QStringLiteral("~"), Session.home},
        {"a folder that does not exist", dropHere + QStringLiteral("/gone"), desktop},
        {"a relative name", QStringLiteral("Drop Here"), desktop},
        {"a file, not a folder", QStringLiteral("/etc/hostname"), desktop},
        {"no window under the pointer", {}, desktop},
    };
    ::Display* x = FX.get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window window = None;
        if (!c.title.isEmpty()) {
            XSetWindowAttributes attributes{};
            attributes.override_redirect = True;
            window = XCreateWindow(x, FX.root(), 400, 200, 300, 300, 0, CopyFromParent, InputOutput, CopyFromParent,
                                   CWOverrideRedirect, &attributes);
            const QByteArray title = c.title.toUtf8();
            XChangeProperty(x, window, FX.atom("_NET_WM_NAME"), FX.atom("UTF8_STRING"), 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(title.constData()), int(title.size()));
            XMapRaised(x, window);
        }
        XWarpPointer(x, None, FX.root(), 0, 0, 0, 0, 550, 350);
        XSync(x, False);
        EXPECT_EQ(ask(QStringLiteral(R"({"command":"REQMOTCB","peer":"555666777"})")),
                  PipeBridgeAnswers::dropPath(QStringLiteral("555666777"), c.folder));
        if (window != None)
            XDestroyWindow(x, window);
        XSync(x, False);
    }
}

TEST_F(BridgeDesktopTest, TheProxyIsTheDesktopsManualProxyElseTheEnvironments) {
    // The desktop's settings as the user's settings file holds them (GSettings' key-file store).
    const QString settings = Session.home + QStringLiteral("/.config/glib-2.0/settings/keyfile");
    const QString environments =
        QStringLiteral(R"({"command":"PROXYINFO","found":"1","proxy_host":"proxy.test","proxy_port":"3128"})");
    struct Case {
        const char* name;
        QByteArray desktop;  // empty: no settings file
        QString answer;
    };
    const std::vector<Case> cases{
        {"no desktop settings", {}, environments},
        {"a manual http proxy", "[system/proxy]\nmode='manual'\n[system/proxy/http]\nhost='desk.proxy.test'\nport=8080\n",
         QStringLiteral(R"({"command":"PROXYINFO","found":"1","proxy_host":"desk.proxy.test","proxy_port":"8080"})")},
        {"https before http",
         "[system/proxy]\nmode='manual'\n[system/proxy/http]\nhost='desk.proxy.test'\nport=8080\n"
         "[system/proxy/https]\nhost='secure.proxy.test'\nport=8443\n",
         QStringLiteral(R"({"command":"PROXYINFO","found":"1","proxy_host":"secure.proxy.test","proxy_port":"8443"})")},
        {"a manual mode without a host", "[system/proxy]\nmode='manual'\n", environments},
        {"the proxy turned off", "[system/proxy]\nmode='none'\n[system/proxy/http]\nhost='desk.proxy.test'\nport=8080\n",
         environments},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.desktop.isEmpty())
            QFile::remove(settings);
        else
            WriteFile(settings, c.desktop);
        // The settings are followed as they change; the answer comes from them once they were read.
        QString answer;
        EXPECT_TRUE(MainProgramPipeEnd::pumpUntil([&] { return (answer = ask(QStringLiteral(R"({"command":"PROXYINFO"})"))) == c.answer; },
                                                  10s))
            << answer.toStdString();
    }
    QFile::remove(settings);
}

TEST_F(BridgeDesktopTest, TheWallpaperIsHiddenDuringASessionAndPutBackPixelForPixel) {
    ::Display* x = FX.get();
    // A wallpaper as setters publish it: a pixmap kept after its client goes, named on the root.
    const int screen = DefaultScreen(x);
    const Pixmap wallpaper = XCreatePixmap(x, FX.root(), 64, 48, DefaultDepth(x, screen));
    const GC gc = XCreateGC(x, wallpaper, 0, nullptr);
    for (int i = 0; i < 64; ++i) {
        XSetForeground(x, gc, 0x0100F3u * unsigned(i) + 0x203040u);
        XDrawLine(x, wallpaper, gc, i, 0, 63 - i, 47);
    }
    XFreeGC(x, gc);
    // Publishes a wallpaper as a setter does and shows it; the screen's corner then.
    const auto setWallpaper = [&](Pixmap published, Pixmap background) {
        XChangeProperty(x, FX.root(), FX.atom("_XROOTPMAP_ID"), XA_PIXMAP, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&published), 1);
        XSetWindowBackgroundPixmap(x, FX.root(), background);
        XClearWindow(x, FX.root());
        return FX.corner();
    };
    struct Case {
        const char* name;
        Pixmap published;
        Pixmap background;
    };
    // A property naming a pixmap whose owner freed it: the server's own (black) background is put back.
    const Pixmap gone = XCreatePixmap(x, FX.root(), 8, 8, DefaultDepth(x, screen));
    XFreePixmap(x, gone);
    for (const Case& c : {Case{"a published wallpaper", wallpaper, wallpaper}, Case{"a wallpaper that went", gone, None}}) {
        SCOPED_TRACE(c.name);
        const QByteArray before = setWallpaper(c.published, c.background);
        ASSERT_FALSE(before.isEmpty());
        const QByteArray black(before.size(), '\0');

        tell(QStringLiteral(R"({"command":"HIDEWALPAPER"})"));
        settle();
        EXPECT_TRUE(MainProgramPipeEnd::pumpUntil([&] { return FX.corner() == black; }, 10s)) << "hidden: plain black";
        tell(QStringLiteral(R"({"command":"HIDEWALPAPER"})"));  // twice: still one wallpaper to put back
        tell(QStringLiteral(R"({"command":"SHOWWALPAPER"})"));
        settle();
        EXPECT_TRUE(MainProgramPipeEnd::pumpUntil([&] { return FX.corner() == before; }, 10s)) << "not put back as it was";
    }

    // Hidden when the main program goes: the bridge puts it back as it ends.
    const QByteArray shown = setWallpaper(wallpaper, wallpaper);
    tell(QStringLiteral(R"({"command":"HIDEWALPAPER"})"));
    settle();
    EXPECT_TRUE(FX.corner() != shown);
    FMain.close();
    ASSERT_TRUE(MainProgramPipeEnd::pumpUntil([&] { return FEnded; }, 10s));
    EXPECT_TRUE(FX.corner() == shown) << "left hidden after the session";
    XDeleteProperty(x, FX.root(), FX.atom("_XROOTPMAP_ID"));
    XSetWindowBackgroundPixmap(x, FX.root(), None);
    XClearWindow(x, FX.root());
    XFreePixmap(x, wallpaper);
    XSync(x, False);
}

// The desktop's wallpaper setting as every program of the session reads and writes it (the same
// GSettings store as the bridge's, the user's key file).
QString PictureOptions() {
    GSettings* settings = g_settings_new("org.gnome.desktop.background");
    gchar* value = g_settings_get_string(settings, "picture-options");
    const QString text = QString::fromUtf8(value);
    g_free(value);
    g_object_unref(settings);
    return text;
}
void SetPictureOptions(const char* value) {
    GSettings* settings = g_settings_new("org.gnome.desktop.background");
    g_settings_set_string(settings, "picture-options", value);
    g_settings_sync();
    g_object_unref(settings);
}

TEST_F(BridgeDesktopTest, OnADesktopThatDrawsItsWallpaperFromItsSettingsTheSettingIsHiddenAndPutBack) {
    SetPictureOptions("spanned");
    tell(QStringLiteral(R"({"command":"HIDEWALPAPER"})"));
    settle();
    EXPECT_EQ(PictureOptions(), QStringLiteral("none"));
    tell(QStringLiteral(R"({"command":"SHOWWALPAPER"})"));
    settle();
    EXPECT_EQ(PictureOptions(), QStringLiteral("spanned"));

    // Hidden when the main program goes: put back as the bridge ends.
    SetPictureOptions("centered");
    tell(QStringLiteral(R"({"command":"HIDEWALPAPER"})"));
    settle();
    EXPECT_EQ(PictureOptions(), QStringLiteral("none"));
    FMain.close();
    ASSERT_TRUE(MainProgramPipeEnd::pumpUntil([&] { return FEnded; }, 10s));
    EXPECT_EQ(PictureOptions(), QStringLiteral("centered"));
}

TEST(DesktopBackgroundSetting, OnlyTheDesktopsThatDrawFromItAreTouchedAndALeftOverHidingIsUndoneAtTheNextStart) {
    QTemporaryDir folder;
    const QString kept = folder.filePath(QStringLiteral("user/bridge_hidden_wallpaper"));
    struct Case {
        const char* desktop;
        bool applies;
    };
    for (const Case& c : {Case{"GNOME", true}, Case{"ubuntu:GNOME", true}, Case{"Budgie:GNOME", true}, Case{"XFCE", false},
                          Case{"", false}, Case{"GNOME-Flashback-Like", false}}) {
        SCOPED_TRACE(c.desktop);
        SetPictureOptions("scaled");
        DesktopBackgroundSetting setting(QString::fromUtf8(c.desktop), kept);
        EXPECT_EQ(setting.applies(), c.applies);
        setting.hide();
        EXPECT_EQ(PictureOptions(), c.applies ? QStringLiteral("none") : QStringLiteral("scaled"));
        setting.hide();  // twice: the first value is still the one kept
        setting.show();
        EXPECT_EQ(PictureOptions(), QStringLiteral("scaled"));
        EXPECT_FALSE(QFileInfo::exists(kept));
    }

    // The user's own "none" is left as it is: nothing to put back later.
    SetPictureOptions("none");
    DesktopBackgroundSetting plain(QStringLiteral("GNOME"), kept);
    plain.hide();
    EXPECT_FALSE(QFileInfo::exists(kept));

    // A bridge that went while the wallpaper was hidden: the next one puts it back.
    SetPictureOptions("zoom");
    DesktopBackgroundSetting(QStringLiteral("GNOME"), kept).hide();
    EXPECT_EQ(PictureOptions(), QStringLiteral("none"));
    DesktopBackgroundSetting(QStringLiteral("GNOME"), kept).show();
    EXPECT_EQ(PictureOptions(), QStringLiteral("zoom"));

    // A kept value that is no value of the setting is not written back.
    SetPictureOptions("none");
    WriteFile(kept, "'; rm -rf ~ #");
    DesktopBackgroundSetting(QStringLiteral("GNOME"), kept).show();
    EXPECT_EQ(PictureOptions(), QStringLiteral("none"));
    EXPECT_FALSE(QFileInfo::exists(kept));
}

TEST(BridgeProgramProcess, RegistersPublishesItsPidAnswersItsCommandLineAndEndsWithThePipe) {
    MainProgramPipeEnd main;
    ASSERT_TRUE(main.listening());
    const std::string pid = std::to_string(::getpid());
    LineChildProcess bridge({ZR_PIPE_BRIDGE, "-version=4.8.0.1", "-pid=" + pid, "-name=Zandrex Remote", "-service=0", "-debug=0"},
                            {{"DISPLAY", Session.display->name().toStdString()},
                             {"QT_QPA_PLATFORM", "xcb"},
                             {"ZANDREX_DATA_ROOT", main.root().toStdString()}});
    ASSERT_EQ(main.awaitCompanion(1, 20s), QStringList{QStringLiteral(R"({"command":"WHOIAM","clienttype":"CLIPIPE"})")});

    const auto section = SharedMemorySection::openExisting(BridgePidSection::sectionName(::getuid()));
    ASSERT_NE(section, nullptr);
    ASSERT_GE(section->size(), 4u);
    const uint8_t* bytes = section->data();
    EXPECT_EQ(int(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24),
              bridge.pid());

    QString answer;
    PipeClient client({.delivery = PipeDelivery::CallingThread,
                       .events = {.dataIn = [&answer](const QString& text, bool eol) { answer += eol ? text : QString(); }}});
    ASSERT_TRUE(client.connect(QStringLiteral("ZRFGPBpipeipworks%1").arg(bridge.pid()), 10s));
    // A request it does not serve gets no answer; the command line does.
    ASSERT_TRUE(client.sendLine(QStringLiteral(R"({"command":"TERMINATE"})")).ok());
    ASSERT_TRUE(client.sendLine(QStringLiteral(R"({"command":"COMMANDLINE"})")).ok());
    for (int i = 0; i < 500 && answer.isEmpty(); ++i)
        client.doEvents(20ms);
    const PipeJsonReader reply(answer);
    EXPECT_EQ(reply.textOr("$.command"), QStringLiteral("COMMANDLINE"));
    EXPECT_EQ(reply.textOr("$.cmdln"), QStringLiteral(ZR_PIPE_BRIDGE " -version=4.8.0.1 -pid=") + QString::fromStdString(pid) +
                                           QStringLiteral(" \"-name=Zandrex Remote\" -service=0 -debug=0"));
    client.disconnect();

    main.close();
    EXPECT_EQ(bridge.waitForExit(20s), std::optional<int>(0));
    EXPECT_EQ(SharedMemorySection::openExisting(BridgePidSection::sectionName(::getuid())), nullptr);
}

// The user's clicks on the display, as a pointer would make them.
void ClickAt(::Display* x, int rootX, int rootY, unsigned int button) {
    XTestFakeMotionEvent(x, -1, rootX, rootY, CurrentTime);
    XTestFakeButtonEvent(x, button, True, CurrentTime);
    XTestFakeButtonEvent(x, button, False, CurrentTime);
    XSync(x, False);
}

// The bridge as the main program's watchdog starts it, against the program's own pipe server with
// the recording main window: the menu the server sends on registration, opened and chosen from
// with the pointer in the tray host, reaches the window.
TEST(BridgeWithTheProgramsPipeServer, EachTrayMenuChoiceClickedInTheTrayHostReachesTheMainWindow) {
    QTemporaryDir root;
    DataRoots::setDataRoot(root.path());
    const uint32_t mainPid = 4000000000u;
    auto server = std::make_unique<TPipeServer>(mainPid);
    ASSERT_TRUE(server->listen()) << server->errorText().toStdString();
    RecordingMainForm form;
    server->setPrimaryForm(form.interfaceHandle<IMainFormInterface>());
    SetCompanionMessagePipe(server.get());
    InstallCompanionMessageHooks(*server);
    // Started by the service: every entry but the operator's logout is offered.
    GV_StartedAsService = true;
    const auto cleanUp = qScopeGuard([&] {
        GV_StartedAsService = false;
        SetCompanionMessagePipe(nullptr);
        server.reset();
        CompanionMessagePortsSlot::clear();
        DataRoots::setDataRoot(QString());
    });

    LineChildProcess bridge({ZR_PIPE_BRIDGE, "-version=4.8.0.1", "-pid=" + std::to_string(mainPid), "-name=Zandrex Remote",
                             "-service=1", "-debug=0"},
                            {{"DISPLAY", Session.display->name().toStdString()},
                             {"QT_QPA_PLATFORM", "xcb"},
                             {"ZANDREX_DATA_ROOT", root.path().toStdString()}});
    TestDisplayConnection x;
    ASSERT_NE(x.get(), nullptr);
    std::optional<XRectangle> icon;
    ASSERT_TRUE(PollUntil([&] { return (icon = x.embeddedIconOf(bridge.pid())).has_value(); },
                          [] { std::this_thread::sleep_for(50ms); }, 20s))
        << "the bridge's icon never appeared in the tray host";

    struct Case {
        int entry;
        QStringList calls;  // on the window, in order; none for a disabled entry
    };
    for (const Case& c : {Case{0, {QStringLiteral("BringAppToFront(false)")}}, Case{1, {QStringLiteral("ManageZandrexService()")}},
                          Case{2, {}}, Case{3, {QStringLiteral("CloseFromTaskBar()")}}}) {
        SCOPED_TRACE(c.entry);
        const int before = form.Journal.calls().size();
        std::optional<XRectangle> menu;
        // The menu comes from the registration's answer; until it is there a click opens nothing.
        // A menu slow to show (a loaded machine) is waited for before the next click, which would
        // close it again.
        ASSERT_TRUE(PollUntil(
            [&] {
                if ((menu = x.mappedPopupOf(bridge.pid())))
                    return true;
                ClickAt(x.get(), icon->x + icon->width / 2, icon->y + icon->height / 2, Button3);
                return PollUntil([&] { return (menu = x.mappedPopupOf(bridge.pid())).has_value(); },
                                 [] { std::this_thread::sleep_for(50ms); }, 3s);
            },
            [] {}, 30s));
        // Four entries of one height share the menu, between a thin frame above and below.
        ClickAt(x.get(), menu->x + menu->width / 2, menu->y + menu->height * (2 * c.entry + 1) / 8, Button1);
        if (c.calls.isEmpty()) {
            // A disabled entry leaves the menu open and sends nothing; the menu is closed.
            XTestFakeKeyEvent(x.get(), XKeysymToKeycode(x.get(), XK_Escape), True, CurrentTime);
            XTestFakeKeyEvent(x.get(), XKeysymToKeycode(x.get(), XK_Escape), False, CurrentTime);
            XSync(x.get(), False);
            ASSERT_TRUE(PollUntil([&] { return !x.mappedPopupOf(bridge.pid()); },
                                  [] { std::this_thread::sleep_for(50ms); }, 10s));
            continue;
        }
        EXPECT_TRUE(PollUntil([&] { return form.Journal.calls().size() >= before + c.calls.size(); },
                              [] { std::this_thread::sleep_for(20ms); }, 10s));
        EXPECT_EQ(form.Journal.calls().mid(before), c.calls);
    }
    // The disabled entry sent nothing: the journal holds exactly the three choices.
    EXPECT_EQ(form.Journal.calls(), (QStringList{QStringLiteral("BringAppToFront(false)"), QStringLiteral("ManageZandrexService()"),
                                                 QStringLiteral("CloseFromTaskBar()")}));
}

// Waits until the file exists (a socket, a bus) or the time is up.
bool WaitForPath(const QString& path) {
    for (int i = 0; i < 400 && !QFileInfo::exists(path); ++i)
        std::this_thread::sleep_for(25ms);
    return QFileInfo::exists(path);
}

}  // namespace

int main(int argc, char** argv) {
    XvfbDisplay display(1024, 768);
    QTemporaryDir home;
    if (!display.started() || !home.isValid())
        return 1;
    Session.display = &display;
    Session.home = home.path();
    Session.notifications = home.filePath(QStringLiteral("notifications.txt"));
    Session.opened = home.filePath(QStringLiteral("opened.txt"));

    // The user's session: its own home and settings, no desktop environment that the opener would
    // ask instead of the user's registered handler.
    for (const char* name : {"BROWSER", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                             "XDG_SESSION_DESKTOP", "WAYLAND_DISPLAY", "http_proxy", "https_proxy", "all_proxy",
                             "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
        ::unsetenv(name);
    const auto setVariable = [](const char* name, const QString& value) { ::setenv(name, value.toLocal8Bit().constData(), 1); };
    setVariable("HOME", home.path());
    setVariable("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")));
    setVariable("XDG_DATA_HOME", home.filePath(QStringLiteral(".local/share")));
    setVariable("DISPLAY", display.name());
    setVariable("QT_QPA_PLATFORM", QStringLiteral("xcb"));
    // The desktop's settings in a file of the user's, not in the machine's settings database.
    setVariable("GSETTINGS_BACKEND", QStringLiteral("keyfile"));
    QDir().mkpath(home.filePath(QStringLiteral("Desktop")));

    // The opener the user registered for web addresses: writes down what it was given.
    const QString opener = home.filePath(QStringLiteral("bin/record-opened"));
    WriteFile(opener, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(Session.opened).toUtf8(), true);
    WriteFile(home.filePath(QStringLiteral(".local/share/applications/record-opened.desktop")),
              QStringLiteral("[Desktop Entry]\nType=Application\nName=Record opened\nExec=%1 %u\n"
                             "MimeType=x-scheme-handler/http;x-scheme-handler/https;\n")
                  .arg(opener)
                  .toUtf8());
    WriteFile(home.filePath(QStringLiteral(".config/mimeapps.list")),
              "[Default Applications]\nx-scheme-handler/http=record-opened.desktop\n"
              "x-scheme-handler/https=record-opened.desktop\n");

    // A private session bus, the notification daemon recording each notification, the tray host.
    const QString busSocket = home.filePath(QStringLiteral("bus"));
    const QString busAddress = QStringLiteral("unix:path=") + busSocket;
    SpawnedChild bus(QStringLiteral("/usr/bin/dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--address=") + busAddress},
                     std::nullopt);
    if (!bus.started() || !WaitForPath(busSocket))
        return 1;
    setVariable("DBUS_SESSION_BUS_ADDRESS", busAddress);
    const QString recorder = home.filePath(QStringLiteral("bin/record-notification"));
    WriteFile(recorder, QStringLiteral("#!/bin/sh\nprintf '%s\\t%s\\t%s\\n' \"$1\" \"$2\" \"$3\" >> '%1'\n")
                            .arg(Session.notifications)
                            .toUtf8(),
              true);
    const QString dunstConfig = home.filePath(QStringLiteral("dunstrc"));
    WriteFile(dunstConfig, QStringLiteral("[global]\n    follow = none\n[record]\n    summary = \"*\"\n    script = %1\n")
                               .arg(recorder)
                               .toUtf8());
    SpawnedChild notifications(QStringLiteral("/usr/bin/dunst"), {QStringLiteral("-config"), dunstConfig},
                               display.name().toLocal8Bit());
    SpawnedChild tray(QStringLiteral("/usr/bin/trayer"),
                      {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"), QStringLiteral("right"),
                       QStringLiteral("--SetDockType"), QStringLiteral("false")},
                      display.name().toLocal8Bit());
    if (!notifications.started() || !tray.started())
        return 1;

    int status = 0;
    {
        QApplication app(argc, argv);
        if (const int checked = ZrInitTests(&argc, argv); checked >= 0)
            return checked;
        status = RUN_ALL_TESTS();
    }
    return status;
}
