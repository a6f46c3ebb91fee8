#include "native/quol/privacy_windows.h"

#include "platform/x_monitor_list.h"

#include <X11/Xatom.h>
#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>

#include <algorithm>

namespace quol {
namespace {

// Light grey on black: readable, and far from any colour a test paints.
constexpr XRenderColor MessageColour{0xE0E0, 0xE0E0, 0xE0E0, 0xFFFF};

std::size_t utf8Length(unsigned char lead) {
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

std::vector<std::string> splitOn(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// Lines of at most `maxWidth` pixels: words kept whole where they fit, a word wider than a line
// (a sentence of a script without spaces, a long address) broken between characters.
template <typename Measure>
std::vector<std::string> wrapText(const std::string& text, int maxWidth, Measure width) {
    std::vector<std::string> lines;
    std::string cleaned = text;
    std::erase(cleaned, '\r');
    for (const std::string& paragraph : splitOn(cleaned, '\n')) {
        std::string line;
        for (const std::string& word : splitOn(paragraph, ' ')) {
            const std::string candidate = line.empty() ? word : line + " " + word;
            if (width(candidate) <= maxWidth) {
                line = candidate;
                continue;
            }
            if (!line.empty())
                lines.push_back(line);
            line.clear();
            for (std::size_t at = 0; at < word.size();) {
                const std::size_t length = std::min(utf8Length(static_cast<unsigned char>(word[at])), word.size() - at);
                const std::string character = word.substr(at, length);
                if (!line.empty() && width(line + character) > maxWidth) {
                    lines.push_back(line);
                    line.clear();
                }
                line += character;
                at += length;
            }
        }
        lines.push_back(line);
    }
    return lines;
}

void setUtf8Property(Display* display, ::Window window, Atom property, const std::string& value) {
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, window, property, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(value.data()), static_cast<int>(value.size()));
}

}  // namespace

struct PrivacyWindows::Window {
    ::Window id = 0;
    MonitorArea area;
    XftDraw* draw = nullptr;
};

struct PrivacyWindows::Font {
    XftFont* font = nullptr;
    XftColor colour{};
    bool colourAllocated = false;
};

std::mutex& PrivacyWindows::xftLock() {
    static std::mutex lock;
    return lock;
}

PrivacyWindows::PrivacyWindows(_XDisplay* display) : FDisplay(display) {}

PrivacyWindows::~PrivacyWindows() { hide(); }

bool PrivacyWindows::create() {
    if (exist())
        return false;
    const int screen = DefaultScreen(FDisplay);
    std::vector<MonitorArea> monitors = ListXMonitors(FDisplay);
    if (monitors.empty())
        monitors.push_back({0, 0, DisplayWidth(FDisplay, screen), DisplayHeight(FDisplay, screen)});
    int smallest = monitors.front().height;
    for (const auto& monitor : monitors)
        smallest = std::min(smallest, monitor.height);
    std::lock_guard guard(xftLock());
    FFont = std::make_unique<Font>();
    const double pixelSize = std::clamp(smallest / 24, 14, 48);
    FFont->font = XftFontOpen(FDisplay, screen, XFT_FAMILY, XftTypeString, "DejaVu Sans", XFT_PIXEL_SIZE, XftTypeDouble,
                              pixelSize, nullptr);
    FFont->colourAllocated = XftColorAllocValue(FDisplay, DefaultVisual(FDisplay, screen), DefaultColormap(FDisplay, screen),
                                                &MessageColour, &FFont->colour);
    // Another window mapped or restacked over ours is noticed through the root.
    XSelectInput(FDisplay, DefaultRootWindow(FDisplay), SubstructureNotifyMask);
    for (const auto& monitor : monitors) {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = BlackPixel(FDisplay, screen);
        attributes.event_mask = ExposureMask;
        Window window;
        window.area = monitor;
        window.id = XCreateWindow(FDisplay, DefaultRootWindow(FDisplay), monitor.x, monitor.y,
                                  static_cast<unsigned>(monitor.width), static_cast<unsigned>(monitor.height), 0,
                                  CopyFromParent, InputOutput, CopyFromParent,
                                  CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
        window.draw = XftDrawCreate(FDisplay, window.id, DefaultVisual(FDisplay, screen), DefaultColormap(FDisplay, screen));
        FWindows.push_back(window);
    }
    XSync(FDisplay, False);
    return true;
}

void PrivacyWindows::show(const std::string& message, const std::string& title) {
    FMessage = message;
    const Atom netName = XInternAtom(FDisplay, "_NET_WM_NAME", False);
    for (const auto& window : FWindows) {
        setUtf8Property(FDisplay, window.id, XA_WM_NAME, title);
        setUtf8Property(FDisplay, window.id, netName, title);
        XMapRaised(FDisplay, window.id);
        draw(window);
    }
    XSync(FDisplay, False);
}

void PrivacyWindows::hide() {
    if (!exist())
        return;
    std::lock_guard guard(xftLock());
    XSelectInput(FDisplay, DefaultRootWindow(FDisplay), NoEventMask);
    for (const auto& window : FWindows) {
        if (window.draw)
            XftDrawDestroy(window.draw);
        XDestroyWindow(FDisplay, window.id);
    }
    FWindows.clear();
    const int screen = DefaultScreen(FDisplay);
    if (FFont->colourAllocated)
        XftColorFree(FDisplay, DefaultVisual(FDisplay, screen), DefaultColormap(FDisplay, screen), &FFont->colour);
    if (FFont->font)
        XftFontClose(FDisplay, FFont->font);
    FFont.reset();
    XSync(FDisplay, False);
}

std::vector<unsigned long> PrivacyWindows::ids() const {
    std::vector<unsigned long> ids;
    for (const auto& window : FWindows)
        ids.push_back(window.id);
    return ids;
}

void PrivacyWindows::handle(const _XEvent& event) {
    if (!exist())
        return;
    switch (event.type) {
    case Expose:
        if (event.xexpose.count == 0)
            for (const auto& window : FWindows)
                if (window.id == event.xexpose.window)
                    draw(window);
        break;
    case MapNotify:
        if (!isOurs(event.xmap.window))
            raiseAll();
        break;
    case ConfigureNotify:
        if (!isOurs(event.xconfigure.window))
            raiseAll();
        break;
    default:
        break;
    }
}

void PrivacyWindows::draw(const Window& window) {
    XClearWindow(FDisplay, window.id);
    if (!window.draw || !FFont->font || !FFont->colourAllocated || FMessage.empty())
        return;
    std::lock_guard guard(xftLock());
    XftFont* font = FFont->font;
    const auto width = [&](const std::string& text) {
        XGlyphInfo extents{};
        XftTextExtentsUtf8(FDisplay, font, reinterpret_cast<const FcChar8*>(text.data()), static_cast<int>(text.size()),
                           &extents);
        return static_cast<int>(extents.xOff);
    };
    const std::vector<std::string> lines = wrapText(FMessage, window.area.width * 4 / 5, width);
    const int lineHeight = font->ascent + font->descent;
    int baseline = (window.area.height - lineHeight * static_cast<int>(lines.size())) / 2 + font->ascent;
    for (const auto& line : lines) {
        XftDrawStringUtf8(window.draw, &FFont->colour, font, (window.area.width - width(line)) / 2, baseline,
                          reinterpret_cast<const FcChar8*>(line.data()), static_cast<int>(line.size()));
        baseline += lineHeight;
    }
}

void PrivacyWindows::raiseAll() {
    for (const auto& window : FWindows)
        XRaiseWindow(FDisplay, window.id);
    XFlush(FDisplay);
}

bool PrivacyWindows::isOurs(unsigned long window) const {
    return std::any_of(FWindows.begin(), FWindows.end(), [&](const Window& ours) { return ours.id == window; });
}

}  // namespace quol
