#include "game/actors/player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "engine/input/input.h"
#include "engine/physics/circle_shape2d.h"
#include "engine/physics/collision_shape2d.h"
#include "engine/physics/rectangle_shape2d.h"
#include "engine/physics/static_body2d.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "game/actors/lantern.h"
#include "game/actors/player_animation.h"
#include "game/actors/player_weapon.h"
#include "game/fx/combat_fx.h"
#include "game/game_scenes.h"
#include "game/items/items.h"
#include "game/network/session.h"
#include "game/services/services.h"
#include "tests/game/actors/player_fixture.h"
#include "tests/support/resource_root.h"
#include "tests/support/tick_hook.h"

namespace {

constexpr double STEP = SceneTree::PHYSICS_STEP;

class PlayerTest : public PlayerFixture {
protected:
    Player* player = nullptr;

    // The real player scene, in the world at a point.
    Player* spawn(Vector2 at = Vector2()) { return player = PlayerFixture::spawn(at); }
    void hold(Vector2 direction) {
        Input* input = Input::get_singleton();
        input->action_release("move_left");
        input->action_release("move_right");
        input->action_release("move_up");
        input->action_release("move_down");
        if (direction.x < 0) input->action_press("move_left", -direction.x);
        if (direction.x > 0) input->action_press("move_right", direction.x);
        if (direction.y < 0) input->action_press("move_up", -direction.y);
        if (direction.y > 0) input->action_press("move_down", direction.y);
    }
};

}  // namespace

TEST_F(PlayerTest, TheSceneIsRegisteredWithItsBodyShadowAndFigure) {
    ASSERT_TRUE(SceneRegistry::has("scenes/actors/Player"));
    spawn();
    EXPECT_EQ(player->get_name(), StringName("Player"));
    ASSERT_NE(player->animation(), nullptr);
    EXPECT_EQ(player->animation()->get_name(), StringName("Visual"));
    EXPECT_NE(player->get_node_as<Sprite2D>("Shadow"), nullptr);
    EXPECT_TRUE(player->is_in_group("player"));
    // Players stand on their own layer and meet the world and the structures.
    EXPECT_EQ(player->get_collision_layer(), Player::PLAYERS_LAYER);
    EXPECT_EQ(player->get_collision_mask(), Player::WORLD_LAYER | Player::STRUCTURES_LAYER);
    // The aura is placed first so that it draws beneath the figure; the figure carries no lantern.
    EXPECT_EQ(player->get_child(0), PlayerTestAccess::aura(*player));
    // It glows by adding the soft dot's light to what lies beneath.
    EXPECT_EQ(PlayerTestAccess::aura(*player)->get_texture(), CombatFx::soft_dot());
    EXPECT_EQ(PlayerTestAccess::aura(*player)->get_material(), CombatFx::additive());
    EXPECT_FALSE(player->animation()->get_carries_lantern());
    // A guest's copy keeps ticking under replication.
    EXPECT_TRUE(Player::NET_LOCAL_PHYSICS);
}

TEST_F(PlayerTest, RateFollowsTheTurnModel) {
    Player p;
    struct Row {
        Vector2 current, desired;
        double rate;
    };
    const Row rows[] = {
        {{0, 0}, {0, 0}, 1600},      // at rest, wanting rest
        {{100, 0}, {0, 0}, 1600},    // stopping
        {{0, 0}, {100, 0}, 1200},    // starting from rest
        {{50, 0}, {200, 0}, 1200},   // already moving that way
        {{50, 0}, {0, 200}, 2000},   // a right angle
        {{50, 0}, {-200, 0}, 2800},  // reversing
        {{50, 50}, {-200, 0}, 2800 - 1600 * (1 - std::sqrt(0.5)) / 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message()
                     << r.current.x << "," << r.current.y << " -> " << r.desired.x << "," << r.desired.y);
        EXPECT_NEAR(p.rate_toward(r.current, r.desired), r.rate, 1e-3);
    }
}

TEST_F(PlayerTest, DesiredSpeedByCaseAndFactors) {
    Player p;
    PlayerTestAccess::motion(p).move_input = Vector2(1, 0);
    using S = Player::MoveState;
    struct Row {
        const char* what;
        S state;
        double speed, rate;
    };
    const Row rows[] = {
        {"free", S{}, 224, 1200},
        {"wolf form", S{.wolf = true}, 291.2, 1200},
        {"haste", S{.haste = true}, 336, 1200},
        {"Bold Strike", S{.bold = true}, 291.2, 1200},
        {"overdrive", S{.overdrive = true}, 336, 1200},
        {"slowed", S{.slowed = true}, 112, 1200},
        {"haste, overdrive, wolf, slowed", S{.haste = true, .overdrive = true, .wolf = true, .slowed = true},
         224 * 1.3 * 1.5 * 1.5 * 0.5, 1200},
        {"locked", S{.locked = true, .haste = true}, 0, 1600},
        {"committed melee swing", S{.attacking = true, .committed = true, .haste = true}, 0, 9000},
        {"melee past the follow-through", S{.attacking = true}, 140 * 0.35, 1200},
        {"melee past the follow-through, hasted", S{.attacking = true, .haste = true}, 140 * 0.35 * 1.5,
         1200},
        {"bow, even while committed", S{.attacking = true, .bow = true, .committed = true}, 112, 1200},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Vector2 desired;
        double rate = 0;
        p.choose_desired(r.state, desired, rate, STEP);
        desired = Player::apply_speed_factors(desired, r.state);
        EXPECT_NEAR(desired.length(), r.speed, 1e-3);
        EXPECT_NEAR(rate, r.rate, 1e-9);
        if (r.speed > 0) {
            EXPECT_NEAR(desired.normalized().x, 1.0, 1e-6);
        }
    }
}

TEST_F(PlayerTest, GlideKeepsTheShareOfSpeedPastTheDeadZone) {
    Player p;
    struct Row {
        double sideways, keep;
    };
    // The glide itself stops at or below the dead zone (0.08), before the keep is asked.
    const Row rows[] = {{0.1, 0.1},   {0.16, 0.225}, {0.24, 0.45}, {0.3, 0.45},
                        {0.45, 0.45}, {0.6, 0.6},    {1.0, 1.0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.sideways);
        EXPECT_NEAR(p.glide_keep(r.sideways), r.keep, 1e-9);
    }
}

TEST_F(PlayerTest, GlideAgainstAWallBendsOrStopsTheDesiredVelocity) {
    spawn(Vector2(0, 0));
    wall(Vector2(0, -30), Vector2(400, 20));  // its face at y = -20, the body's top at -10
    tick();
    struct Row {
        double sideways;  // share of the push along the wall
        double kept;      // share of the speed kept, along +x
    };
    const Row rows[] = {{0.0, 0}, {0.05, 0}, {0.08, 0}, {0.16, 0.225}, {0.3, 0.45}, {0.8, 0.8}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.sideways);
        const float s = static_cast<float>(r.sideways);
        const Vector2 d = Vector2(s, -std::sqrt(1 - s * s)) * 600.0f;
        // Far enough in one step to reach the wall from where the body stands.
        const Vector2 out = player->glide(d, 1.0);
        EXPECT_NEAR(out.x, 600 * r.kept, 1e-2);
        EXPECT_NEAR(out.y, 0.0, 1e-3);
    }
    // Moving away from the wall or along it, or not reaching it, is left alone.
    EXPECT_EQ(player->glide(Vector2(0, 300), 1.0), Vector2(0, 300));
    EXPECT_EQ(player->glide(Vector2(300, 0), 1.0), Vector2(300, 0));
    EXPECT_EQ(player->glide(Vector2(0, -60), STEP), Vector2(0, -60));
}

TEST_F(PlayerTest, PushingStraightIntoAWallStandsStillAndNeverCreeps) {
    wall(Vector2(0, -40), Vector2(400, 20));
    spawn(Vector2(0, 0));
    hold(Vector2(0.05f, -1).normalized());
    tick(120);
    const Vector2 rest = player->get_position();
    EXPECT_GE(rest.y - Player::BODY_RADIUS, -30.0f);
    tick(240);
    EXPECT_NEAR(player->get_position().x, rest.x, 0.05);
    EXPECT_NEAR(player->get_position().y, rest.y, 0.05);
    EXPECT_GE(player->get_position().y - Player::BODY_RADIUS, -30.0f);
}

TEST_F(PlayerTest, GlidesAlongAWallAtTheShareOfItsSpeed) {
    wall(Vector2(0, -40), Vector2(2000, 20));
    spawn(Vector2(0, 0));
    hold(Vector2(1, -1).normalized());
    tick(120);
    // Against the wall the push along it keeps its share (0.707 of 224 px/s), and nothing goes into it.
    EXPECT_NEAR(player->motion().travel_velocity.x, 224 * std::sqrt(0.5), 1.0);
    EXPECT_NEAR(player->motion().travel_velocity.y, 0.0, 0.5);
    EXPECT_GE(player->get_position().y - Player::BODY_RADIUS, -30.0f);
}

TEST_F(PlayerTest, AnInnerCornerHoldsTheBodyAndIsNeverPassed) {
    // Two walls meeting at (100, -100): one along the top, one down the right.
    wall(Vector2(0, -110), Vector2(300, 20));
    wall(Vector2(110, 0), Vector2(20, 300));
    spawn(Vector2(0, 0));
    struct Row {
        Vector2 push;
        bool corner;  // glides into the corner, or stands at the right wall where it first met it
    };
    const Row rows[] = {{Vector2(1, -1), true},
                        {Vector2(1, -0.2f), true},
                        {Vector2(0.2f, -1), true},
                        // Inside the dead zone against the right wall: it stops there and never creeps up.
                        {Vector2(1, -0.02f), false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.push.x << "," << r.push.y);
        player->teleport(Vector2(0, 0));
        hold(r.push.normalized());
        tick(240);
        const Vector2 at = player->get_position();
        EXPECT_LE(at.x + Player::BODY_RADIUS, 100.0f + 1e-3f);
        EXPECT_GE(at.y - Player::BODY_RADIUS, -100.0f - 1e-3f);
        EXPECT_NEAR(at.x, 90.0, 0.5);
        if (r.corner) {
            EXPECT_NEAR(at.y, -90.0, 0.5);
        } else {
            EXPECT_GT(at.y, -10.0f);
        }
        tick(60);
        EXPECT_NEAR(player->get_position().x, at.x, 0.05);
        EXPECT_NEAR(player->get_position().y, at.y, 0.05);
    }
}

TEST_F(PlayerTest, AnyInputPastTheDeadZoneRunsAndTheBodyAccelerates) {
    spawn();
    hold(Vector2(0.25f, 0));
    tick();
    EXPECT_TRUE(player->motion().sprinting);
    EXPECT_GT(player->motion().move_input.x, 0.0f);
    EXPECT_LT(player->motion().move_input.x, 0.1f);
    hold(Vector2(1, 0));
    tick(60);
    // 1200 px/s² from nearly rest reaches the free top speed of 224 px/s in well under a second.
    EXPECT_NEAR(player->velocity.x, 224.0, 1e-3);
    EXPECT_NEAR(player->motion().travel_velocity.x, 224.0, 1e-2);
    EXPECT_TRUE(player->animation()->is_running());
    hold(Vector2());
    tick();
    EXPECT_FALSE(player->motion().sprinting);
    EXPECT_NEAR(player->velocity.x, 224.0 - 1600.0 * STEP, 1e-3);
}

TEST_F(PlayerTest, LockingStopsAtOnceIgnoresInputAndClearsTheSwingRequest) {
    spawn();
    hold(Vector2(1, 0));
    tick(30);
    PlayerTestAccess::buffered(*player) = true;
    player->set_controls_locked(true);
    EXPECT_EQ(player->velocity, Vector2());
    EXPECT_EQ(player->motion().move_input, Vector2());
    EXPECT_FALSE(PlayerTestAccess::buffered(*player));
    EXPECT_TRUE(PlayerTestAccess::swing_release_required(*player));
    // A shove while locked comes to rest at the deceleration rate, whatever is held.
    player->velocity = Vector2(400, 0);
    tick();
    EXPECT_NEAR(player->velocity.x, 400 - 1600 * STEP, 1e-3);
    EXPECT_EQ(player->motion().move_input, Vector2());
    tick(30);
    EXPECT_EQ(player->velocity, Vector2());
    // Unlocking is an assignment too: the buffered swing goes again.
    PlayerTestAccess::buffered(*player) = true;
    PlayerTestAccess::swing_release_required(*player) = false;
    player->set_controls_locked(false);
    EXPECT_FALSE(PlayerTestAccess::buffered(*player));
    EXPECT_TRUE(PlayerTestAccess::swing_release_required(*player));
    PlayerTestAccess::buffered(*player) = true;
    player->set_busy(false);
    EXPECT_FALSE(PlayerTestAccess::buffered(*player));
}

TEST_F(PlayerTest, TheFallenCoastToRestAndReadNoInput) {
    spawn();
    player->dead = true;
    player->velocity = Vector2(160, 0);
    hold(Vector2(0, 1));
    tick();
    EXPECT_NEAR(player->velocity.x, 160 - 1600 * STEP, 1e-3);
    EXPECT_EQ(player->motion().move_input, Vector2());
    tick(10);
    EXPECT_EQ(player->velocity, Vector2());
    EXPECT_EQ(player->get_position().y, 0.0f);
    EXPECT_EQ(player->motion().travel_velocity, Vector2());
}

TEST_F(PlayerTest, HopRisesAndFallsOverItsDurationAndShrinksTheShadow) {
    spawn();
    auto* shadow = player->get_node_as<Sprite2D>("Shadow");
    PlayerTestAccess::timed(*player).jump_remaining = Player::JUMP_DURATION;
    // Halfway (0.275 s, between ticks 16 and 17) the figure is near the top and the shadow near its least.
    tick(16);
    EXPECT_LT(player->animation()->get_position().y, -25.0f);
    EXPECT_NEAR(shadow->get_scale().x, 0.28, 0.01);
    EXPECT_TRUE(player->animation()->is_airborne());
    tick(17);
    EXPECT_NEAR(player->timed().jump_remaining, 0.0, 1e-9);
    tick();
    EXPECT_EQ(player->animation()->get_position().y, 0.0f);
    EXPECT_NEAR(shadow->get_scale().x, 0.42, 1e-6);
    EXPECT_FALSE(player->animation()->is_airborne());
    // The hop moves nothing and changes no collision.
    EXPECT_EQ(player->get_position(), Vector2());
}

TEST_F(PlayerTest, DashRunsItsTimeAlongTheAimAndStopsAtWalls) {
    spawn();
    PlayerTestAccess::aim_direction(*player) = Vector2(1, 0);
    PlayerTestAccess::dash_time(*player) = Player::DASH_SECONDS;
    tick();
    EXPECT_TRUE(PlayerTestAccess::evading(*player));
    EXPECT_NEAR(player->velocity.x, 720, 1e-3);
    tick(11);
    // 0.2 s at 720 px/s, then a stop on the spot.
    EXPECT_NEAR(player->get_position().x, 144.0, 0.5);
    EXPECT_EQ(player->velocity, Vector2());
    tick();
    EXPECT_FALSE(PlayerTestAccess::evading(*player));

    // A dash into a wall stops at it without skating along.
    wall(Vector2(200, 0), Vector2(20, 400));
    player->teleport(Vector2(150, 0));
    PlayerTestAccess::aim_direction(*player) = Vector2(1, -1).normalized();
    PlayerTestAccess::dash_time(*player) = Player::DASH_SECONDS;
    tick(12);
    EXPECT_LE(player->get_position().x + Player::BODY_RADIUS, 190.0f);
    EXPECT_GT(player->get_position().y, -60.0f);
}

TEST_F(PlayerTest, AWebRootsThenSlowsAndEndsADash) {
    spawn();
    PlayerTestAccess::aim_direction(*player) = Vector2(1, 0);
    PlayerTestAccess::dash_time(*player) = Player::DASH_SECONDS;
    tick(2);
    const float dashed = player->get_position().x;
    PlayerTestAccess::timed(*player).web_remaining = 0.5;
    PlayerTestAccess::timed(*player).web_slow_remaining = 0.5;
    tick();
    EXPECT_EQ(PlayerTestAccess::dash_time(*player), 0.0);
    EXPECT_EQ(player->velocity, Vector2());
    EXPECT_EQ(player->get_position().x, dashed);

    hold(Vector2(1, 0));
    tick(28);
    EXPECT_EQ(player->get_position().x, dashed);
    // The slow has not started while rooted.
    EXPECT_NEAR(player->timed().web_slow_remaining, 0.5, 1e-9);
    tick(20);
    EXPECT_NEAR(player->velocity.x, 112.0, 1e-3);
    tick(20);
    EXPECT_EQ(player->timed().web_slow_remaining, 0.0);
    EXPECT_GT(player->velocity.x, 150.0f);
}

TEST_F(PlayerTest, TheSlowCountsOnlyThePartOfATickAfterTheRoot) {
    Player p;
    PlayerTestAccess::timed(p).web_remaining = 0.01;
    PlayerTestAccess::timed(p).web_slow_remaining = 0.5;
    tree.get_root()->add_child(&p);
    tree.advance(STEP);
    EXPECT_EQ(p.timed().web_remaining, 0.0);
    EXPECT_NEAR(p.timed().web_slow_remaining, 0.5 - (STEP - 0.01), 1e-12);
    tree.get_root()->remove_child(&p);
}

TEST_F(PlayerTest, TeleportLandsWithoutSlidingAndCountsForAGuestOnTheHost) {
    spawn(Vector2(0, 0));
    auto* hook = new TickHook();
    tree.get_root()->add_child(hook);
    hold(Vector2(1, 0));
    tick(20);
    // A jump made inside a tick, as revival makes it, is drawn at once at the new place.
    hook->on_tick = [&] { player->teleport(Vector2(900, 300)); };
    tick();
    hook->on_tick = nullptr;
    EXPECT_EQ(player->velocity, Vector2());
    EXPECT_EQ(player->motion().travel_velocity, Vector2());
    tree.advance(STEP * 0.5);
    Vector2 drawn = player->get_interpolated_global_transform().origin;
    EXPECT_NEAR(drawn.x, 900, 1e-3);
    EXPECT_NEAR(drawn.y, 300, 1e-3);

    // The host's own avatar keeps its counter.
    host_a_run();
    player->network_id = Session::HOST_PEER;
    player->teleport(Vector2(10, 10));
    EXPECT_EQ(player->net_state().net_teleport_counter, 0);
    // A guest's avatar on the host raises it by one and forgets what it was told before.
    player->network_id = 3;
    PlayerTestAccess::add_report(*player);
    PlayerTestAccess::net_state(*player).network_ack = 12;
    player->teleport(Vector2(40, 50));
    EXPECT_EQ(player->net_state().net_teleport_counter, 1);
    EXPECT_EQ(player->net_state().net_teleport_position, Vector2(40, 50));
    EXPECT_EQ(PlayerTestAccess::reports(*player), 0u);
    EXPECT_EQ(player->net_state().network_ack, -1.0);
    EXPECT_EQ(player->get_global_position(), Vector2(40, 50));
}

TEST_F(PlayerTest, RolesFollowTheSessionAndTheOwner) {
    spawn();
    EXPECT_EQ(player->get_role(), Player::Role::SOLO);
    EXPECT_TRUE(player->is_local());
    host_a_run();
    player->network_id = 1;
    EXPECT_EQ(player->get_role(), Player::Role::HOST_OWN);
    EXPECT_TRUE(player->is_local());
    player->network_id = 4;
    EXPECT_EQ(player->get_role(), Player::Role::REMOTE_CONTROLLED);
    EXPECT_FALSE(player->is_local());
}

TEST_F(PlayerTest, AGuestsAvatarIsDrivenByItsInputAndRestoresTheActingPeer) {
    spawn();
    host_a_run();
    player->network_id = 5;
    player->net_input.network_move = Vector2(3, 0);  // limited to length 1 when read
    hold(Vector2(0, 1));                             // the host's own keys do not drive a guest's avatar
    // Nested inside another guest's command, the step must hand the routing back, not drop it.
    session()->acting_peer = 7;
    tick();
    EXPECT_EQ(session()->acting_peer, 7);
    EXPECT_EQ(player->motion().move_input, Vector2(1, 0));
    session()->acting_peer = 0;
    tick();
    EXPECT_EQ(session()->acting_peer, 0);
    // The host's own avatar leaves the acting peer alone.
    player->network_id = 1;
    session()->acting_peer = 7;
    tick();
    EXPECT_EQ(session()->acting_peer, 7);
    EXPECT_EQ(player->motion().move_input.y, 1.0f);
}

TEST_F(PlayerTest, TheAuraShowsTheFirstBuffsColourAndHidesWhenFallen) {
    spawn();
    Sprite2D* aura = PlayerTestAccess::aura(*player);
    ASSERT_NE(aura, nullptr);
    tick();
    EXPECT_FALSE(aura->is_visible());
    struct Row {
        const char* what;
        double Player::TimedStates::*timer;
        Color color;
    };
    auto rgb = [](int r, int g, int b) { return Color(r / 255.0f, g / 255.0f, b / 255.0f); };
    const Row rows[] = {
        {"mending", &Player::TimedStates::mending_remaining, rgb(0x8f, 0xe6, 0xa0)},
        {"stoneskin", &Player::TimedStates::stoneskin_remaining, rgb(0xb9, 0xb4, 0xa6)},
        {"fury", &Player::TimedStates::fury_remaining, Color(1, 0.25f, 0.2f)},
        {"Bold Strike", &Player::TimedStates::bold_remaining, rgb(0xff, 0xd7, 0x6a)},
        {"Iron Courage", &Player::TimedStates::iron_courage_remaining, rgb(0xc6, 0xd2, 0xe6)},
        {"Defensive Forge", &Player::TimedStates::defensive_forge_remaining, rgb(0xff, 0x9d, 0x3d)},
    };
    // Each buff is laid over the ones before it and takes the colour, by the order of precedence.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        PlayerTestAccess::timed(*player).*r.timer = 5.0;
        tick();
        EXPECT_TRUE(aura->is_visible());
        Color c = aura->get_modulate();
        EXPECT_NEAR(c.r, r.color.r, 1e-6);
        EXPECT_NEAR(c.g, r.color.g, 1e-6);
        EXPECT_NEAR(c.b, r.color.b, 1e-6);
        EXPECT_GE(c.a, 0.3f - 1e-6f);
        EXPECT_LE(c.a, 0.6f + 1e-6f);
    }
    player->dead = true;
    tick();
    EXPECT_FALSE(aura->is_visible());
    // Overdrive alone shows the cool default.
    Player lone;
    PlayerTestAccess::timed(lone).boost_remaining = 1.0;
    tree.get_root()->add_child(&lone);
    tree.advance(STEP);
    EXPECT_TRUE(PlayerTestAccess::aura(lone)->is_visible());
    EXPECT_NEAR(PlayerTestAccess::aura(lone)->get_modulate().g, 0.75f, 1e-6);
    tree.get_root()->remove_child(&lone);
}

TEST_F(PlayerTest, AimArrowOutline) {
    const std::vector<Vector2> want = {{18, -1.8f}, {131, -1.8f}, {131, -6},  {144, 0},
                                       {131, 6},    {131, 1.8f},  {18, 1.8f}, {22, 0}};
    EXPECT_EQ(Player::aim_polygon(144), want);
}

TEST_F(PlayerTest, NetTeleportRefusesAMalformedPair) {
    Player p;
    Array good;
    good.push_back(Variant(int64_t(3)));
    good.push_back(Variant(Vector2(5, 6)));
    EXPECT_TRUE(p.set("net_teleport", Variant(good)));
    EXPECT_EQ(p.net_state().net_teleport_counter, 3);
    Array bad;
    bad.push_back(Variant(int64_t(9)));
    bad.push_back(Variant(Vector2(NAN, 0)));
    p.set("net_teleport", Variant(bad));
    Array short_pair;
    short_pair.push_back(Variant(int64_t(9)));
    p.set("net_teleport", Variant(short_pair));
    EXPECT_EQ(p.net_state().net_teleport_counter, 3);
    EXPECT_EQ(p.net_state().net_teleport_position, Vector2(5, 6));
}

TEST_F(PlayerTest, AMeleeSwingPlantsTheFeetUntilItsFollowThroughAndABowOnlySlowsThem) {
    spawn();
    hold(Vector2(1, 0));
    tick(60);
    ASSERT_NEAR(player->velocity.x, 224.0, 1e-3);
    PlayerWeapon* weapon = player->weapon;
    weapon->equip(Items::WOOD_SWORD);
    ASSERT_TRUE(weapon->swing(Vector2(1, 0)));
    tick();
    // 9000 px/s² takes 150 px/s off in one tick, and the rest in the next.
    EXPECT_NEAR(player->velocity.x, 224.0 - 9000.0 * STEP, 1e-3);
    tick();
    EXPECT_EQ(player->velocity, Vector2());
    while (weapon->is_committed()) {
        EXPECT_EQ(player->velocity, Vector2());
        tick();
    }
    // The tick reads the swing before advancing it, so the feet free one tick after the follow-through;
    // then it walks again, toward 35 % of the base speed.
    tick();
    ASSERT_TRUE(weapon->is_swinging());
    EXPECT_GT(player->velocity.x, 0.0f);
    EXPECT_LE(player->velocity.x, 140.0f * 0.35f + 1e-3f);
    while (weapon->is_swinging()) tick();
    tick(60);
    EXPECT_NEAR(player->velocity.x, 224.0, 1e-3);

    weapon->equip(Items::BOW);
    ASSERT_TRUE(weapon->swing(Vector2(1, 0)));
    tick();
    // The bow never plants the feet: the body slows at the forward rate toward 80 % of the base speed.
    EXPECT_NEAR(player->velocity.x, 224.0 - 1200.0 * STEP, 1e-3);
    while (weapon->is_swinging()) {
        EXPECT_GE(player->velocity.x, 140.0f * 0.8f - 1e-3f);
        tick();
    }
}

TEST_F(PlayerTest, TheFigureLeansAndSquashesWithTheSwingAndFacesItsDirection) {
    spawn();
    PlayerWeapon* weapon = player->weapon;
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->get_name(), StringName("Weapon"));
    EXPECT_EQ(weapon->get_parent(), player);
    weapon->equip(Items::WOOD_SWORD);
    ASSERT_TRUE(weapon->swing(Vector2(-1, 0)));
    for (int i = 0; i < 8; ++i) {
        tick();
        // The body takes its pose before the weapon advances in the same tick.
        SCOPED_TRACE(weapon->get_previous_elapsed());
        const PlayerWeapon::BodyPose pose = weapon->body_pose(weapon->get_previous_elapsed());
        EXPECT_NEAR(player->animation()->get_rotation(), weapon->get_direction().x * pose.lean * 0.045, 1e-6);
        EXPECT_NEAR(player->animation()->get_pose_scale().x, 1.0 + 0.03 * pose.squash, 1e-6);
        EXPECT_NEAR(player->animation()->get_pose_scale().y, 1.0 - 0.035 * pose.squash, 1e-6);
        EXPECT_TRUE(player->animation()->is_combat_pose());
    }
    // Facing west (octant 4) while it swings that way.
    EXPECT_EQ(player->animation()->get_octant(), 4);
    while (weapon->is_swinging()) tick();
    tick();
    EXPECT_FALSE(player->animation()->is_combat_pose());
    EXPECT_EQ(player->animation()->get_rotation(), 0.0);
    // Between swings the weapon points the way the figure faces.
    EXPECT_NEAR(weapon->get_direction().x, -1.0, 1e-6);
}

// Over the painted classic figure the weapon takes the figure's own transform, hop included.
TEST_F(PlayerTest, TheHopLiftsTheWeaponWithTheFigure) {
    ScopedResourceRoot generated(QUORVEL_RESOURCE_ROOT);
    spawn();
    // An id without a set of its own shows the classic figure.
    player->animation()->set_calling(StringName("ovrek"));
    ASSERT_FALSE(player->animation()->has_full_views());
    PlayerTestAccess::timed(*player).jump_remaining = Player::JUMP_DURATION;
    tick(10);
    EXPECT_LT(player->weapon->get_position().y, -10.0f);
    EXPECT_EQ(player->weapon->get_position().y, player->animation()->get_position().y);
    tick(30);
    EXPECT_EQ(player->weapon->get_position().y, 0.0f);
}

TEST_F(PlayerTest, TheLanternHangsOverThePlayerWithItsGlowHiddenAndSnapsOnTeleport) {
    spawn(Vector2(50, 50));
    Lantern* lantern = player->lantern();
    ASSERT_NE(lantern, nullptr);
    EXPECT_EQ(lantern->get_name(), StringName("Lantern"));
    EXPECT_EQ(lantern->get_target_position(), Vector2(0, -24));
    EXPECT_FALSE(lantern->is_lantern_visible());
    // Snapped at start-up: no easing in from the player's feet, and no glow fading out.
    EXPECT_EQ(lantern->get_hand_point(), Vector2(0, -24));
    EXPECT_EQ(lantern->get_glow_visibility(), 0.0);
    // A hand left somewhere else, as easing leaves it between frames, lands on its target with the jump.
    lantern->set_target_position(Vector2(30, 30));
    lantern->snap();
    lantern->set_target_position(Vector2(0, -24));
    player->teleport(Vector2(600, 0));
    EXPECT_EQ(lantern->get_hand_point(), Vector2(0, -24));
}
