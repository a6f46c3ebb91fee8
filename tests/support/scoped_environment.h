#pragma once
// Sets (or, with nullopt, removes) an environment variable for the life of the object and puts
// the old value back afterwards. Only while no other thread of the test reads the environment.

#include <cstdlib>
#include <optional>
#include <string>

class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, std::optional<std::string> value) : FName(name) {
        if (const char* old = std::getenv(name))
            FOld = old;
        apply(value);
    }
    ~ScopedEnvironment() { apply(FOld); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    void apply(const std::optional<std::string>& value) {
        if (value)
            setenv(FName, value->c_str(), 1);
        else
            unsetenv(FName);
    }
    const char* FName;
    std::optional<std::string> FOld;
};
