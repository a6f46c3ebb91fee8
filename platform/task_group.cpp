#include "platform/task_group.h"

TaskGroup& ProcessTasks() {
    static TaskGroup group;
    return group;
}
