#pragma once
// The library's recorders by index. Indexes are never reused while the library is loaded, so a
// stale index from a destroyed recorder answers "unknown" instead of reaching a newer recording.

#include "native/videorec/wmv_recorder.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace videorec {

class RecorderTable {
public:
    static RecorderTable& instance();

    // 0 or one of the VIDEOREC_* codes.
    int32_t initialize();
    int32_t finalize();
    int32_t create(int32_t* index);
    int32_t destroy(int32_t index);
    // The recorder of an index, kept alive for the caller even while another thread destroys it;
    // nullptr when the index is unknown or the library is not initialised.
    std::shared_ptr<WmvRecorder> find(int32_t index);

private:
    std::mutex FLock;
    bool FInitialised = false;
    int32_t FNextIndex = 1;
    std::map<int32_t, std::shared_ptr<WmvRecorder>> FRecorders;
};

}  // namespace videorec
