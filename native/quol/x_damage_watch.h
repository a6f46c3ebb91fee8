#pragma once
// Which parts of some X drawables changed, as the X DAMAGE extension reports them: every drawing
// into a watched drawable arrives as an event carrying its rectangle, so finding out whether
// anything changed costs no round trip to the server. With `followStructure` every change of the
// root's windows (mapped, unmapped, moved, restacked) is reported too: such a change redraws
// nothing in a window that is redirected and covered, yet alters a picture composed from them.
//
// Lives on the connection of its owner and reads all of that connection's events; used by one
// thread at a time, as its owner is.

#include <map>
#include <vector>

struct _XDisplay;

namespace quol {

struct ChangedRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ChangedRect&) const = default;
};

// What changed since the last collect().
struct DrawableChanges {
    // Rectangles in the coordinates of the drawable they were drawn into.
    std::map<unsigned long, std::vector<ChangedRect>> drawn;
    // The root's windows changed: only a whole new picture is sure to be right.
    bool structure = false;
    // The events did not say what changed (a queue that kept too many): redraw everything.
    bool overflow = false;
};

class XDamageWatch {
public:
    explicit XDamageWatch(_XDisplay* display);
    ~XDamageWatch();
    XDamageWatch(const XDamageWatch&) = delete;
    XDamageWatch& operator=(const XDamageWatch&) = delete;

    // False when the server has no DAMAGE extension (logged once per watch).
    bool open(bool followStructure);
    // Starts reporting the drawings into `drawable`; a drawable watched already stays as it is.
    void watch(unsigned long drawable);
    // Stops watching every drawable not in `keep` (the root is always kept).
    void keepOnly(const std::vector<unsigned long>& keep);
    // Reads every event that arrived and hands over what they say.
    DrawableChanges collect();

private:
    _XDisplay* const FDisplay;
    int FEventBase = 0;
    bool FOpen = false;
    bool FFollowStructure = false;
    std::map<unsigned long, unsigned long> FDamages;  // drawable -> its damage object
};

}  // namespace quol
