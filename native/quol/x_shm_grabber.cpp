#include "native/quol/x_shm_grabber.h"

#include "native/quol/quol_log.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <atomic>
#include <mutex>
#include <set>

namespace quol {
namespace {

// Errors on the library's capture connections are answered here; any other connection's go to
// the handler that was in place before (the program's own, or Xlib's).
std::mutex GErrorLock;  // guards GOurDisplays
std::set<Display*> GOurDisplays;
std::atomic<XErrorHandler> GPrevious{nullptr};
std::atomic<XIOErrorHandler> GPreviousIO{nullptr};

bool ours(Display* display) {
    std::lock_guard guard(GErrorLock);
    return GOurDisplays.count(display) > 0;
}

int onXError(Display* display, XErrorEvent* event) {
    if (ours(display))
        return 0;
    const XErrorHandler previous = GPrevious;
    return previous ? previous(display, event) : 0;
}

// A lost connection (the X server went away) ends the process in Xlib's default handlers: exit()
// on the capture thread while every other thread of the program still runs. On our connections
// both handlers return instead; the connection stays dead, every later call on it fails, and the
// source delivers no more frames.
int onXIOError(Display* display) {
    if (ours(display))
        return 0;
    const XIOErrorHandler previous = GPreviousIO;
    return previous ? previous(display) : 0;
}

void onConnectionLost(Display* display, void*) {
    logError(std::string("[XShmGrabber.onConnectionLost] the connection to display \"") + DisplayString(display) +
             "\" was lost: no more frames from it");
}

void watchErrors(Display* display, bool add) {
    static std::once_flag once;
    std::call_once(once, [] {
        GPrevious = XSetErrorHandler(onXError);
        GPreviousIO = XSetIOErrorHandler(onXIOError);
    });
    if (add)
        XSetIOErrorExitHandler(display, onConnectionLost, nullptr);
    std::lock_guard guard(GErrorLock);
    if (add)
        GOurDisplays.insert(display);
    else
        GOurDisplays.erase(display);
}

}  // namespace

struct XShmGrabber::Native {
    Display* display = nullptr;
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
};

XShmGrabber::XShmGrabber(std::string display) : FDisplayName(std::move(display)), FNative(std::make_unique<Native>()) {}

XShmGrabber::~XShmGrabber() {
    releaseImage();
    if (FNative->display) {
        {
            std::lock_guard guard(XRandRLock());
            XCloseDisplay(FNative->display);
        }
        watchErrors(FNative->display, false);
    }
}

bool XShmGrabber::open() {
    Display* display;
    {
        std::lock_guard guard(XRandRLock());
        display = XOpenDisplay(FDisplayName.empty() ? nullptr : FDisplayName.c_str());
    }
    if (!display) {
        logError("[XShmGrabber.open] display \"" + FDisplayName + "\" cannot be opened");
        return false;
    }
    FNative->display = display;
    watchErrors(display, true);
    // Setting up and taking down the shared-memory images touch libXext's per-display records,
    // which another thread's open, monitor query or close walks (see x_monitor_list.h).
    std::lock_guard guard(XRandRLock());
    if (!XShmQueryExtension(display)) {
        logError("[XShmGrabber.open] display \"" + FDisplayName + "\" has no MIT-SHM");
        return false;
    }
    const Visual* visual = DefaultVisual(display, DefaultScreen(display));
    if (DefaultDepth(display, DefaultScreen(display)) < 24 || visual->red_mask != 0xff0000 || visual->blue_mask != 0xff) {
        logError("[XShmGrabber.open] display \"" + FDisplayName + "\" is not 24-bit true colour");
        return false;
    }
    return true;
}

std::vector<MonitorArea> XShmGrabber::monitors() { return ListXMonitors(FNative->display); }

bool XShmGrabber::setArea(const MonitorArea& area) {
    Display* display = FNative->display;
    releaseImage();
    std::lock_guard guard(XRandRLock());
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    if (area.width <= 0 || area.height <= 0 || area.x < 0 || area.y < 0 || area.x + area.width > screenWidth ||
        area.y + area.height > screenHeight)
        return false;
    const int screen = DefaultScreen(display);
    XImage* image = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap,
                                    nullptr, &FNative->shm, area.width, area.height);
    if (!image)
        return false;
    FNative->image = image;
    if (image->bits_per_pixel != 32) {
        releaseImageLocked();
        return false;
    }
    FNative->shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * image->height, IPC_CREAT | 0600);
    if (FNative->shm.shmid < 0) {
        releaseImageLocked();
        return false;
    }
    FNative->shm.shmaddr = image->data = static_cast<char*>(shmat(FNative->shm.shmid, nullptr, 0));
    // Marked for removal now: the segment goes with the last detach, even if we crash.
    shmctl(FNative->shm.shmid, IPC_RMID, nullptr);
    FNative->shm.readOnly = False;
    if (FNative->shm.shmaddr == reinterpret_cast<char*>(-1) || !XShmAttach(display, &FNative->shm)) {
        releaseImageLocked();
        return false;
    }
    XSync(display, False);
    FArea = area;
    return true;
}

bool XShmGrabber::grab() {
    if (!FNative->image)
        return false;
    return XShmGetImage(FNative->display, DefaultRootWindow(FNative->display), FNative->image, FArea.x, FArea.y,
                        AllPlanes) != 0;
}

const std::uint8_t* XShmGrabber::pixels() const {
    return FNative->image ? reinterpret_cast<const std::uint8_t*>(FNative->image->data) : nullptr;
}

int XShmGrabber::stride() const { return FNative->image ? FNative->image->bytes_per_line : 0; }

void XShmGrabber::releaseImage() {
    std::lock_guard guard(XRandRLock());
    releaseImageLocked();
}

void XShmGrabber::releaseImageLocked() {
    XImage* image = FNative->image;
    if (!image)
        return;
    FNative->image = nullptr;
    const bool attached = FNative->shm.shmaddr && FNative->shm.shmaddr != reinterpret_cast<char*>(-1);
    if (attached) {
        XShmDetach(FNative->display, &FNative->shm);
        XSync(FNative->display, False);
        shmdt(FNative->shm.shmaddr);
    }
    // XDestroyImage frees data and obdata; both are ours (the shared segment, the segment info).
    image->data = nullptr;
    image->obdata = nullptr;
    XDestroyImage(image);
    FNative->shm = XShmSegmentInfo{};
    FArea = MonitorArea{};
}

}  // namespace quol
