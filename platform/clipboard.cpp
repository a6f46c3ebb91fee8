#include "platform/clipboard.h"

#include <mutex>

namespace {

std::mutex installedLock;  // guards installedClipboard
std::shared_ptr<IClipboard> installedClipboard;

}  // namespace

namespace ProgramClipboard {

std::shared_ptr<IClipboard> get() {
    std::lock_guard lock(installedLock);
    return installedClipboard;
}

void install(std::shared_ptr<IClipboard> Clipboard) {
    std::lock_guard lock(installedLock);
    installedClipboard = std::move(Clipboard);
}

}  // namespace ProgramClipboard
