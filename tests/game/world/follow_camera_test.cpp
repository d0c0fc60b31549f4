#include "game/world/follow_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/input/input.h"
#include "engine/input/input_map.h"
#include "engine/physics/character_body2d.h"
#include "engine/scene/camera2d.h"
#include "engine/scene/node2d.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"
#include "game/actors/player.h"
#include "game/game_scenes.h"
#include "game/services/dimension_manager.h"
#include "game/services/services.h"
#include "game/services/settings.h"

namespace {

constexpr double FRAME = 1.0 / 60.0;
constexpr float FREE_SPEED = 224.0f;
const Vector2 LOOK_OFFSET(0.0f, -24.0f);

// A body that walks at its velocity on ticks, as the player does, and can be carried far in one tick.
class Walker : public CharacterBody2D {
public:
    Vector2 jump_by;
    void _physics_process(double delta) override {
        translate(velocity * static_cast<float>(delta) + jump_by);
        jump_by = Vector2();
    }
};

// A node moved on ticks that has no velocity to read.
class Drifter : public Node2D {
public:
    Vector2 step;
    void _physics_process(double) override { translate(step); }
};

// The world as the camera sees it: a world root with the local player under Entities and the camera
// beside them, on a tree with the project's services.
class FollowCameraTest : public testing::Test {
protected:
    void SetUp() override {
        Services::install(tree);
        realms = Services::dimension_manager(&tree);
        settings = Services::settings(&tree);
        world = new Node2D();
        world->set_name("World");
        tree.get_root()->add_child(world);
        tree.set_current_scene(world);
        entities = new Node();
        entities->set_name("Entities");
        world->add_child(entities);
        walker = new Walker();
        walker->set_name("Player");
        walker->set_position(Vector2(500, 300));
        entities->add_child(walker);
        camera = new FollowCamera();
        camera->set_name("Camera");
        camera->target_path = "../Entities/Player";
    }
    void start() { world->add_child(camera); }
    void frames(int count, double frame = FRAME) {
        for (int i = 0; i < count; ++i) tree.advance(frame);
    }
    // With whole 1/60 s frames no share of a tick is left over, so the view stands on the previous
    // tick's sample.
    Vector2 previous_tick(Vector2 now) const { return now - walker->velocity * static_cast<float>(FRAME); }

    SceneTree tree;
    DimensionManager* realms = nullptr;
    Settings* settings = nullptr;
    Node2D* world = nullptr;
    Node* entities = nullptr;
    Walker* walker = nullptr;
    FollowCamera* camera = nullptr;
};

void expect_near(Vector2 got, Vector2 want, double tolerance) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
}

struct LeadRow {
    const char* label;
    Vector2 velocity;
    Vector2 lead;
};

}  // namespace

TEST_F(FollowCameraTest, StartsOnItsTargetAsTheViewportsCamera) {
    Camera2D* other = new Camera2D();
    world->add_child(other);
    ASSERT_TRUE(other->is_current());
    EXPECT_EQ(FollowCamera::current(&tree), nullptr);
    start();
    EXPECT_EQ(tree.get_root_viewport()->get_camera_2d(), camera);
    EXPECT_EQ(FollowCamera::current(&tree), camera);
    EXPECT_EQ(camera->get_target(), walker);
    expect_near(camera->get_global_position(), Vector2(500, 276), 1e-4);
    EXPECT_EQ(camera->get_offset(), Vector2());
    EXPECT_GT(camera->get_physics_process_priority(), walker->get_physics_process_priority());
}

// The free speed of 224 px/s would lead by 56 px, which the longest look-ahead of 40 px caps; only 60 %
// of the vertical lead is kept.
TEST_F(FollowCameraTest, LeadFollowsVelocityWithinTheLongestLookAhead) {
    const float diagonal = FREE_SPEED / std::sqrt(2.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const LeadRow rows[] = {
        {"right", Vector2(FREE_SPEED, 0), Vector2(40, 0)},
        {"left", Vector2(-FREE_SPEED, 0), Vector2(-40, 0)},
        {"down", Vector2(0, FREE_SPEED), Vector2(0, 33.6f)},
        {"diagonal", Vector2(diagonal, diagonal), Vector2(34.30f, 20.58f)},
        {"slow", Vector2(100, 0), Vector2(25, 0)},
        {"still", Vector2(), Vector2()},
        {"not a number", Vector2(nan, 0), Vector2()},
    };
    for (const LeadRow& r : rows) {
        SCOPED_TRACE(r.label);
        expect_near(camera->lead_for(r.velocity), r.lead, 0.01);
    }
}

// Walking in each direction, the look-ahead settles on the lead and the view stands ahead of the body.
TEST_F(FollowCameraTest, LookAheadSettlesOnTheLeadWhileWalking) {
    const float diagonal = FREE_SPEED / std::sqrt(2.0f);
    const LeadRow rows[] = {
        {"right", Vector2(FREE_SPEED, 0), Vector2(40, 0)},
        {"down", Vector2(0, FREE_SPEED), Vector2(0, 33.6f)},
        {"diagonal", Vector2(diagonal, diagonal), Vector2(34.30f, 20.58f)},
    };
    start();
    for (const LeadRow& r : rows) {
        SCOPED_TRACE(r.label);
        walker->velocity = r.velocity;
        frames(180);
        expect_near(camera->get_look_ahead(), r.lead, 0.01);
        expect_near(camera->get_global_position(),
                    previous_tick(walker->get_global_position()) + LOOK_OFFSET + r.lead, 0.02);
    }
}

// Drawn at 144 frames a second over 60 ticks, the view still moves the same distance every frame:
// the samples are blended by the share of the tick that has passed.
TEST_F(FollowCameraTest, MovesEvenlyBetweenTicks) {
    start();
    walker->velocity = Vector2(FREE_SPEED, 0);
    frames(180);
    const double per_frame = FREE_SPEED / 144.0;
    float last = camera->get_global_position().x;
    for (int i = 0; i < 144; ++i) {
        tree.advance(1.0 / 144.0);
        float now = camera->get_global_position().x;
        ASSERT_NEAR(now - last, per_frame, 0.02) << "frame " << i;
        last = now;
    }
}

// Further than 256 px in one tick is a jump (a revival, a teleport): the camera lands on the target with
// no sweep and no look-ahead left over. 256 px or less is followed as movement.
TEST_F(FollowCameraTest, SnapsAfterAJumpAndFollowsShorterMoves) {
    struct Row {
        float distance;
        bool snaps;
    };
    const Row rows[] = {{300, true}, {4000, true}, {256, false}, {120, false}};
    start();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.distance);
        walker->velocity = Vector2(FREE_SPEED, 0);
        frames(180);
        // The jump is the whole of the tick's motion, so its length is exactly the row's distance.
        walker->velocity = Vector2();
        const Vector2 before = walker->get_global_position();
        walker->jump_by = Vector2(0, r.distance);
        frames(1);
        if (r.snaps) {
            EXPECT_EQ(camera->get_look_ahead(), Vector2());
            expect_near(camera->get_global_position(), before + Vector2(0, r.distance) + LOOK_OFFSET, 1e-3);
        } else {
            EXPECT_GT(camera->get_look_ahead().x, 39.0f);
            expect_near(camera->get_global_position(), before + LOOK_OFFSET + camera->get_look_ahead(), 0.02);
        }
    }
}

TEST_F(FollowCameraTest, SnapOnRequestDropsTheLookAhead) {
    start();
    walker->velocity = Vector2(FREE_SPEED, 0);
    frames(120);
    ASSERT_GT(camera->get_look_ahead().length(), 39.0f);
    walker->set_position(Vector2(-800, 40));
    camera->snap_to_target();
    EXPECT_EQ(camera->get_look_ahead(), Vector2());
    expect_near(camera->get_global_position(), Vector2(-800, 16), 1e-4);
}

// The camera samples its target after every other node's tick, so a jump made in the target's own tick
// is caught in that same tick, whatever the target's priority.
TEST_F(FollowCameraTest, SamplesAfterEveryOtherNodeHasMoved) {
    walker->set_physics_process_priority(1000);
    start();
    frames(10);
    walker->jump_by = Vector2(900, 0);
    frames(1);
    expect_near(camera->get_global_position(), Vector2(1400, 276), 1e-3);
}

TEST_F(FollowCameraTest, FollowsATargetWithoutVelocityWithoutLookAhead) {
    Drifter* drifter = new Drifter();
    drifter->set_name("Marker");
    drifter->set_position(Vector2(10, 10));
    drifter->step = Vector2(3, 0);
    entities->add_child(drifter);
    camera->target_path = "../Entities/Marker";
    start();
    frames(120);
    EXPECT_EQ(camera->get_look_ahead(), Vector2());
    expect_near(camera->get_global_position(), drifter->get_global_position() - Vector2(3, 0) + LOOK_OFFSET,
                1e-3);
}

// Without a target, or once it is freed, the camera stays where it is and can still shake.
TEST_F(FollowCameraTest, WithoutATargetStaysInPlaceAndStillShakes) {
    start();
    walker->velocity = Vector2(FREE_SPEED, 0);
    frames(30);
    walker->queue_free();
    frames(1);
    const Vector2 left_at = camera->get_global_position();
    frames(30);
    EXPECT_EQ(camera->get_target(), nullptr);
    EXPECT_EQ(camera->get_global_position(), left_at);
    camera->add_trauma(0.5, Vector2(1, 0));
    frames(1);
    EXPECT_GT(camera->get_offset().length(), 0.0f);

    FollowCamera* lost = new FollowCamera();
    lost->target_path = "../Entities/Nobody";
    lost->set_position(Vector2(7, 7));
    world->add_child(lost);
    frames(5);
    EXPECT_EQ(lost->get_target(), nullptr);
    EXPECT_EQ(lost->get_global_position(), Vector2(7, 7));
}

// Two hits of 0.6 give full trauma, not 1.2; it then falls by 2.4 a second in the frames' shake update
// and is gone in 0.42 s. The shake stays within 9 px of noise and stops with it.
TEST_F(FollowCameraTest, TraumaSaturatesAndDecaysFrameByFrame) {
    start();
    camera->add_trauma(0.6);
    camera->add_trauma(0.6);
    EXPECT_DOUBLE_EQ(camera->get_trauma(), 1.0);
    struct Row {
        int frame;
        double trauma;
    };
    const Row rows[] = {{1, 0.96}, {5, 0.8}, {10, 0.6}, {20, 0.2}, {24, 0.04}, {26, 0.0}, {40, 0.0}};
    int done = 0;
    bool shook = false;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.frame);
        while (done < r.frame) {
            frames(1);
            ++done;
            Vector2 offset = camera->get_offset();
            EXPECT_LE(std::abs(offset.x), 9.0f);
            EXPECT_LE(std::abs(offset.y), 9.0f);
            shook = shook || offset.length() > 0.5f;
        }
        EXPECT_NEAR(camera->get_trauma(), r.trauma, 1e-9);
    }
    EXPECT_TRUE(shook);
    EXPECT_EQ(camera->get_offset(), Vector2());
}

TEST_F(FollowCameraTest, TraumaIgnoresShakesThatAreNotRealOrPositive) {
    start();
    camera->add_trauma(0.3, Vector2(1, 0));
    const double inf = std::numeric_limits<double>::infinity();
    const double refused[] = {0.0, -0.5, std::nan(""), inf, -inf};
    for (double amount : refused) {
        SCOPED_TRACE(amount);
        camera->add_trauma(amount, Vector2(0, 1));
        EXPECT_DOUBLE_EQ(camera->get_trauma(), 0.3);
        expect_near(camera->get_kick(), Vector2(1.8f, 0), 1e-5);
    }
    camera->add_trauma(0.1, Vector2(std::nanf(""), 1));
    EXPECT_DOUBLE_EQ(camera->get_trauma(), 0.4);
    expect_near(camera->get_kick(), Vector2(1.8f, 0), 1e-5);
}

// A kick jumps out by 6 px per unit of trauma, never past 6 px however many arrive together, and
// springs back. With no noise shake the view's offset is the kick itself.
TEST_F(FollowCameraTest, KicksAreCappedAndSpringBack) {
    camera->set_trauma_pixels(0);
    start();
    camera->add_trauma(0.5, Vector2(3, 4));
    expect_near(camera->get_kick(), Vector2(1.8f, 2.4f), 1e-5);
    for (int i = 0; i < 12; ++i) {
        camera->add_trauma(0.45, Vector2::from_angle(i * 0.3));
        EXPECT_LE(camera->get_kick().length(), 6.0f + 1e-5f);
    }
    frames(120);
    ASSERT_LT(camera->get_kick().length(), 1e-3f);
    for (int i = 0; i < 3; ++i) camera->add_trauma(0.45, Vector2(0, -2));
    const float start_length = camera->get_kick().length();
    EXPECT_NEAR(start_length, 6.0f, 1e-3);
    frames(1);
    expect_near(camera->get_offset(), camera->get_kick(), 1e-6);
    frames(11);
    EXPECT_NEAR(camera->get_kick().length() / start_length, 0.06, 0.01);
}

// The shake is measured in screen pixels: the zoom divides it out of the world offset, and the setting
// scales it down to nothing.
TEST_F(FollowCameraTest, ShakeIsScaledBySettingAndZoom) {
    struct Row {
        double setting;
        Vector2 zoom;
        Vector2 scale;
    };
    const Row rows[] = {
        {1.0, Vector2(1, 1), Vector2(1, 1)},       {1.0, Vector2(2, 2), Vector2(0.5f, 0.5f)},
        {0.5, Vector2(1, 1), Vector2(0.5f, 0.5f)}, {1.0, Vector2(2, 4), Vector2(0.5f, 0.25f)},
        {0.0, Vector2(3, 3), Vector2(0, 0)},
    };
    camera->set_trauma_pixels(0);
    start();
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.setting << " at zoom " << r.zoom.x << "," << r.zoom.y);
        settings->screen_shake = r.setting;
        camera->set_zoom(r.zoom);
        camera->add_trauma(1.0, Vector2(3, 4));
        frames(1);
        Vector2 kick = camera->get_kick();
        ASSERT_GT(kick.length(), 1.0f);
        expect_near(camera->get_offset(), Vector2(kick.x * r.scale.x, kick.y * r.scale.y), 1e-5);
        frames(60);
    }
}

// The tremor swells over its first 0.06 s and dies away by 0.65 s; its screen pixels before the setting
// and the zoom.
TEST_F(FollowCameraTest, TremorSwellsAndDiesAwayInItsTime) {
    struct Row {
        double at;
        Vector2 tremor;
    };
    const Row rows[] = {
        {0.0, Vector2()},
        {0.01, Vector2(0.11399f, 0.12927f)},
        {0.03, Vector2(0.64044f, 0.25722f)},
        {0.06, Vector2(-0.98691f, -0.93389f)},
        {0.2, Vector2(0.63353f, -0.43444f)},
        {0.649, Vector2()},
        {0.65, Vector2()},
        {1.0, Vector2()},
        {std::numeric_limits<double>::infinity(), Vector2()},
        {-0.1, Vector2()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.at);
        expect_near(camera->tremor_at(r.at), r.tremor, 1e-4);
    }
}

// The valley trembles only as it sinks into the Nightmare, for 0.65 s; returning to the forest stops it
// at once, and a screen-shake setting of 0 removes it.
TEST_F(FollowCameraTest, TremblesOnlyOnEnteringTheNightmare) {
    start();
    realms->set_realm(DimensionManager::FOREST);
    for (int i = 0; i < 60; ++i) {
        frames(1);
        ASSERT_EQ(camera->get_offset(), Vector2()) << i;
    }
    realms->set_realm(DimensionManager::NIGHTMARE);
    EXPECT_TRUE(camera->is_trembling());
    float largest = 0;
    for (int i = 0; i < 39; ++i) {
        frames(1);
        largest = std::max(largest, camera->get_offset().length());
        ASSERT_LE(camera->get_offset().length(), 2.4f + 1e-5f);
    }
    EXPECT_GT(largest, 1.0f);
    frames(1);
    EXPECT_FALSE(camera->is_trembling());
    EXPECT_EQ(camera->get_offset(), Vector2());

    realms->set_realm(DimensionManager::FOREST);
    realms->set_realm(DimensionManager::NIGHTMARE);
    frames(6);
    ASSERT_GT(camera->get_offset().length(), 0.0f);
    realms->set_realm(DimensionManager::FOREST);
    EXPECT_EQ(camera->get_offset(), Vector2());
    EXPECT_FALSE(camera->is_trembling());
    frames(10);
    EXPECT_EQ(camera->get_offset(), Vector2());

    settings->screen_shake = 0.0;
    realms->set_realm(DimensionManager::NIGHTMARE);
    for (int i = 0; i < 40; ++i) {
        frames(1);
        ASSERT_EQ(camera->get_offset(), Vector2()) << i;
    }
}

TEST_F(FollowCameraTest, TunablesKeepTheirBounds) {
    struct Row {
        const char* name;
        double given;
        double kept;
    };
    const Row rows[] = {
        {"look_ahead_time", 3.0, 1.0},
        {"max_look_ahead", -5.0, 0.0},
        {"max_look_ahead", 500.0, 200.0},
        {"vertical_look_ahead", 0.3, 0.3},
        {"look_ahead_smooth_time", 0.0, 0.01},
        {"teleport_distance", 1.0, 16.0},
        {"teleport_distance", std::nan(""), 16.0},
        {"nightmare_shake_pixels", 9.0, 8.0},
        {"nightmare_shake_seconds", 5.0, 2.0},
        {"trauma_pixels", 30.0, 24.0},
        {"trauma_decay", 0.0, 0.1},
        {"trauma_frequency", 100.0, 60.0},
        {"kick_pixels", 12.0, 12.0},
        {"kick_pixels", std::nan(""), 12.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_TRUE(camera->set(StringName(r.name), Variant(r.given)));
        EXPECT_DOUBLE_EQ(camera->get(StringName(r.name)).to_float(), r.kept);
    }
}

// The game's own player, walked by its input at the free speed: the camera reads its body velocity by
// name and leads it, and the player's teleport makes the camera land on it.
TEST_F(FollowCameraTest, LeadsThePlayerAndLandsOnItsTeleport) {
    register_game_scenes();
    for (const char* name : {"move_left", "move_right", "move_up", "move_down"})
        InputMap::add_action(name, 0.2f);
    walker->set_name("Stand-in");
    auto* player = dynamic_cast<Player*>(SceneRegistry::instantiate(Player::SCENE));
    ASSERT_NE(player, nullptr);
    player->set_name("Player");
    entities->add_child(player);
    start();
    ASSERT_EQ(camera->get_target(), player);
    Input::get_singleton()->action_press("move_right", 1.0f);
    frames(180);
    ASSERT_NEAR(player->velocity.x, FREE_SPEED, 0.5);
    expect_near(camera->get_look_ahead(), Vector2(40, 0), 0.05);
    Input::get_singleton()->action_release("move_right");
    player->teleport(player->get_global_position() + Vector2(-2000, 600));
    frames(1);
    EXPECT_LT(camera->get_look_ahead().length(), 0.5f);
    expect_near(camera->get_global_position(),
                player->get_global_position() + LOOK_OFFSET + camera->get_look_ahead(), 0.5);
}
