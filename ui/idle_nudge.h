#pragma once
// The idle nudge (SimulateMouseActivity): the pointer is moved to the very place it is, through
// the program's input synthesis, so that the X server counts the user as active and the session
// is not taken for idle. The position is read on a guarded connection to the display the input
// goes to; a display that cannot be reached or goes away is a nudge that did not happen, never
// an end of the process. The heartbeat of the signalling link decides when.
//
// Threads: any one thread at a time (the input synthesis keeps a connection per thread).

#include <memory>

class IInputSynthesis;

class IdleNudge {
public:
    explicit IdleNudge(std::shared_ptr<IInputSynthesis> Input = {});
    // True when the motion reached the display.
    bool Nudge();

private:
    std::shared_ptr<IInputSynthesis> FInput;
};
