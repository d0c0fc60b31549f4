#include "game/actors/the_entity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "game/actors/player.h"
#include "game/network/session.h"
#include "game/props/campfire.h"
#include "game/services/dimension_manager.h"
#include "game/services/services.h"
#include "game/world/map_area.h"

namespace {

constexpr double FRAME = 1.0 / 60.0;
// Comfortably beyond the 420 px ward of a fire at level 1.
const Vector2 OUTSIDE(800, 0);
const Vector2 INSIDE(100, 0);

// The world root as the game builds it for the Entity: the fire at the origin and the players under
// Entities, the Entity a child of the root itself.
class TheEntityTest : public testing::Test {
protected:
    void SetUp() override {
        Services::install(tree);
        realms = Services::dimension_manager(&tree);
        realms->set_realm(DimensionManager::FOREST);
        world = new Node2D();
        world->set_name("World");
        tree.get_root()->add_child(world);
        tree.set_current_scene(world);
        entities = new Node2D();
        entities->set_name("Entities");
        world->add_child(entities);
        fire = new Campfire();
        fire->set_name("Campfire");
        entities->add_child(fire);
        player = add_player(OUTSIDE);
        entity = new TheEntity();
        entity->setup(player, fire);
        world->add_child(entity);
        entity->hunting_changed.connect([this](bool on) { hunting_changes.push_back(on); });
        entity->spared.connect([this]() { ++spares; });
        entity->seized.connect([this](Player*) { ++seizes; });
    }

    void TearDown() override {
        // The realm service outlives the test's world; leave it as every run begins.
        realms->set_realm(DimensionManager::FOREST);
        Session* s = Services::session(&tree);
        s->actors.clear();
        s->playing = false;
        s->active = false;
    }

    Player* add_player(Vector2 at) {
        auto* p = new Player();
        p->set_position(at);
        entities->add_child(p);
        return p;
    }

    // A co-op run hosted here, with these players as the actors in order.
    void host(const std::vector<Player*>& players) {
        Session* s = Services::session(&tree);
        s->active = true;
        s->playing = true;
        int64_t peer = Session::HOST_PEER;
        for (Player* p : players) s->actors.emplace_back(peer++, ObjectRef<Player>(p));
    }

    void run(double seconds) {
        const int frames = static_cast<int>(std::lround(seconds / FRAME));
        for (int i = 0; i < frames; ++i) tree.advance(FRAME);
    }

    // Runs until `done` holds or the time is up; true when it held.
    template <class F>
    bool run_until(F done, double seconds) {
        const int frames = static_cast<int>(std::lround(seconds / FRAME));
        for (int i = 0; i < frames && !done(); ++i) tree.advance(FRAME);
        return done();
    }

    float to_player(const Player* p) const {
        return entity->get_global_position().distance_to(p->get_global_position());
    }

    void expect_solo_kill(int64_t seen_before, bool fire_out);

    float to_fire() const { return entity->get_global_position().length(); }

    // Whether the catch zone is among what the node last recorded to draw.
    bool zone_drawn() {
        entity->update_draw();
        return !entity->get_draw_commands().empty();
    }

    SceneTree tree;
    DimensionManager* realms = nullptr;
    Node2D* world = nullptr;
    Node2D* entities = nullptr;
    Campfire* fire = nullptr;
    Player* player = nullptr;
    TheEntity* entity = nullptr;
    std::vector<bool> hunting_changes;
    int spares = 0;
    int seizes = 0;
};

}  // namespace

TEST_F(TheEntityTest, StaysHiddenAndStillThroughTheForest) {
    EXPECT_EQ(entity->get_name(), StringName("TheEntity"));
    EXPECT_EQ(entity->get_z_index(), 2);
    const Vector2 start = entity->get_global_position();
    run(5.0);
    entity->sink();
    run(1.0);
    EXPECT_FALSE(entity->is_visible());
    EXPECT_FALSE(entity->active);
    EXPECT_FALSE(entity->hunting);
    EXPECT_EQ(entity->nightmares_seen, 0);
    EXPECT_EQ(entity->get_global_position(), start);
    EXPECT_TRUE(hunting_changes.empty());
    EXPECT_FALSE(zone_drawn());
}

TEST_F(TheEntityTest, DrawsItsFramesWithNearestFilteringOverItsAura) {
    EXPECT_EQ(TheEntity::frame_path(TheEntity::ROAR, 7, 3), "assets/bloodrot/Roar/north-east/frame_03.png");
    EXPECT_EQ(TheEntity::frame_path(TheEntity::IDLE, 2, 0), "assets/bloodrot/Idle/south/frame_00.png");
    Sprite2D* sprite = entity->get_sprite();
    Sprite2D* aura = entity->get_aura();
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(aura, nullptr);
    EXPECT_EQ(entity->net_local_visuals(), (std::vector<Node*>{sprite, aura}));
    EXPECT_FLOAT_EQ(sprite->get_scale().x, 2.75f);
    EXPECT_EQ(sprite->get_offset(), Vector2(-56, -96));
    EXPECT_EQ(sprite->get_texture_filter(), Texture2D::FILTER_NEAREST);
    EXPECT_EQ(aura->get_position(), Vector2(0, -38));
    EXPECT_EQ(aura->get_scale(), Vector2(1.7f, 1.2f));
    EXPECT_LT(aura->get_index(), sprite->get_index());
}

TEST_F(TheEntityTest, RisesBeyondThePreyOnTheFarSideOfTheFireAndClampedIntoTheWorld) {
    struct Row {
        Vector2 prey;
        bool fire_out;
        Vector2 rises_at;
        double hunt_time;
    };
    const float right = MapArea::RECT.position.x + MapArea::RECT.size.x;
    const Row rows[] = {
        {OUTSIDE, false, Vector2(1620, 0), 0.0},
        // Inside the light it rises 390 px beyond the ward's edge, on the prey's side.
        {INSIDE, false, Vector2(810, 0), 0.0},
        {Vector2(0, -200), false, Vector2(0, -810), 0.0},
        // A dead fire wards nothing; the hunt starts at the speed's climb.
        {INSIDE, true, Vector2(920, 0), 8.0},
        {Vector2(3900, 0), false, Vector2(right, 0), 0.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.prey.x * 10000 + r.prey.y);
        player->teleport(r.prey);
        fire->out = r.fire_out;
        realms->set_realm(DimensionManager::NIGHTMARE);
        EXPECT_TRUE(entity->active);
        EXPECT_TRUE(entity->is_visible());
        EXPECT_FLOAT_EQ(entity->get_modulate().a, 0.0f);
        EXPECT_NEAR(entity->get_global_position().x, r.rises_at.x, 0.01);
        EXPECT_NEAR(entity->get_global_position().y, r.rises_at.y, 0.01);
        EXPECT_EQ(entity->hunt_time, r.hunt_time);
        realms->set_realm(DimensionManager::FOREST);
    }
    EXPECT_EQ(entity->nightmares_seen, 5);
}

TEST_F(TheEntityTest, FirstNightmareHuntsLoomsAndSparesThenLurksAtTheLightAndSinks) {
    realms->set_realm(DimensionManager::NIGHTMARE);
    EXPECT_EQ(entity->nightmares_seen, 1);
    EXPECT_TRUE(entity->is_merciful());
    const Vector2 risen = entity->get_global_position();

    // It stands and roars while it rises, already hunting the prey in the dark.
    run(2.4);
    EXPECT_EQ(entity->get_global_position(), risen);
    EXPECT_EQ(entity->get_shown_state(), TheEntity::ROAR);
    EXPECT_NEAR(entity->get_modulate().a, 1.0, 0.05);
    EXPECT_EQ(hunting_changes, std::vector<bool>{true});
    EXPECT_TRUE(entity->hunting);

    // It walks west at its prey, at no more than the stalking pace for the first 8 s of the hunt.
    run(1.0);
    EXPECT_EQ(entity->get_shown_state(), TheEntity::WALK);
    EXPECT_EQ(entity->get_facing(), 4);
    EXPECT_LT(risen.x - entity->get_global_position().x, 55.0 * 1.15 * 1.0 + 0.01);

    // Merciful: it halts 80 px away, spares once and never seizes.
    ASSERT_TRUE(run_until([&] { return spares > 0; }, 60.0));
    // It notices within one tick's stride of the 80 px mark.
    EXPECT_GT(to_player(player), 80.0 - 185.0 * 1.15 * FRAME);
    EXPECT_LT(to_player(player), 80.0);
    run(10.0);
    EXPECT_EQ(spares, 1);
    EXPECT_EQ(seizes, 0);
    EXPECT_FALSE(player->dead);
    EXPECT_GT(to_player(player), TheEntity::CATCH_DISTANCE);
    EXPECT_FALSE(zone_drawn());

    // Back in the light: the hunt ends, its time drains at twice the rate, and it lurks at the ward's
    // edge plus 90 px on the prey's side.
    const double hunted = entity->hunt_time;
    player->teleport(INSIDE);
    run(1.0);
    EXPECT_FALSE(entity->hunting);
    EXPECT_EQ(hunting_changes, (std::vector<bool>{true, false}));
    EXPECT_NEAR(entity->hunt_time, std::max(0.0, hunted - 2.0), 0.05);
    run(30.0);
    EXPECT_NEAR(to_fire(), 510.0, 12.5);
    EXPECT_GT(entity->get_global_position().x, 0.0f);

    realms->set_realm(DimensionManager::FOREST);
    EXPECT_FALSE(entity->active);
    run(1.3);
    EXPECT_FALSE(entity->is_visible());
    EXPECT_EQ(seizes, 0);
}

TEST_F(TheEntityTest, TheWardPushesItOutAndItPassesThroughTheCamp) {
    player->teleport(INSIDE);
    realms->set_realm(DimensionManager::NIGHTMARE);
    run(2.6);
    entity->set_global_position(Vector2(0, 100));
    run(FRAME);
    EXPECT_NEAR(to_fire(), 100.0 + 900.0 * FRAME, 0.5);
    run(1.0);
    EXPECT_GE(to_fire(), 420.0 + 24.0 - 0.5);
}

// A merciless rise: it seizes the solo player, and the feast never ends since the run is lost.
void TheEntityTest::expect_solo_kill(int64_t seen_before, bool fire_out) {
    entity->nightmares_seen = seen_before;
    fire->out = fire_out;
    realms->set_realm(DimensionManager::NIGHTMARE);
    EXPECT_FALSE(entity->is_merciful());
    run(2.6);
    EXPECT_TRUE(zone_drawn());
    ASSERT_TRUE(run_until([&] { return seizes > 0; }, 60.0));
    EXPECT_TRUE(player->dead);
    EXPECT_EQ(player->killed_by, StringName("entity"));
    EXPECT_TRUE(entity->is_feasting());
    EXPECT_FALSE(entity->hunting);
    run(0.1);
    EXPECT_FALSE(zone_drawn());
    run(20.0);
    EXPECT_TRUE(entity->is_feasting());
    EXPECT_EQ(entity->get_shown_state(), TheEntity::ROAR);
    EXPECT_EQ(seizes, 1);
}

TEST_F(TheEntityTest, SecondNightmareSeizesAPreyOutsideTheLight) {
    expect_solo_kill(1, false);
}

TEST_F(TheEntityTest, FirstNightmareWithTheFireOutSeizesToo) {
    expect_solo_kill(0, true);
}

TEST_F(TheEntityTest, TheSwellOfAFeastIsUndoneSoItNeverCompoundsInCoop) {
    // Off to the side, so the way from the first prey to it stays clear of the ward.
    Player* second = add_player(Vector2(0, -800));
    host({player, second});
    entity->nightmares_seen = 1;
    realms->set_realm(DimensionManager::NIGHTMARE);
    const float base = entity->base_scale();
    EXPECT_FLOAT_EQ(entity->get_sprite()->get_scale().x, base);
    for (Player* prey : {player, second}) {
        ASSERT_TRUE(run_until([&] { return prey->dead; }, 90.0));
        float largest = 0.0f;
        run_until(
            [&] {
                largest = std::max(largest, entity->get_sprite()->get_scale().x);
                return !entity->is_feasting();
            },
            5.0);
        EXPECT_FALSE(entity->is_feasting());
        EXPECT_NEAR(largest, base * 1.18f, 0.01f);
        EXPECT_FLOAT_EQ(entity->get_sprite()->get_scale().x, base);
    }
    EXPECT_EQ(seizes, 2);
}

TEST_F(TheEntityTest, InCoopItTurnsToTheNearestPlayerOutsideTheLight) {
    Player* near = add_player(Vector2(1000, 40));
    Player* warded = add_player(Vector2(0, 50));
    host({player, near, warded});
    entity->nightmares_seen = 1;
    realms->set_realm(DimensionManager::NIGHTMARE);
    // Risen 820 px beyond `player`, it is nearer to `near`, and never chooses the one in the light.
    run(FRAME);
    EXPECT_EQ(entity->player.get(), near);
    ASSERT_TRUE(run_until([&] { return near->dead; }, 60.0));
    EXPECT_FALSE(player->dead);
    EXPECT_FALSE(warded->dead);
}

TEST_F(TheEntityTest, AFeastThatOutlastsTheNightmareFadesOutWhenItEnds) {
    Player* second = add_player(Vector2(0, 60));
    host({player, second});
    entity->nightmares_seen = 1;
    realms->set_realm(DimensionManager::NIGHTMARE);
    ASSERT_TRUE(run_until([&] { return player->dead; }, 60.0));
    realms->set_realm(DimensionManager::FOREST);
    EXPECT_FALSE(entity->active);
    run(1.0);
    EXPECT_TRUE(entity->is_feasting());
    EXPECT_TRUE(entity->is_visible());
    ASSERT_TRUE(run_until([&] { return !entity->is_feasting(); }, 5.0));
    run(1.3);
    EXPECT_FALSE(entity->is_visible());
    const Vector2 fed = entity->get_global_position();
    run(5.0);
    EXPECT_EQ(entity->get_global_position(), fed);
    EXPECT_FALSE(second->dead);
}

TEST_F(TheEntityTest, TheCatchZoneShowsWhenMercyEndsMidHuntAndGoesWhenItReturns) {
    realms->set_realm(DimensionManager::NIGHTMARE);
    run(3.0);
    ASSERT_TRUE(entity->hunting);
    EXPECT_FALSE(zone_drawn());
    fire->out = true;
    run(FRAME);
    EXPECT_FALSE(entity->is_merciful());
    EXPECT_TRUE(entity->hunting);
    EXPECT_TRUE(zone_drawn());
    fire->out = false;
    run(FRAME);
    EXPECT_FALSE(zone_drawn());
    EXPECT_EQ(hunting_changes, std::vector<bool>{true});
}

TEST_F(TheEntityTest, ANewRiseDropsAFeastStillRunningFromTheLastNightmare) {
    Player* second = add_player(Vector2(-900, 0));
    host({player, second});
    entity->nightmares_seen = 1;
    realms->set_realm(DimensionManager::NIGHTMARE);
    ASSERT_TRUE(run_until([&] { return player->dead; }, 60.0));
    realms->set_realm(DimensionManager::FOREST);
    realms->set_realm(DimensionManager::NIGHTMARE);
    EXPECT_FALSE(entity->is_feasting());
    EXPECT_TRUE(entity->active);
    // No bite of the old feast lands after the rise: nothing new is thrown into the world.
    const size_t effects = world->get_children().size();
    const Vector2 risen = entity->get_global_position();
    run(2.0);
    EXPECT_EQ(world->get_children().size(), effects);
    EXPECT_EQ(entity->get_global_position(), risen);
    EXPECT_TRUE(entity->is_visible());
    EXPECT_FLOAT_EQ(entity->get_sprite()->get_scale().x, entity->base_scale());
}
