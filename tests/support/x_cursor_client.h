#pragma once
// An X client of a test display that sets the pointer's shape as applications do: one window over
// the whole screen with the pointer in it, whose cursor it changes. What it sets is seen by any
// other connection once the call returns.

#include <QString>
#include <cstdint>
#include <vector>

struct _XDisplay;

class XCursorClient {
public:
    explicit XCursorClient(const QString& display);
    ~XCursorClient();
    XCursorClient(const XCursorClient&) = delete;
    XCursorClient& operator=(const XCursorClient&) = delete;

    bool opened() const { return FDisplay != nullptr && FWindow != 0; }
    // A cursor of the theme by name, still (its first image) and named through XFixes as
    // toolkits name it; false when the theme has no such cursor.
    bool showThemed(const char* name);
    // An ARGB cursor of premultiplied pixels; unnamed unless a name is given.
    void showImage(int width, int height, int xHot, int yHot, const std::vector<uint32_t>& pixels,
                   const char* name = nullptr);
    void movePointer(int x, int y);

private:
    void show(unsigned long cursor);

    _XDisplay* FDisplay = nullptr;
    unsigned long FWindow = 0;
};
