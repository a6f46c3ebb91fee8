#pragma once
// TaskGroup lives with the operating-system layer, so that the pipe client's reader can use it;
// this name stays for code written against the old place.
#include "platform/task_group.h"
