#pragma once
// A fuzz target's own check: a wrong result is a finding like a crash, so it
// stops the run with the reason and leaves the input behind as a crash file.

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition, what)                                           \
    do {                                                                      \
        if (!(condition)) {                                                   \
            std::fprintf(stderr, "fuzz check failed: %s (%s)\n", what, #condition); \
            std::abort();                                                     \
        }                                                                     \
    } while (false)
