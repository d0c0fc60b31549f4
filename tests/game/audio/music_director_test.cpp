/*
 * Checks which music track plays, and how loudly, as the player, the Entity, the realm and the
 * session change. The tests set those inputs by hand, advance the tree in frames, then read the
 * chosen track and the gain of its voice. A choice is made when the director is bound, on a frame
 * and on a change of realm, while a fade needs 1.8 seconds of frames to complete. A test that
 * starts from a settled volume therefore lets two seconds pass first.
 */
#include "game/audio/music_director.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/audio_server.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/scene/scene_tree.h"
#include "game/actors/player.h"
#include "game/actors/the_entity.h"
#include "game/network/session.h"
#include "game/props/campfire.h"
#include "game/services/services.h"
#include "tests/game/world/survival_fixture.h"
#include "tests/support/resource_root.h"

namespace {

using Track = MusicDirector::Track;
constexpr double FRAME = 1.0 / 60.0;
constexpr float LEVEL = static_cast<float>(MusicDirector::LEVEL);

// The solo world of the clock's tests with the music director the world root makes first. The Entity
// stays out of the tree, so only the test moves it and sets it hunting.
class MusicDirectorTest : public SurvivalTest {
protected:
    // The base set-up runs first because the world, the player and the fire come from it. The
    // starting places leave the forest as the choice: the player is about 2236 px from the Entity
    // (1000 across, 2000 down), far past the 650 at which a chase begins, so hunting can be true
    // from the start.
    void SetUp() override {
        SurvivalTest::SetUp();
        music = new MusicDirector();
        world->add_child(music);
        world->move_child(music, 0);
        player->set_position(Vector2(1000, 0));
        entity = std::make_unique<TheEntity>();
        entity->hunting = true;
        entity->set_position(Vector2(2000, 2000));
        music->bind(player, fire, entity.get());
    }

    // A fresh director in the place of the old one, as a reloaded world makes it.
    void restart() {
        // The director is taken out of the world before it is deleted, so the world keeps no child
        // that is gone. The player, the fire and the Entity are carried over to the new one.
        world->remove_child(music);
        delete music;
        music = new MusicDirector();
        world->add_child(music);
        world->move_child(music, 0);
        player->dead = false;
        music->bind(player, fire, entity.get());
    }

    // The small allowance absorbs the rounding that builds up in t: 0.9 seconds gives 54 frames
    // and not a 55th. A time between two frames is rounded up to the next whole frame.
    void frames(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += FRAME) tree.advance(FRAME);
    }

    // The voice of a track as loud as it sounds now under the master volume, which music follows: 0 while
    // it does not play.
    float heard(Track track) const {
        // A track that has not been chosen yet may have no voice, and a silent master would mean
        // dividing by zero; both count as 0.
        AudioStreamPlayer* voice = music->get_voice(track);
        const float master = AudioServer::get_singleton()->get_bus_chain_gain(AudioServer::MASTER);
        return voice && master > 0.0f ? voice->get_effective_gain() / master : 0.0f;
    }

    // The offset runs along one axis, so the distance is exact and a limit such as 650 can be
    // tested on the very pixel.
    void place_player_from(Vector2 from, float distance) {
        player->set_position(from + Vector2(0, distance));
    }

    // Built with the fixture, before SetUp() makes the director, so the music is looked up under
    // the generated root from the first choice on.
    ScopedResourceRoot generated{QUORVEL_RESOURCE_ROOT};
    MusicDirector* music = nullptr;
    // Held here because no tree owns it. The director gets the bare pointer, and a test may free
    // the Entity early with reset().
    std::unique_ptr<TheEntity> entity;
};

}  // namespace

// No frame has run when the first checks are made, so the forest is chosen by bind() itself. The
// other tracks have no voice until they are needed.
TEST_F(MusicDirectorTest, ForestPlaysFirstOnTheMasterBusAndFadesInOverItsTime) {
    EXPECT_EQ(music->get_chosen(), MusicDirector::FOREST);
    for (Track other :
         {MusicDirector::CAMP, MusicDirector::NIGHTMARE, MusicDirector::ENTITY, MusicDirector::GAME_OVER})
        EXPECT_EQ(music->get_voice(other), nullptr);
    AudioStreamPlayer* forest = music->get_voice(MusicDirector::FOREST);
    ASSERT_NE(forest, nullptr);
    EXPECT_EQ(forest->get_bus(), AudioServer::MASTER);
    ASSERT_NE(forest->get_stream(), nullptr);
    EXPECT_EQ(forest->get_stream()->get_file().find("music/Exploring/forest_loop.ogg") != String::npos, true);
    // Half of the 1.8 second fade gives half the level, as the fade is linear. The next second
    // carries it past its end, where it must stay at the level.
    frames(0.9);
    EXPECT_NEAR(heard(MusicDirector::FOREST), LEVEL / 2, 0.005);
    frames(1.0);
    EXPECT_NEAR(heard(MusicDirector::FOREST), LEVEL, 1e-4);
}

// Each track starts at one distance and ends at a larger one, so a player walking along the limit
// does not make the music flip. A chase begins at 650 and still holds at 780; the camp begins at
// 310 and holds up to 370. Between the two limits the answer depends on what was chosen before:
// 700 gives the chase on the way out and the forest on the way back.
TEST_F(MusicDirectorTest, ChaseAndCampHoldUntilFartherThanTheyBegin) {
    struct Step {
        float distance;
        Track chosen;
    };
    struct Row {
        const char* name;
        bool from_entity;
        std::vector<Step> steps;
    };
    const Row rows[] = {
        {"chase",
         true,
         {{640, MusicDirector::ENTITY},
          {700, MusicDirector::ENTITY},
          {780, MusicDirector::ENTITY},
          {790, MusicDirector::FOREST},
          {700, MusicDirector::FOREST},
          {651, MusicDirector::FOREST},
          {650, MusicDirector::ENTITY}}},
        {"camp",
         false,
         {{311, MusicDirector::FOREST},
          {310, MusicDirector::CAMP},
          {370, MusicDirector::CAMP},
          {371, MusicDirector::FOREST},
          {330, MusicDirector::FOREST},
          {310, MusicDirector::CAMP}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The steps build on each other and cannot be reordered. The camp row also begins with the
        // chase still chosen from the row before, and its first step must end it.
        for (const Step& step : row.steps) {
            SCOPED_TRACE(step.distance);
            place_player_from(row.from_entity ? entity->get_position() : fire->get_position(), step.distance);
            tree.advance(FRAME);
            EXPECT_EQ(music->get_chosen(), step.chosen);
        }
    }
}

// All three causes hold at once here: the Entity is 500 px away, the realm turns to nightmare and
// the fire is near. They are then removed from the strongest down, so each step shows the next in
// rank.
TEST_F(MusicDirectorTest, ChaseOverNightmareOverCamp) {
    player->set_position(Vector2(100, 0));
    entity->set_position(Vector2(100, 500));
    tree.advance(FRAME);
    EXPECT_EQ(music->get_chosen(), MusicDirector::ENTITY);
    realms->set_realm(DimensionManager::NIGHTMARE);
    EXPECT_EQ(music->get_chosen(), MusicDirector::ENTITY);
    entity->hunting = false;
    tree.advance(FRAME);
    EXPECT_EQ(music->get_chosen(), MusicDirector::NIGHTMARE);
    entity->hunting = true;
    entity->enabled = false;  // a guest's copy never chases
    tree.advance(FRAME);
    EXPECT_EQ(music->get_chosen(), MusicDirector::NIGHTMARE);
    // The realm's change chooses at once, without waiting for a frame.
    realms->set_realm(DimensionManager::FOREST);
    EXPECT_EQ(music->get_chosen(), MusicDirector::CAMP);
    entity.reset();  // a freed Entity no longer counts
    tree.advance(FRAME);
    EXPECT_EQ(music->get_chosen(), MusicDirector::CAMP);
}

// The first two seconds let the forest reach its full level. The single frame after the move makes
// the camp the choice before the pause, and the two paused seconds outlast the 1.8 second
// cross-fade.
TEST_F(MusicDirectorTest, PausedTheChoiceWaitsButTheFadeCompletes) {
    frames(2.0);
    player->set_position(Vector2(100, 0));
    tree.advance(FRAME);
    ASSERT_EQ(music->get_chosen(), MusicDirector::CAMP);
    tree.set_pause(true);
    player->set_position(Vector2(1000, 0));
    frames(2.0);
    EXPECT_EQ(music->get_chosen(), MusicDirector::CAMP);
    EXPECT_NEAR(heard(MusicDirector::CAMP), LEVEL, 1e-4);
    EXPECT_EQ(heard(MusicDirector::FOREST), 0.0f);
    EXPECT_FALSE(music->get_voice(MusicDirector::FOREST)->is_playing());  // faded out and stopped
    tree.set_pause(false);
    tree.advance(FRAME);
    EXPECT_EQ(music->get_chosen(), MusicDirector::FOREST);
}

TEST_F(MusicDirectorTest, ShortDetourResumesTheForestWhereItWas) {
    frames(2.0);
    AudioStreamPlayer* forest = music->get_voice(MusicDirector::FOREST);
    player->set_position(Vector2(100, 0));
    double position = forest->get_playback_position();
    float lowest = LEVEL;
    // A voice that stopped or began again would fail here, since its position has to grow on each
    // frame of the detour and of the way back.
    auto watch = [&] {
        EXPECT_TRUE(forest->is_playing());
        EXPECT_GT(forest->get_playback_position(), position);
        position = forest->get_playback_position();
        lowest = std::min(lowest, heard(MusicDirector::FOREST));
    };
    for (double t = 0; t < 0.5; t += FRAME) {
        tree.advance(FRAME);
        watch();
    }
    player->set_position(Vector2(1000, 0));
    for (double t = 0; t < 1.0; t += FRAME) {
        tree.advance(FRAME);
        watch();
    }
    EXPECT_EQ(music->get_chosen(), MusicDirector::FOREST);
    // Half a second of a 1.8 second fade takes away about 0.28 of the level, so the forest dips to
    // about 0.72 of it and never gets near the silence at which a voice is stopped.
    EXPECT_NEAR(lowest, LEVEL * (1.0 - 0.5 / 1.8), 0.01);
    EXPECT_NEAR(heard(MusicDirector::FOREST), LEVEL, 1e-4);
}

TEST_F(MusicDirectorTest, ChosenVoiceStartsAgainWhenItsTrackEnds) {
    frames(0.5);
    AudioStreamPlayer* forest = music->get_voice(MusicDirector::FOREST);
    // Only 0.05 seconds are left, so after 0.2 seconds the track has ended and the new pass is
    // about 0.15 seconds in.
    forest->seek(forest->get_stream_length() - 0.05);
    frames(0.2);
    EXPECT_TRUE(forest->is_playing());
    EXPECT_LT(forest->get_playback_position(), 0.5);
}

TEST_F(MusicDirectorTest, GameOverIsFinalButNeverFollowsTheLastDawn) {
    struct Row {
        const char* name;
        bool coop;
        bool daylight;
        bool over_on_death;
        bool over_on_call;
    };
    const Row rows[] = {
        {"solo", false, false, true, true},
        {"co-op", true, false, false, true},
        {"solo after the last dawn", false, true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Game over cannot be undone on a director, so each row needs a new one.
        restart();
        Services::session(&tree)->playing = row.coop;
        music->daylight = row.daylight;
        player->dead = true;
        player->died.emit();
        tree.advance(FRAME);
        EXPECT_EQ(music->is_game_over(), row.over_on_death);
        music->play_game_over();
        EXPECT_EQ(music->is_game_over(), row.over_on_call);
        // The other track is not named because it differs by row: in the last one the player still
        // stands beside the Entity, where the row before left them.
        EXPECT_EQ(music->get_chosen() == MusicDirector::GAME_OVER, row.over_on_call);
        if (!row.over_on_call) continue;
        // Nothing brings the ordinary music back.
        player->dead = false;
        // Fire, Entity and nightmare would each win over the forest now, which makes this the
        // hardest case for game over to hold.
        player->set_position(Vector2(0, 0));
        entity->set_position(Vector2(0, 10));
        realms->set_realm(DimensionManager::NIGHTMARE);
        frames(2.0);
        EXPECT_EQ(music->get_chosen(), MusicDirector::GAME_OVER);
        EXPECT_NEAR(heard(MusicDirector::GAME_OVER), LEVEL, 1e-4);
        EXPECT_EQ(heard(MusicDirector::ENTITY), 0.0f);
        // The session and the realm outlive the director, so restart() would not put them back for
        // the next row.
        Services::session(&tree)->playing = false;
        realms->set_realm(DimensionManager::FOREST);
    }
}
