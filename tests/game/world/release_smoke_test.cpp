#include "game/world/release_smoke.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/variant_codec.h"
#include "engine/io/file_faults.h"
#include "engine/io/files.h"
#include "engine/scene/scene_registry.h"
#include "game/services/services.h"
#include "game/world/save_game.h"
#include "tests/game/world/checkpoint_fixture.h"
#include "tests/game/world/world_fixture.h"

namespace {

// The self-check run in this process, in the test's own data folder, as `--release-smoke` runs it.
class ReleaseSmokeTest : public WorldTest {
protected:
    void SetUp() override {
        // Before the services start, so the profile knows it is an automated run and stays off the disk.
        arguments({"--headless", "--release-smoke"});
        WorldTest::SetUp();
    }
    void TearDown() override {
        SaveGame::path.clear();
        SaveGame::last_error.clear();
        WorldTest::TearDown();
    }

    // Runs both passes until the check quits the tree; the standard output is what it printed.
    static std::string run_check(SceneTree& on) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(on.change_scene(World::SCENE), OK);
        for (int i = 0; i < 3000 && !on.is_quit_requested(); ++i) on.advance(SceneTree::PHYSICS_STEP);
        return testing::internal::GetCapturedStdout();
    }

    // Files the check left in the data folder.
    static int own_files() {
        int found = 0;
        for (const auto& entry : std::filesystem::directory_iterator(Files::user_data_dir()))
            if (entry.path().filename().string().rfind("export-smoke-", 0) == 0) ++found;
        return found;
    }
};

}  // namespace

TEST_F(ReleaseSmokeTest, ACleanRunPassesAndLeavesTheUsersCheckpointAlone) {
    const PackedByteArray users = checkpoint_file(checkpoint_snapshot(3));
    ASSERT_EQ(Files::write_file(SaveGame::file_path(), users), OK);
    const String users_file = SaveGame::file_path();
    const std::string printed = run_check(tree);
    ASSERT_TRUE(tree.is_quit_requested());
    EXPECT_EQ(tree.get_exit_code(), 0);
    EXPECT_NE(printed.find("Export smoke: 0 failures"), std::string::npos) << printed;
    EXPECT_EQ(own_files(), 0);
    PackedByteArray after;
    ASSERT_EQ(Files::read_file(users_file, after), OK);
    EXPECT_EQ(after, users);
    EXPECT_NE(SaveGame::path, users_file);
}

TEST_F(ReleaseSmokeTest, ASecondPassThatFindsTheRunChangedCountsOneFailure) {
    // The second pass alone, on a checkpoint of the self-check's making with one thing changed.
    struct Row {
        const char* name;
        const char* role;
        bool drop_slot;
        int64_t failures;
    };
    const Row rows[] = {
        {"as saved", "engineer", false, 0},
        {"a slot lost", "engineer", true, 1},
        {"another calling", "ranger", false, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Dictionary data = checkpoint_snapshot(1);
        field(data, {"player", "role"}) = StringName(row.role);
        field(data, {"player", "experience"}) = ReleaseSmoke::EXPERIENCE;
        SaveGame::path = Files::user_data_dir() + "/export-smoke-7.save";
        ASSERT_EQ(Files::write_file(SaveGame::path, checkpoint_file(data)), OK);
        Array slots = *field(data, {"player", "slots"}).get_if<Array>();
        if (row.drop_slot) slots[0] = Dictionary();
        SceneTree own;
        Services::install(own);
        World::set_flag(&own, ReleaseSmoke::SMOKE_RELOAD);
        World::set_flag(&own, ReleaseSmoke::SMOKE_SLOTS, slots);
        World::set_flag(&own, ReleaseSmoke::SMOKE_MATERIALS, field(data, {"player", "materials"}));
        World::set_flag(&own, ReleaseSmoke::SMOKE_FAILURES, int64_t(0));
        World::set_flag(&own, World::SKIP_TITLE);
        World::set_flag(&own, World::LOAD_RUN);
        const std::string printed = run_check(own);
        ASSERT_TRUE(own.is_quit_requested());
        EXPECT_EQ(own.get_exit_code(), row.failures > 0 ? 1 : 0);
        EXPECT_NE(printed.find("Export smoke: " + std::to_string(row.failures) + " failures"), std::string::npos)
            << printed;
        EXPECT_EQ(own_files(), 0);
    }
}

TEST_F(ReleaseSmokeTest, AFailedSaveEndsWithAVerdictAtOnce) {
    // The save fails, so nothing can be continued: both are counted and the check ends in the first pass.
    FileFaults::fail_nth(FileFaults::OPEN_WRITE, 1);
    const std::string printed = run_check(tree);
    ASSERT_TRUE(tree.is_quit_requested());
    EXPECT_EQ(tree.get_exit_code(), 1);
    EXPECT_NE(printed.find("Export smoke: 2 failures"), std::string::npos) << printed;
    EXPECT_EQ(own_files(), 0);
}

TEST_F(ReleaseSmokeTest, AFailedContinueEndsWithAVerdictAtOnce) {
    // A world that is not the main scene saves but cannot be reloaded, so the continue alone fails.
    testing::internal::CaptureStdout();
    tree.get_root()->add_child(SceneRegistry::instantiate(World::SCENE));
    for (int i = 0; i < 600 && !tree.is_quit_requested(); ++i) tree.advance(SceneTree::PHYSICS_STEP);
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(tree.is_quit_requested());
    EXPECT_EQ(tree.get_exit_code(), 1);
    EXPECT_NE(printed.find("Export smoke: 1 failures"), std::string::npos) << printed;
    EXPECT_EQ(own_files(), 0);
}
