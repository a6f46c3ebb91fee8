#pragma once
// The harnesses the fuzz program holds: each *_fuzz.cpp of this folder, its entry point renamed
// from libFuzzer's one name to its own when it is compiled (fuzz/CMakeLists.txt writes the table).

#include <cstddef>
#include <cstdint>
#include <span>

struct FuzzHarness {
    const char* name;
    int (*run)(const uint8_t* data, size_t size);
};

std::span<const FuzzHarness> FuzzHarnesses();
