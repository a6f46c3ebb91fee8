#pragma once
// Lets go of shared objects on a thread of their own. The file-transfer engine's threads hold its
// session component (and the engine) only through such holds: when the last reference of either
// falls there, the object ends on the release thread, which none of them runs on and none of
// them waits for. Ended under one of its own threads, the engine would join the others, leave
// that one detached and free what it was still running on.

#include <memory>

// Queues `held` to be let go on the release thread (a sequenced executor started on first use and
// kept for the life of the process). Never blocks on what is let go; any thread, the release
// thread included.
void ReleaseOffThread(std::shared_ptr<const void> held);

// Waits until everything queued before the call was let go. Not from the release thread (tests
// and shutdown, which want the objects gone before they check or leave).
void WaitForOffThreadReleases();
