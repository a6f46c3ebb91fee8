#pragma once
// The program's main block: what runs when the process starts. In a fixed order it takes the
// single-instance lock, makes the application object with its exception handler, reads the
// rebranding values, the command line and the program-wide variables, names the application,
// starts the local pipe server, applies an installation's values, and lets the start decision
// say whether this process becomes the running instance or hands over and ends. The running
// instance writes its native libraries out, raises its priority, creates the main window, hands
// the pipe server the window and runs the message loop. Every end goes through AppExit(0).

#include "foundation/start_decision.h"
#include "ui/primary_form.h"

#include <functional>

// Where the tests reach into a real run of the main block (the program passes none).
struct MainBlockSeams {
    // Changes the decision's facts and routines just before it runs.
    std::function<void(StartDecisionFlags&, StartDecisionRoutines&)> adjustDecision{};
    // Called once the window exists and is shown or hidden, before the message loop runs.
    std::function<void(TPrimaryForm&)> windowReady{};
    // What the window's creation replaces (the question about other instances, the end).
    PrimaryFormCreateSeams create{};
};

// Runs the main block to its end; never returns. Main thread, once.
[[noreturn]] void GF_RunMainBlock(int& argc, char** argv, const MainBlockSeams& Seams = {});
