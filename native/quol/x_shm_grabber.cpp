#include "native/quol/x_shm_grabber.h"

#include "native/quol/quol_log.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <mutex>

namespace {

// Attaches the segment where this process chose. Under the thread sanitizer the place is first
// mapped the ordinary way: the sanitizer does not follow shmat, and a segment attached where a
// finished thread's stack lay would keep that stack's shadow, so that every read of the X server's
// pixels were reported as a race with the old thread; a fresh mapping clears the shadow, and the
// segment then replaces it at the same address.
char* AttachSegment(int shmid, [[maybe_unused]] size_t size) {
#if defined(__SANITIZE_THREAD__)
    void* place = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (place != MAP_FAILED) {
        void* attached = shmat(shmid, place, SHM_REMAP);
        if (attached != reinterpret_cast<void*>(-1))
            return static_cast<char*>(attached);
        munmap(place, size);
    }
#endif
    return static_cast<char*>(shmat(shmid, nullptr, 0));
}

}  // namespace

namespace quol {

struct XShmGrabber::Native {
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
};

XShmGrabber::XShmGrabber(std::string display) : XScreenGrabber(std::move(display)), FNative(std::make_unique<Native>()) {}

XShmGrabber::~XShmGrabber() { releaseImage(); }

bool XShmGrabber::checkServer() {
    // Setting up and taking down the shared-memory images touch libXext's per-display records,
    // which another thread's open, monitor query or close walks (see x_monitor_list.h).
    std::lock_guard guard(XRandRLock());
    if (!XShmQueryExtension(display())) {
        logError("[XShmGrabber.open] display \"" + displayName() + "\" has no MIT-SHM");
        return false;
    }
    return true;
}

bool XShmGrabber::makeImage(int width, int height) {
    Display* connection = display();
    std::lock_guard guard(XRandRLock());
    const int screen = DefaultScreen(connection);
    XImage* image = XShmCreateImage(connection, DefaultVisual(connection, screen), DefaultDepth(connection, screen),
                                    ZPixmap, nullptr, &FNative->shm, width, height);
    if (!image)
        return false;
    FNative->image = image;
    if (image->bits_per_pixel != 32) {
        releaseImageLocked();
        return false;
    }
    const size_t size = static_cast<size_t>(image->bytes_per_line) * image->height;
    FNative->shm.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (FNative->shm.shmid < 0) {
        releaseImageLocked();
        return false;
    }
    FNative->shm.shmaddr = image->data = AttachSegment(FNative->shm.shmid, size);
    // Marked for removal now: the segment goes with the last detach, even if we crash.
    shmctl(FNative->shm.shmid, IPC_RMID, nullptr);
    FNative->shm.readOnly = False;
    if (FNative->shm.shmaddr == reinterpret_cast<char*>(-1) || !XShmAttach(connection, &FNative->shm)) {
        releaseImageLocked();
        return false;
    }
    XSync(connection, False);
    return true;
}

bool XShmGrabber::grabFrom(unsigned long drawable, int x, int y) {
    if (!FNative->image)
        return false;
    return XShmGetImage(display(), drawable, FNative->image, x, y, AllPlanes) != 0;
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
        XShmDetach(display(), &FNative->shm);
        XSync(display(), False);
        shmdt(FNative->shm.shmaddr);
    }
    // XDestroyImage frees data and obdata; both are ours (the shared segment, the segment info).
    image->data = nullptr;
    image->obdata = nullptr;
    XDestroyImage(image);
    FNative->shm = XShmSegmentInfo{};
}

}  // namespace quol
