#pragma once
// The test hooks of the executable, as JSON under "/_test/", for tests in other processes:
//   GET  /_test/computers                         known computers with password, "your_ip", online
//   GET  /_test/journal?after=N                   journal entries after sequence N
//   POST /_test/wait {after, kind, peer, contains, timeout_ms}   the first such entry, bounded
//   POST /_test/send {id, text}    POST /_test/close {id, code}
//   POST /_test/login {refuse, omit_id_remote, priority}    POST /_test/your_ip {id, ip}
//   POST /_test/grant {from, to}   POST /_test/ping {interval_ms}
//   POST /_test/override {verb, path, status, body}   POST /_test/reset
//   POST /_test/clock {advance_ms}  POST /_test/stop
// Confined to the service thread.

#include <functional>

class LocalServiceCore;
class ShiftedClock;

void AddTestHookRoutes(LocalServiceCore& core, ShiftedClock& clock, std::function<void()> stop);
