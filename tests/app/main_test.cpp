#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "tests/support/game_process.h"

namespace {

const char* const FRAMES_MESSAGE = "--frames wants a whole number of frames, got";

}  // namespace

// What the command line gives back to a script: 0 done, 2 for arguments the game cannot take, each with
// one line that says what was wrong.
TEST(GameArguments, EachCommandLineEndsWithItsStatusAndMessage) {
    struct Row {
        std::vector<std::string> arguments;
        int status;
        const char* message;  // a part of the standard error, or nullptr when it must say nothing of its own
    };
    const Row rows[] = {
        {{"--headless", "--frames", "3"}, 0, nullptr},
        {{"--headless", "--frames=2"}, 0, nullptr},
        // A flag the game does not know may be meant for a library.
        {{"--headless", "--frames", "2", "--some-library-flag"}, 0, nullptr},
        {{"--headless", "--frames"}, 2, FRAMES_MESSAGE},
        {{"--headless", "--frames="}, 2, FRAMES_MESSAGE},
        {{"--headless", "--frames", "many"}, 2, FRAMES_MESSAGE},
        {{"--headless", "--frames", "-4"}, 2, FRAMES_MESSAGE},
        {{"--headless", "--frames", "99999999999999999999"}, 2, "got \"99999999999999999999\""},
        {{"--headless", "--capture"}, 2, "cannot run with --headless"},
        {{"--capture", "--headless", "--frames", "5"}, 2, "cannot run with --headless"},
    };
    for (const Row& r : rows) {
        std::string line;
        for (const std::string& a : r.arguments) line += a + " ";
        SCOPED_TRACE(line);
        GameRun run = run_game(QUORVEL_EXECUTABLE, r.arguments, 60);
        ASSERT_FALSE(run.timed_out);
        EXPECT_EQ(run.status, r.status) << run.errors;
        if (r.message) {
            EXPECT_NE(run.errors.find(std::string("quorvel: ")), std::string::npos) << run.errors;
            EXPECT_NE(run.errors.find(r.message), std::string::npos) << run.errors;
        } else {
            EXPECT_EQ(run.errors.find("quorvel: "), std::string::npos) << run.errors;
        }
    }
}

// Started over a remote shell with no display, the game says so at once instead of drawing where nobody
// can see.
TEST(GameArguments, WithoutADisplayTheGameSaysSoAndEnds) {
    GameRun run = run_game(QUORVEL_EXECUTABLE, {"--frames", "100000"}, 30, [] {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
    });
    ASSERT_FALSE(run.timed_out) << run.errors;
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_LT(run.seconds, 10.0);
    EXPECT_NE(run.errors.find("quorvel: no display is available"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("--headless"), std::string::npos) << run.errors;
}

// A shipped build checks itself: a scripted run saves, continues, raises the Nightmare and is refused a
// save, then the process ends with the verdict line and its status. A headless start that is cut short
// before the verdict has failed.
TEST(GameArguments, TheReleaseSelfCheckEndsWithItsVerdict) {
    GameRun run = run_game(QUORVEL_EXECUTABLE, {"--headless", "--release-smoke"}, 240);
    ASSERT_FALSE(run.timed_out) << run.errors;
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.output.find("Export smoke: 0 failures"), std::string::npos) << run.output << run.errors;

    GameRun cut = run_game(QUORVEL_EXECUTABLE, {"--headless", "--release-smoke", "--frames", "1"}, 60);
    ASSERT_FALSE(cut.timed_out) << cut.errors;
    EXPECT_EQ(cut.status, 1) << cut.errors;
    EXPECT_EQ(cut.output.find("Export smoke:"), std::string::npos) << cut.output;
}
