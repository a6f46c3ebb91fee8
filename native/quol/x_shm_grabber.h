#pragma once
// Copies the area through a shared-memory image (MIT-SHM): one round trip per frame, no pixel
// through the socket. Used by one thread at a time.

#include "native/quol/x_screen_grabber.h"

#include <memory>

namespace quol {

class XShmGrabber final : public XScreenGrabber {
public:
    explicit XShmGrabber(std::string display);
    ~XShmGrabber() override;

    bool grabFrom(unsigned long drawable, int x, int y) override;
    const std::uint8_t* pixels() const override;
    int stride() const override;

private:
    bool checkServer() override;
    bool makeImage(int width, int height) override;
    void releaseImage() override;
    void releaseImageLocked();  // with XRandRLock held

    struct Native;
    std::unique_ptr<Native> FNative;
};

}  // namespace quol
