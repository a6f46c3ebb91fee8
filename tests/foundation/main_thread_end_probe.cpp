// A program that ends while one of its tasks waits for the main thread: the application object
// goes without running the call, then the end of the program waits for the process's tasks.
//   probe   -> prints "ended" and exits 0 once the waiting task has given up; hangs otherwise

#include "foundation/main_thread_call.h"
#include "platform/task_group.h"

#include <QCoreApplication>
#include <atomic>
#include <cstdio>
#include <thread>

int main(int argc, char** argv) {
    std::atomic<bool> asked{false};
    {
        QCoreApplication application(argc, argv);
        RunOnMainThreadAndWait([] {});  // the start-up's call, as every program makes it
        ProcessTasks().Launch([&asked](std::stop_token) {
            asked = true;
            RunOnMainThreadAndWait([] {});
        });
        while (!asked)
            std::this_thread::yield();
        // Nothing tells when the task is inside its wait: it is, long before this pause ends.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }  // the event loop never ran the call, and the application object goes
    ProcessTasks().StopAndWait();
    std::puts("ended");
    return 0;
}
