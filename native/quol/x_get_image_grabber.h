#pragma once
// Copies the area through the X socket (XGetSubImage into an image of our own): slower than
// shared memory, but it needs no extension and works where MIT-SHM cannot (a server on another
// machine, a shared-memory segment refused). The "force GDI" flag of the source chooses it.

#include "native/quol/x_screen_grabber.h"

#include <memory>

namespace quol {

class XGetImageGrabber final : public XScreenGrabber {
public:
    explicit XGetImageGrabber(std::string display);
    ~XGetImageGrabber() override;

    bool grabFrom(unsigned long drawable, int x, int y) override;
    const std::uint8_t* pixels() const override;
    int stride() const override;

private:
    bool makeImage(int width, int height) override;
    void releaseImage() override;

    struct Native;
    std::unique_ptr<Native> FNative;
};

}  // namespace quol
