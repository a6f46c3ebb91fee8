#include "platform/clipboard.h"

#include <mutex>

namespace {

std::mutex installedLock;  // guards installed
std::shared_ptr<IClipboard> installed;

}  // namespace

namespace ProgramClipboard {

std::shared_ptr<IClipboard> get() {
    std::lock_guard lock(installedLock);
    return installed;
}

void install(std::shared_ptr<IClipboard> Clipboard) {
    std::lock_guard lock(installedLock);
    installed = std::move(Clipboard);
}

}  // namespace ProgramClipboard
