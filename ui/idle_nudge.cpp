#include "ui/idle_nudge.h"

#include "platform/desktop_attachment.h"
#include "platform/input_synthesis.h"
#include "platform/x_guarded_display.h"

#include <X11/Xlib.h>
#include <optional>

namespace {

struct PointerPosition {
    int x = 0;
    int y = 0;
};

std::optional<PointerPosition> ReadPointer() {
    Display* display = OpenGuardedXDisplay(DesktopAttachment::ThreadDisplayName().toStdString());
    if (!display)
        return std::nullopt;
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    const bool read =
        XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &windowX, &windowY, &mask);
    CloseGuardedXDisplay(display);
    if (!read)
        return std::nullopt;
    return PointerPosition{rootX, rootY};
}

}  // namespace

IdleNudge::IdleNudge(std::shared_ptr<IInputSynthesis> Input) : FInput(std::move(Input)) {
    if (!FInput)
        FInput = IInputSynthesis::create();
}

bool IdleNudge::Nudge() {
    const std::optional<PointerPosition> at = ReadPointer();
    if (!at)
        return false;
    const TInputRecord motion = TInputRecord::Mouse(MouseFlags::Move | MouseFlags::Absolute, at->x, at->y);
    return FInput->SendInput({&motion, 1}) == 1;
}
