// Every harness of this folder in one program, the harness named by the first argument; the rest
// of the arguments are libFuzzer's. One program links once where a program per harness linked 47
// times, which a small machine feels in every build of the fuzz folder.
//   zr_fuzz peer_codec_fuzz -max_total_time=600 fuzz/corpus/peer_codec_fuzz

#include "fuzz/harness_table.h"

#include <cstdio>
#include <cstring>

extern "C" int LLVMFuzzerRunDriver(int* argc, char*** argv, int (*harness)(const uint8_t*, size_t));

namespace {

int listHarnesses(const char* program) {
    std::fprintf(stderr, "usage: %s HARNESS [libFuzzer options] [corpus folders]\nharnesses:\n", program);
    for (const FuzzHarness& harness : FuzzHarnesses())
        std::fprintf(stderr, "  %s\n", harness.name);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return listHarnesses(argv[0]);
    for (const FuzzHarness& harness : FuzzHarnesses()) {
        if (std::strcmp(harness.name, argv[1]) != 0)
            continue;
        // libFuzzer sees the program's name, then its own arguments.
        argv[1] = argv[0];
        int remaining = argc - 1;
        char** arguments = argv + 1;
        return LLVMFuzzerRunDriver(&remaining, &arguments, harness.run);
    }
    std::fprintf(stderr, "no harness named %s\n", argv[1]);
    return listHarnesses(argv[0]);
}
