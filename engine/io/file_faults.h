#pragma once

#include "engine/core/error.h"

// Makes a chosen file operation fail, so tests can prove that no save sequence loses the last good file.
// Nothing is armed outside tests; each test starts with every counter cleared.
class FileFaults {
public:
    enum Op { OPEN_READ, OPEN_WRITE, WRITE, FSYNC, COPY, RENAME, OP_MAX };

    // The `nth` (1-based) operation of kind `op` from now on fails as the real failure would.
    static void fail_nth(Op op, int nth);
    // Clears every armed fault and every count.
    static void reset();
    // How many operations of this kind ran since the last reset, failed ones included.
    static int count(Op op);

    // Called by the file functions before each operation: true when this one must fail.
    static bool should_fail(Op op);
};
