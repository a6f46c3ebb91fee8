#include "native/videorec/recorder_log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace videorec {

void logLine(const std::string& text) {
    static std::mutex lock;
    std::lock_guard guard(lock);
    const char* path = std::getenv("ZRQUOL_LOG_FILE");
    FILE* file = (path && *path) ? std::fopen(path, "a") : nullptr;
    std::fprintf(file ? file : stderr, "VideoRec %s\n", text.c_str());
    if (file)
        std::fclose(file);
}

}  // namespace videorec
