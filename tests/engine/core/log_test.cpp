/*
 * Checks through WarningCapture that keyed warnings print once per key until Log::reset, while
 * plain warnings repeat.
 */
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include "tests/support/warning_capture.h"

TEST(Log, OncePerKeyWarnsOnlyTheFirstTime) {
    WarningCapture capture;
    // Three calls with one key give one line, and another key still gets its own.
    for (int frame = 0; frame < 3; ++frame)
        Log::warning_once("missing:tree.png", "Missing resource tree.png");
    Log::warning_once("missing:rock.png", "Missing resource rock.png");
    Log::warning("Plain warnings always repeat");
    Log::warning("Plain warnings always repeat");
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{"Missing resource tree.png", "Missing resource rock.png",
                                        "Plain warnings always repeat", "Plain warnings always repeat"}));
}

TEST(Log, ResetForgetsTheKeysAlreadyWarned) {
    {
        WarningCapture first;
        Log::warning_once("key", "first");
    }
    // Without this reset the key would still count as warned, and the second capture would stay
    // empty.
    Log::reset();
    WarningCapture capture;
    Log::warning_once("key", "again");
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"again"});
}
