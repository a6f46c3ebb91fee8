#include "native/quol/joined_task_pool.h"

#include "platform/task_group.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

namespace {

// Every thread the pool made and nobody joined yet, by a handle never given twice. Each thread is
// in a task group of its own, so that a join waits for that thread alone (a join from the task's
// own thread, which GStreamer refuses before it gets here, lets it go instead). GstTask
// forgets a thread's handle when it is started again after stopping without a join; such threads
// are found finished here and joined at the next start, and a later join of their handle finds
// nothing (a reused address as handle would have joined another task's running thread).
class PoolThreads {
public:
    std::uintptr_t start(GstTaskPoolFunction function, gpointer data) {
        std::vector<std::unique_ptr<TaskGroup>> finished;
        std::uintptr_t handle = 0;
        {
            std::lock_guard guard(FLock);
            for (auto entry = FThreads.begin(); entry != FThreads.end();) {
                if (entry->second->Running() == 0) {
                    finished.push_back(std::move(entry->second));
                    entry = FThreads.erase(entry);
                } else {
                    ++entry;
                }
            }
            auto entry = std::make_unique<TaskGroup>();
            entry->Launch([function, data](std::stop_token) { function(data); });
            handle = ++FLastHandle;
            FThreads.emplace(handle, std::move(entry));
        }
        finished.clear();  // each group waits for its thread, which has ended already
        return handle;
    }

    void join(std::uintptr_t handle) {
        std::unique_ptr<TaskGroup> entry;
        {
            std::lock_guard guard(FLock);
            const auto found = FThreads.find(handle);
            if (found == FThreads.end())
                return;
            entry = std::move(found->second);
            FThreads.erase(found);
        }
        entry.reset();  // waits for the thread, unless this is that thread
    }

private:
    std::mutex FLock;  // guards FThreads, FLastHandle
    std::map<std::uintptr_t, std::unique_ptr<TaskGroup>> FThreads;
    std::uintptr_t FLastHandle = 0;
};

PoolThreads& ThePoolThreads() {
    // Never destroyed: a GStreamer thread may still join through it while the process exits.
    static auto* threads = new PoolThreads;
    return *threads;
}

struct ZrJoinedTaskPool {
    GstTaskPool parent;
};

struct ZrJoinedTaskPoolClass {
    GstTaskPoolClass parent_class;
};

G_DEFINE_TYPE(ZrJoinedTaskPool, zr_joined_task_pool, GST_TYPE_TASK_POOL)

// The base class would make a GLib thread pool here; this pool has none to make or end.
void JoinedPoolPrepare(GstTaskPool*, GError**) {}
void JoinedPoolCleanup(GstTaskPool*) {}

gpointer JoinedPoolPush(GstTaskPool*, GstTaskPoolFunction function, gpointer data, GError** error) {
    try {
        return reinterpret_cast<gpointer>(ThePoolThreads().start(function, data));
    } catch (const std::system_error& failure) {
        g_set_error(error, GST_CORE_ERROR, GST_CORE_ERROR_FAILED, "no thread for a streaming task: %s", failure.what());
        return nullptr;
    }
}

void JoinedPoolJoin(GstTaskPool*, gpointer id) {
    if (id)
        ThePoolThreads().join(reinterpret_cast<std::uintptr_t>(id));
}

void zr_joined_task_pool_class_init(ZrJoinedTaskPoolClass* type) {
    GstTaskPoolClass* pool = GST_TASK_POOL_CLASS(type);
    pool->prepare = JoinedPoolPrepare;
    pool->cleanup = JoinedPoolCleanup;
    pool->push = JoinedPoolPush;
    pool->join = JoinedPoolJoin;
    // A handle given back without a join is still a thread to end.
    pool->dispose_handle = JoinedPoolJoin;
}

void zr_joined_task_pool_init(ZrJoinedTaskPool*) {}

}  // namespace

namespace quol {

GstTaskPool* JoinedTaskPool() {
    static GstTaskPool* const pool = [] {
        auto* made = GST_TASK_POOL(g_object_new(zr_joined_task_pool_get_type(), nullptr));
        gst_object_ref_sink(made);
        return made;
    }();
    return pool;
}

void UseJoinedTaskPool(GstMessage* message) {
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_STREAM_STATUS)
        return;
    GstStreamStatusType type = GST_STREAM_STATUS_TYPE_CREATE;
    GstElement* owner = nullptr;
    gst_message_parse_stream_status(message, &type, &owner);
    if (type != GST_STREAM_STATUS_TYPE_CREATE)
        return;
    const GValue* object = gst_message_get_stream_status_object(message);
    if (!object || !G_VALUE_HOLDS(object, GST_TYPE_TASK))
        return;
    gst_task_set_pool(GST_TASK(g_value_get_object(object)), JoinedTaskPool());
}

}  // namespace quol
