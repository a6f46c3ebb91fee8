#pragma once
// A network namespace of the test's own, holding nothing but its loopback interface: what two
// WebRTC stacks gather, announce or send inside it cannot leave the machine. Made on
// construction, deleted on destruction (a namespace left behind by a test process that died is
// deleted by the next one). Needs root; created() says whether it could be made.

#include <string>
#include <vector>

namespace quol_test {

class NetworkNamespace {
public:
    NetworkNamespace();
    ~NetworkNamespace();
    NetworkNamespace(const NetworkNamespace&) = delete;
    NetworkNamespace& operator=(const NetworkNamespace&) = delete;

    bool created() const { return FCreated; }
    // Why it could not be made, for the skip message.
    const std::string& failure() const { return FFailure; }
    const std::string& name() const { return FName; }
    // `command` (a program and its arguments) run inside the namespace.
    std::vector<std::string> inside(const std::vector<std::string>& command) const;

private:
    static void deleteAbandoned();

    std::string FName;
    bool FAdded = false;
    bool FCreated = false;
    std::string FFailure;
};

}  // namespace quol_test
