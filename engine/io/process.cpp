/*
 * Answers questions about the build with values fixed at compile time, and ends the process.
 */
#include "engine/io/process.h"

#include <cstdio>
#include <cstdlib>

bool Process::is_mobile() {
#if defined(__ANDROID__)
    return true;
#else
    return false;
#endif
}

bool Process::is_development_build() {
#if defined(QUORVEL_DEVELOPMENT_BUILD) && QUORVEL_DEVELOPMENT_BUILD
    return true;
#else
    return false;
#endif
}

void Process::exit(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    // Runs atexit handlers and static destructors, but not destructors of locals.
    std::exit(code);
}
