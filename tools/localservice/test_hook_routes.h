#pragma once
// The test hooks of the executable, as JSON under "/_test/", for tests in other processes:
//   GET  /_test/computers                         known computers with password, "your_ip", online
//   GET  /_test/journal?after=N                   journal entries after sequence N
//   POST /_test/wait {after, kind, peer, contains, timeout_ms}   the first such entry, bounded
//   POST /_test/send {id, text}    POST /_test/close {id, code}
//   POST /_test/login {refuse, omit_id_remote, priority}    POST /_test/your_ip {id, ip}
//   POST /_test/grant {from, to}   POST /_test/ping {interval_ms}
//   POST /_test/override {verb, path, status, body, headers:[[name, value]...], delay_ms, gzip}
//   POST /_test/reset  POST /_test/clock {advance_ms}  POST /_test/stop
//   POST /_test/accounts {accounts:[...]}  (as --accounts; gone at the next reset)
//   POST /_test/address_book {groups:[...]}  POST /_test/marketing {marketing_notifications:[...]}
//   POST /_test/version {number, priority, link, major, ...}  (strings; {} the service's own build)
//   POST /_test/switches {second_factor_by_redirect, numbers_as_text, gzip}
//   POST /_test/host_mfa {id, secret}  (an empty secret switches it off)
//   POST /_test/totp {secret}  -> {code}: the secret's code on the service clock
//   POST /_test/package {name, path | base64, chunked, gzip, cut_at}  (tools/localservice/package_routes.h)
// Confined to the service thread.

#include <functional>

class LocalServiceCore;
class ShiftedClock;

void AddTestHookRoutes(LocalServiceCore& core, ShiftedClock& clock, std::function<void()> stop);
