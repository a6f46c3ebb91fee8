#include "native/videorec/recorder_table.h"

#include "native/videorec/videorec.h"

#include <gst/gst.h>

#include <limits>

namespace videorec {

RecorderTable& RecorderTable::instance() {
    static RecorderTable table;
    return table;
}

int32_t RecorderTable::initialize() {
    std::lock_guard guard(FLock);
    if (!FInitialised) {
        GError* error = nullptr;
        if (!gst_init_check(nullptr, nullptr, &error)) {
            g_clear_error(&error);
            return VIDEOREC_PIPELINE_FAILED;
        }
        FInitialised = true;
    }
    return 0;
}

// Recordings still running are finished (their files stay playable) before the library goes.
int32_t RecorderTable::finalize() {
    std::map<int32_t, std::shared_ptr<WmvRecorder>> remaining;
    {
        std::lock_guard guard(FLock);
        if (!FInitialised)
            return VIDEOREC_NOT_INITIALISED;
        FInitialised = false;
        remaining.swap(FRecorders);
    }
    remaining.clear();
    return 0;
}

int32_t RecorderTable::create(int32_t* index) {
    if (!index)
        return VIDEOREC_BAD_ARGUMENT;
    std::lock_guard guard(FLock);
    if (!FInitialised)
        return VIDEOREC_NOT_INITIALISED;
    if (FNextIndex == std::numeric_limits<int32_t>::max())
        return VIDEOREC_OUT_OF_ORDER;
    *index = FNextIndex++;
    FRecorders.emplace(*index, std::make_shared<WmvRecorder>());
    return 0;
}

int32_t RecorderTable::destroy(int32_t index) {
    std::shared_ptr<WmvRecorder> recorder;
    {
        std::lock_guard guard(FLock);
        if (!FInitialised)
            return VIDEOREC_NOT_INITIALISED;
        auto found = FRecorders.find(index);
        if (found == FRecorders.end())
            return VIDEOREC_UNKNOWN_INDEX;
        recorder = std::move(found->second);
        FRecorders.erase(found);
    }
    // A recording still running is finished here, outside the table's lock.
    recorder.reset();
    return 0;
}

std::shared_ptr<WmvRecorder> RecorderTable::find(int32_t index) {
    std::lock_guard guard(FLock);
    if (!FInitialised)
        return nullptr;
    auto found = FRecorders.find(index);
    return found == FRecorders.end() ? nullptr : found->second;
}

}  // namespace videorec
