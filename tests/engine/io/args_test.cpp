/*
 * Checks how Args splits a command line at `--` and finds switches and their values, along with a
 * few facts from Process and the date text from Clock. The process arguments and the time zone are
 * shared by the whole program, so the tests that change them clear or restore them before they
 * end.
 */
#include "engine/io/args.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <string>

#include "engine/core/clock.h"
#include "engine/io/process.h"

TEST(Args, SplitsCommandLineAndUserArguments) {
    const char* argv[] = {"quorvel", "--headless", "--frames", "120", "--", "--capture", "--touch", "extra"};
    // The count of 8 includes the program name, which lands in neither list, and so does the `--`
    // itself.
    Args args(8, argv);
    EXPECT_EQ(args.get_command_line(), (std::vector<String>{"--headless", "--frames", "120"}));
    EXPECT_EQ(args.get_user(), (std::vector<String>{"--capture", "--touch", "extra"}));
    EXPECT_TRUE(args.headless());
    EXPECT_TRUE(args.capture());
    EXPECT_TRUE(args.touch());
    EXPECT_FALSE(args.release_smoke());
    EXPECT_TRUE(args.has_user("--capture"));
    EXPECT_FALSE(args.has_user("--headless"));
    String frames;
    EXPECT_TRUE(args.get_value("--frames", frames));
    EXPECT_EQ(frames, "120");

    // A list given as strings has no program name to skip, so its first entry already counts.
    Args flags(std::vector<String>{"--release-smoke", "--frames=7", "--last"});
    EXPECT_TRUE(flags.release_smoke());  // the game's own switches count before `--` too
    EXPECT_TRUE(flags.get_user().empty());
    EXPECT_TRUE(flags.get_value("--frames", frames));
    EXPECT_EQ(frames, "7");
    EXPECT_FALSE(flags.get_value("--last", frames));  // no value after it
    EXPECT_FALSE(flags.get_value("--missing", frames));
    EXPECT_FALSE(flags.has("--frames"));  // "--frames=7" is not the bare flag
}

TEST(Args, KnowsADeveloperTestScene) {
    EXPECT_TRUE(Args(std::vector<String>{"res://tests/Integration.tscn"}).on_test_scene());
    EXPECT_TRUE(Args(std::vector<String>{"--", "tests/world_check"}).on_test_scene());
    // A bare "tests" with no path after it is no test scene, and "contests/x" below only ends its
    // folder name in that word.
    EXPECT_FALSE(Args(std::vector<String>{"--headless", "tests"}).on_test_scene());
    EXPECT_FALSE(Args(std::vector<String>{"res://scenes/World", "contests/x"}).on_test_scene());
}

TEST(Args, TheProcessArgumentsAreSetOnce) {
    Args::set_process(Args(std::vector<String>{"--headless", "--", "--touch"}));
    EXPECT_TRUE(Args::process().touch());
    Args::set_process(Args());
    EXPECT_FALSE(Args::process().touch());
}

TEST(Process, DeviceAndBuildFacts) {
    EXPECT_FALSE(Process::is_mobile());
    EXPECT_TRUE(Process::is_development_build());  // tests are never built as a release
}

TEST(Clock, LocalDateTimeTextHasTheSavedForm) {
    std::string text = Clock::local_datetime_text();
    // The form is 10 characters of date, a T and 8 of time, 19 in all. The assert also guards the
    // indexing below.
    ASSERT_EQ(text.size(), 19u);
    for (size_t i : {4u, 7u}) EXPECT_EQ(text[i], '-');
    EXPECT_EQ(text[10], 'T');
    for (size_t i : {13u, 16u}) EXPECT_EQ(text[i], ':');
    const char* zone = std::getenv("TZ");
    // The text is copied because setenv() may invalidate the pointer from getenv(). Later, zone is
    // only compared with null, to tell an unset variable from an empty one.
    std::string saved = zone ? zone : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    EXPECT_EQ(Clock::local_datetime_text(0), "1970-01-01T00:00:00");
    EXPECT_EQ(Clock::local_datetime_text(1798761599), "2026-12-31T23:59:59");
    if (zone)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}
