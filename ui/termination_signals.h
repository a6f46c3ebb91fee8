#pragma once
// What stands here for the end of the user's session or a service stop: SIGTERM, SIGINT or SIGHUP
// ends the program's message loop, so that the start-up's last step ends the process as every
// other way out does (exit code 0, logs drained). The signal is taken on the main thread's loop,
// never inside the signal handler.

// Installs the handlers and the main thread's listener; once per process, after the application
// object exists. Main thread.
void GF_QuitLoopOnTerminationSignals();
