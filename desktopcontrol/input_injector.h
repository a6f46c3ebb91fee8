#pragma once
// The host's synthetic input, as far as the session component itself needs it: one click where
// the pointer is, which finishes a drag of files a controller dropped on the host. The caller
// has attached its thread to the input desktop beforehand.

#include <cstdint>
#include <memory>

enum class TMouseButton : uint8_t { Left, Right, Middle };

class IInputInjector {
public:
    virtual ~IInputInjector() = default;
    // Button down, then up, at (X, Y) of the desktop; (-1, -1) is the pointer's position. Reports
    // nothing and never throws.
    virtual void DE_MouseClick(TMouseButton Button, int32_t X, int32_t Y) = 0;
    // The process's own injector (zrtc_desktop_events.h).
    static std::shared_ptr<IInputInjector> CreateDefault();
};
