/*
 * Drives a started world frame by frame to check when a checkpoint is written, when saving is
 * refused and in which words, and what a continue does with a damaged or absent file. Time passes
 * in half-second frames, and a save is known by the checkpoint file being there; looking also
 * removes the file, so each look answers for the time since the one before. The autosave clock
 * runs on through a whole test, so each step counts on the seconds spent by the steps above it,
 * and adding or moving a frame can shift every later save.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/variant_codec.h"
#include "engine/io/file_faults.h"
#include "engine/io/files.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/actors/player_weapon.h"
#include "game/building/blueprint.h"
#include "game/building/trap.h"
#include "game/network/session.h"
#include "game/props/boulder.h"
#include "game/props/choppable_tree.h"
#include "game/quests/barricade.h"
#include "game/services/dimension_manager.h"
#include "game/services/services.h"
#include "game/ui/game_menu.h"
#include "game/ui/hud.h"
#include "game/world/save_game.h"
#include "game/world/nightmare_wave.h"
#include "game/world/survival.h"
#include "tests/game/world/checkpoint_fixture.h"
#include "tests/game/world/world_fixture.h"

namespace {

// A played solo run with its autosave clock, the warnings it writes and its checkpoint on disk.
class SaveGameAutosave : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Set after the base set-up, so lines logged during that are not counted; two tests expect
        // exactly one warning.
        Log::set_sink([this](const std::string& line) { warnings.push_back(line); });
    }
    void TearDown() override {
        // The sink holds a pointer to this fixture, so it must be gone before the fixture is.
        Log::reset();
        SaveGame::last_error.clear();
        WorldTest::TearDown();
    }

    // Frames of half a second, so a minute of play is quick to run.
    void play(double seconds) {
        // Whole frames only: 59.0 gives 118 of them, and a length that is no multiple of a half is
        // rounded up. The 1e-9 keeps a sum that falls a hair short from adding a frame.
        for (double t = 0; t < seconds - 1e-9; t += HALF) tree.advance(HALF);
    }
    // Whether a save came since the last look; the file is taken away to see the next.
    bool saved() {
        const bool there = std::filesystem::exists(SaveGame::file_path());
        // Removing a file that is not there only returns false, so a look that finds nothing needs
        // no case of its own.
        std::filesystem::remove(SaveGame::file_path());
        return there;
    }
    SaveGame* saves(World* world) { return world->get_node_as<SaveGame>("SaveGame"); }

    static constexpr double HALF = 0.5;
    std::vector<std::string> warnings;
};

}  // namespace

// Several reasons to refuse are set up together and then taken away one by one. Each answer
// therefore shows which rule is asked before the others, not just that the rule exists.
TEST_F(SaveGameAutosave, TheRulesAnswerInTheirOrder) {
    World* world = start_playing("ranger");
    ASSERT_NE(world, nullptr);
    Node* entities = world->get_node("Entities");
    auto* player = world->get_node_as<Player>("Entities/Player");
    auto* clock = world->get_node_as<Survival>("Survival");
    DimensionManager* realms = Services::dimension_manager(&tree);
    Session* session = Services::session(&tree);
    auto spider_at = [&](float distance) {
        auto* spider = new NightmareSpider();
        spider->set_position(player->get_global_position() + Vector2(distance, 0.0f));
        entities->add_child(spider);
        return spider;
    };
    const String ended = "This journey has ended. Your previous checkpoint is still available.";
    const String nightmare = "Survive the Nightmare to save. Your previous checkpoint is safe.";
    const String creatures = "Move away from nearby creatures before saving.";

    // The co-op words come first, over a fallen player and the Nightmare.
    player->dead = true;
    realms->set_realm(DimensionManager::NIGHTMARE);
    session->active = true;
    EXPECT_EQ(SaveGame::unavailable_reason(world),
              "Co-op expeditions are session-only. Your solo checkpoint is preserved.");
    session->active = false;
    // The dead player answers although the realm is still the Nightmare.
    EXPECT_EQ(SaveGame::unavailable_reason(world), ended);
    player->dead = false;
    EXPECT_EQ(SaveGame::unavailable_reason(world), nightmare);
    realms->set_realm(DimensionManager::FOREST);
    // The lock alone refuses, with the same words, even when the realm is already the forest.
    realms->nightmare_locked = true;
    EXPECT_EQ(SaveGame::unavailable_reason(world), nightmare);
    realms->nightmare_locked = false;

    // In the daylight after the last night nothing passing refuses.
    NightmareSpider* close = spider_at(10.0f);
    auto* trap = object_cast<Trap>(Blueprint::find(Blueprint::TRAP)->create(0));
    trap->set_position(Vector2(-600.0f, 600.0f));
    entities->add_child(trap);
    // The third passing reason: with the spider ten units away and the swing below, all three hold
    // at once when the daylight is tested.
    trap->armed = false;
    ASSERT_TRUE(player->weapon->swing(Vector2(1.0f, 0.0f), true));
    clock->set_aubrel(true);
    EXPECT_EQ(SaveGame::unavailable_reason(world), "");
    clock->set_aubrel(false);
    EXPECT_EQ(SaveGame::unavailable_reason(world), "Finish your swing before saving.");
    // Only played frames end the swing; the limit of 600 turns a swing that never ends into a
    // failed test and not a hang.
    for (int i = 0; i < 600 && player->weapon->is_swinging(); ++i) tree.advance(SceneTree::PHYSICS_STEP);
    ASSERT_FALSE(player->weapon->is_swinging());
    // The frames just played may have moved the spider or the player, so the distance is set
    // again.
    close->set_position(player->get_global_position() + Vector2(10.0f, 0.0f));
    EXPECT_EQ(SaveGame::unavailable_reason(world), creatures);
    close->free();
    EXPECT_EQ(SaveGame::unavailable_reason(world), "Wait for your traps to reset before saving.");
    trap->armed = true;

    // The limit lies at 420 and is itself allowed: 420 away may save, 419 away may not.
    NightmareSpider* far = spider_at(420.0f);
    EXPECT_EQ(SaveGame::unavailable_reason(world), "");
    far->set_position(player->get_global_position() + Vector2(419.0f, 0.0f));
    EXPECT_EQ(SaveGame::unavailable_reason(world), creatures);
    // A dead spider does not count, even one unit away.
    far->dead = true;
    far->set_position(player->get_global_position() + Vector2(1.0f, 0.0f));
    EXPECT_EQ(SaveGame::unavailable_reason(world), "");
    far->free();

    // Child by child: the first that is passing decides, whichever rule it meets.
    auto* falling = new ChoppableTree();
    falling->set_position(Vector2(900.0f, 900.0f));
    falling->felled = true;
    auto* broken = new Boulder();
    broken->set_position(Vector2(950.0f, 900.0f));
    broken->broken = true;
    auto* web = new Barricade();
    web->set_position(Vector2(1000.0f, 900.0f));
    entities->add_child(falling);
    entities->add_child(broken);
    entities->add_child(web);
    // Full hits make it a barricade about to fall; one hit fewer, further down, is a standing one
    // that refuses nothing.
    web->set_hits(Barricade::HITS);
    // Added last, so the near spider is the last child that can answer, although it is the
    // closest.
    NightmareSpider* last = spider_at(5.0f);
    EXPECT_EQ(SaveGame::unavailable_reason(world), "Wait for the falling tree to settle before saving.");
    // Only the order of the children changes here, and the answer changes with it.
    entities->move_child(broken, 0);
    EXPECT_EQ(SaveGame::unavailable_reason(world), "Wait for the broken stone to settle before saving.");
    broken->free();
    falling->free();
    EXPECT_EQ(SaveGame::unavailable_reason(world), "Wait for the barricade to fall before saving.");
    web->set_hits(Barricade::HITS - 1);
    EXPECT_EQ(SaveGame::unavailable_reason(world), creatures);
    last->free();
    EXPECT_EQ(SaveGame::unavailable_reason(world), "");
}

TEST_F(SaveGameAutosave, SavesOnTheNextFrameThenEveryMinuteWhenAllowed) {
    World* world = start_playing("ranger");
    ASSERT_NE(world, nullptr);
    // One frame is enough because a new run does not wait out its first minute.
    tree.advance(HALF);
    EXPECT_TRUE(saved()) << "a run that begins is saved on its next frame";
    EXPECT_NE(world->get_node_as<Hud>("HUD")->get_save_notice(), nullptr) << "the save is shown";
    // The save just seen set the clock to zero: 59 seconds are too few and the sixtieth brings the
    // next.
    play(59.0);
    EXPECT_FALSE(saved());
    play(1.0);
    EXPECT_TRUE(saved());

    // Refused at the minute: the clock runs on, and the save comes on the first frame allowed.
    DimensionManager* realms = Services::dimension_manager(&tree);
    // The realm changes 55 seconds after the last save, so the minute is reached inside the
    // Nightmare and the clock stands at 65 when it ends.
    play(55.0);
    realms->set_realm(DimensionManager::NIGHTMARE);
    play(10.0);
    EXPECT_FALSE(saved());
    // A refusal leaves the clock as it is; if it were set back, the forest frame below would not
    // save.
    EXPECT_GT(saves(world)->_elapsed, SaveGame::AUTOSAVE_SECONDS);
    realms->set_realm(DimensionManager::FOREST);
    tree.advance(HALF);
    EXPECT_TRUE(saved());

    // A failure goes to the warning log and waits a full minute.
    play(59.5);
    // Armed half a second before the minute, so the next file opened for writing is the one of the
    // save due on the coming frame.
    FileFaults::fail_nth(FileFaults::OPEN_WRITE, 1);
    tree.advance(HALF);
    EXPECT_FALSE(saved());
    // Still the first warning of the whole test, so the refusals in the Nightmare were not logged.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(SaveGame::WRITE_FAILED), std::string::npos);
    // Unlike a refusal, a failed write does start the minute again: nothing for 59 seconds, then a
    // save at 60.
    play(59.0);
    EXPECT_FALSE(saved());
    play(1.0);
    EXPECT_TRUE(saved());

    // Paused, the clock stands still.
    tree.set_pause(true);
    // Two minutes, twice what a save needs. The 59 seconds after the pause would also bring a save
    // if any paused time had counted.
    play(120.0);
    EXPECT_FALSE(saved());
    tree.set_pause(false);
    play(59.0);
    EXPECT_FALSE(saved());

    // A Nightmare won brings the next attempt to the next frame.
    world->get_node_as<NightmareWave>("NightmareWave")->completed.emit();
    // The clock is at 59 and this frame takes it to 59.5, short of the minute, so only the signal
    // can have brought the save.
    tree.advance(HALF);
    EXPECT_TRUE(saved());

    // So does the last dawn breaking with its show, but not one put back quietly.
    auto* clock = world->get_node_as<Survival>("Survival");
    // The clock stands at 10 after this, so neither of the next two frames can save by time alone.
    // The signal's argument is true for a dawn put back quietly.
    play(10.0);
    clock->aubrel_broke.emit(true);
    tree.advance(HALF);
    EXPECT_FALSE(saved());
    clock->aubrel_broke.emit(false);
    tree.advance(HALF);
    EXPECT_TRUE(saved());
}

TEST_F(SaveGameAutosave, AContinuedRunIsFirstSavedAMinuteAfterItsRestore) {
    World* world = start_playing("ranger");
    ASSERT_NE(world, nullptr);
    // This frame writes the checkpoint that the continue needs.
    tree.advance(HALF);
    ASSERT_EQ(SaveGame::request_continue(&tree), OK);
    tree.advance(HALF);
    World* continued = dynamic_cast<World*>(tree.get_current_scene());
    ASSERT_NE(continued, nullptr);
    // Proves the scene was replaced; the old world pointer must not be used from here on.
    ASSERT_NE(continued, world);
    EXPECT_EQ(continued->get_opening(), World::OPENING_RESUMED);
    // This is the file of the first world, not a new save. The look also removes it, so the next
    // ones see only what the continued run writes.
    EXPECT_TRUE(saved()) << "the continued checkpoint is still there";
    play(59.0);
    EXPECT_FALSE(saved());
    play(1.0);
    EXPECT_TRUE(saved());
}

TEST_F(SaveGameAutosave, ADamagedCheckpointContinuesFromItsBackup) {
    World* world = start_main_scene();
    ASSERT_NE(world, nullptr);
    Dictionary backup = checkpoint_snapshot(2);
    field(backup, {"clock", "night"}) = int64_t(29);
    field(backup, {"clock", "nightmare_night"}) = int64_t(29);
    field(backup, {"clock", "aubrel"}) = true;
    PackedByteArray damaged = checkpoint_file(checkpoint_snapshot(1));
    // Flipping one bit changes the byte whatever it held, so the file keeps its length but not its
    // contents.
    damaged[60] ^= 0x10;
    ASSERT_EQ(Files::write_file(SaveGame::file_path(), damaged), OK);
    ASSERT_EQ(Files::write_file(SaveGame::file_path() + ".bak", checkpoint_file(backup)), OK);
    EXPECT_TRUE(SaveGame::has_save());
    // Night 29 and the daylight were set in the backup alone, so the summary shows which of the
    // two files was read.
    EXPECT_EQ(SaveGame::summary(), (Dictionary{{"night", int64_t(29)},
                                               {"saved_at", String("2026-12-31T09:05:00")},
                                               {"role", StringName("ranger")},
                                               {"aubrel", true}}));
    // A locked realm, slowed time and a pause stand for the state a run leaves behind. The request
    // itself must clear them, as they are checked before the next frame brings the new world.
    Services::dimension_manager(&tree)->nightmare_locked = true;
    tree.set_time_scale(0.25);
    tree.set_pause(true);
    ASSERT_EQ(SaveGame::request_continue(&tree), OK);
    EXPECT_FALSE(Services::dimension_manager(&tree)->nightmare_locked);
    EXPECT_EQ(tree.get_time_scale(), 1.0);
    EXPECT_FALSE(tree.is_paused());
    tree.advance(SceneTree::PHYSICS_STEP);
    auto* continued = dynamic_cast<World*>(tree.get_current_scene());
    ASSERT_NE(continued, nullptr);
    EXPECT_EQ(continued->get_opening(), World::OPENING_RESUMED);
    EXPECT_EQ(continued->get_node_as<Survival>("Survival")->night, 29);
    EXPECT_EQ(continued->get_node_as<Player>("Entities/Player")->inventory->count(Items::WOOD), 20);
}

TEST_F(SaveGameAutosave, WithNoCheckpointNothingChanges) {
    World* world = start_playing("ranger");
    ASSERT_NE(world, nullptr);
    std::filesystem::remove(SaveGame::file_path());
    DimensionManager* realms = Services::dimension_manager(&tree);
    // Each value differs from what a successful continue leaves, so a request that fails halfway
    // through its changes would show.
    realms->set_realm(DimensionManager::NIGHTMARE);
    realms->nightmare_locked = true;
    tree.set_time_scale(0.25);
    tree.set_pause(true);
    EXPECT_FALSE(SaveGame::has_save());
    EXPECT_TRUE(SaveGame::summary().empty());
    // An absent file gives the same error code as a damaged one.
    EXPECT_EQ(SaveGame::request_continue(&tree), ERR_FILE_CORRUPT);
    EXPECT_EQ(SaveGame::last_error, "No readable checkpoint was found.");
    EXPECT_EQ(realms->current_realm(), DimensionManager::NIGHTMARE);
    EXPECT_TRUE(realms->nightmare_locked);
    EXPECT_EQ(tree.get_time_scale(), 0.25);
    EXPECT_TRUE(tree.is_paused());
    // The restore fails with the same code but its own words, so the message tells which of the
    // two steps failed.
    EXPECT_EQ(SaveGame::restore_world(world), ERR_FILE_CORRUPT);
    EXPECT_EQ(SaveGame::last_error, "The checkpoint could not be read.");
    realms->nightmare_locked = false;
    realms->set_realm(DimensionManager::FOREST);
    tree.set_pause(false);
}

TEST_F(SaveGameAutosave, AFailedContinueOpensTheTitleWithNoStartingKit) {
    // The flags must be set before the world starts, as it reads them then. No checkpoint is
    // written, so the load they ask for has to fail.
    World::set_flag(&tree, World::SKIP_TITLE);
    World::set_flag(&tree, World::LOAD_RUN);
    World::set_flag(&tree, World::PLAYER_CLASS, StringName("cleric"));
    World* world = start_main_scene();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->get_opening(), World::OPENING_TITLE);
    // The request is used up even though it failed, so the next world does not try to load again.
    EXPECT_FALSE(World::has_flag(&tree, World::LOAD_RUN));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("The checkpoint could not be read."), std::string::npos);
    auto* player = world->get_node_as<Player>("Entities/Player");
    // The calling was already in the flags, yet it brings nothing until one is chosen on the
    // title.
    for (const Inventory::Slot& slot : player->inventory->slots) EXPECT_TRUE(slot.empty());
    world->get_node_as<GameMenu>("GameMenu")->class_chosen.emit(StringName("cleric"));
    int carried = 0;
    for (const Inventory::Slot& slot : player->inventory->slots) carried += slot.empty() ? 0 : slot.count;
    EXPECT_GT(carried, 0) << "the calling chosen on the title brings its kit";
}
