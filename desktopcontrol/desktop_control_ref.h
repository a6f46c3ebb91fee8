#pragma once
// How the component's workers reach it: through a weak reference that reads empty once the
// component's destruction has begun, so a late worker skips its call.

#include "desktopcontrol/desktop_control_interface.h"
#include "platform/task_group.h"

#include <memory>
#include <utility>

using TDesktopControlRef = std::weak_ptr<IDesktopControl>;

// Runs Work(component) when the component still exists. The strong reference taken for the call
// is handed to the process's task group when it is the last one: the component, destroyed on the
// calling worker, would otherwise stop and wait for that very worker. Any thread.
template <class Work>
void WithDesktopControl(const TDesktopControlRef& Control, Work&& work) {
    std::shared_ptr<IDesktopControl> control = Control.lock();
    if (!control)
        return;
    std::forward<Work>(work)(*control);
    if (control.use_count() == 1)
        ProcessTasks().Launch([last = std::move(control)](std::stop_token) mutable { last.reset(); });
}
