#pragma once
// The windows of the privacy screen on one X connection: one black window per monitor, above
// every other window and raised again whenever another one comes over it, the message centred
// and wrapped in a light colour, the title as the window name. Confined to the thread that owns
// the connection.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct _XDisplay;
union _XEvent;

namespace quol {

class PrivacyWindows {
public:
    explicit PrivacyWindows(_XDisplay* display);
    ~PrivacyWindows();
    PrivacyWindows(const PrivacyWindows&) = delete;
    PrivacyWindows& operator=(const PrivacyWindows&) = delete;

    // Makes the windows, one per monitor, not yet shown; false when they exist already.
    bool create();
    // Shows the windows made by create() with these texts (UTF-8), or changes the texts of shown
    // ones.
    void show(const std::string& message, const std::string& title);
    // Takes the windows away.
    void hide();
    bool exist() const { return !FWindows.empty(); }
    std::vector<unsigned long> ids() const;
    // One event of the connection: repaints what was exposed, raises the windows again when
    // another window was mapped or restacked.
    void handle(const _XEvent& event);

    // Xft keeps its per-connection records in one unguarded list: every use of it, and the close
    // of a connection that used it, holds this lock.
    static std::mutex& xftLock();

private:
    struct Window;
    struct Font;
    void draw(const Window& window);
    void raiseAll();
    bool isOurs(unsigned long window) const;

    _XDisplay* FDisplay;
    std::vector<Window> FWindows;
    std::unique_ptr<Font> FFont;
    std::string FMessage;
};

}  // namespace quol
