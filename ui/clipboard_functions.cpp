#include "ui/clipboard_functions.h"

#include "foundation/exception_text.h"
#include "foundation/program_log.h"
#include "ui/clipboard_qt.h"

#include <chrono>
#include <thread>

void GF_WriteTXTToClipoard(const QString& Text) {
    const std::shared_ptr<IClipboard> clipboard = GF_ProgramClipboard();
    // Where the original let a failed open reach the window's event loop, the failure is logged
    // here: an exception through Qt's event handling would end the program.
    if (!clipboard || !clipboard->Open()) {
        GF_WriteLog(QStringLiteral("[GF_WriteTXTToClipoard] Exception: the clipboard cannot be opened"), true);
        return;
    }
    try {
        clipboard->SetText(Text);
    } catch (...) {
        GF_WriteLog(QStringLiteral("[GF_WriteTXTToClipoard] Exception: ") + CurrentExceptionText(), true);
    }
    clipboard->Close();
}

bool GF_TryOpenClipboard(int Attempts, int Milliseconds) {
    if (Attempts <= 0)
        return false;
    const std::shared_ptr<IClipboard> clipboard = GF_ProgramClipboard();
    if (!clipboard)
        return false;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        if (clipboard->Open())
            return true;
        // The caller's pause between attempts: another program may hold the clipboard, and nothing
        // says when it lets go.
        if (attempt + 1 < Attempts)
            std::this_thread::sleep_for(std::chrono::milliseconds(Milliseconds));
    }
    return false;
}
