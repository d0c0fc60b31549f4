/*
 * Keeps one running count and at most one armed failure per kind of operation, in a single state
 * shared by the whole process.
 */
#include "engine/io/file_faults.h"

namespace {

struct FaultState {
    int counts[FileFaults::OP_MAX] = {};
    int fail_at[FileFaults::OP_MAX] = {};  // 0 when unarmed; else the count at which to fail
};

FaultState& state() {
    static FaultState s;
    return s;
}

}  // namespace

void FileFaults::fail_nth(Op op, int nth) {
    if (op < 0 || op >= OP_MAX || nth < 1) return;
    // With 3 operations counted, nth = 2 stores 5; arming again replaces the earlier fault.
    state().fail_at[op] = state().counts[op] + nth;
}

void FileFaults::reset() {
    state() = FaultState();
}

int FileFaults::count(Op op) {
    return op >= 0 && op < OP_MAX ? state().counts[op] : 0;
}

bool FileFaults::should_fail(Op op) {
    FaultState& s = state();
    int n = ++s.counts[op];
    // Counts start at 1 here, so an unarmed 0 never matches.
    if (s.fail_at[op] != n) return false;
    s.fail_at[op] = 0;
    return true;
}
