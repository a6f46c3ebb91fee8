#pragma once
// The program's clipboard over Qt's (the X selection "CLIPBOARD" under X11). Qt's clipboard
// belongs to the main thread: Text and SetText run there, Open and Close anywhere.

#include "platform/clipboard.h"

#include <atomic>

class QtClipboard final : public IClipboard {
public:
    // False while another caller of this process holds the clipboard, or without a
    // QGuiApplication (no clipboard to reach).
    bool Open() override;
    void Close() override;
    QString Text() override;
    void SetText(const QString& Text) override;
    bool RunsOnMainThread() const override { return true; }

private:
    std::atomic<bool> FHeld{false};  // the process-wide open state: one holder at a time
};

// Installs a QtClipboard as the program's clipboard (ProgramClipboard) unless one is installed,
// and returns the installed one; null without a QGuiApplication. Any thread.
std::shared_ptr<IClipboard> GF_ProgramClipboard();
