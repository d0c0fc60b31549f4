/*
 * Drives a player's skills by key, pointer, direct cast and network message, and checks arming,
 * cooldowns, growth, timers and delays. A press through activate_ability() may only arm an aimed
 * skill, cast() releases it at once, and take_cast() is how the host receives a guest's request.
 * The tests share the fixture's `player`, which calling() replaces, so loops free the old one
 * before the next row. Sixty ticks make a second; checks made after a tick allow a small
 * tolerance, while those made straight after a cast can ask for the exact cooldown.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/math_funcs.h"
#include "engine/input/input_event_mouse_motion.h"
#include "engine/scene/polygon2d.h"
#include "engine/scene/scene_tree.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player_weapon.h"
#include "game/items/player_class.h"
#include "game/services/services.h"
#include "game/services/settings.h"
#include "game/world/map_area.h"
#include "tests/game/actors/player_input_fixture.h"

namespace {

constexpr double STEP = SceneTree::PHYSICS_STEP;
using PC = PlayerClass;

class PlayerSkillsTest : public PlayerInputTest {
protected:
    // Spawns a new avatar into `player` and gives it a calling and level. The damage bonus is a
    // field of its own, one less than the level (19 at level 20), and must be set beside it, or
    // skills would keep the growth of another level. The closing tick lets the avatar run one step
    // before the test touches it.
    Player* calling(const StringName& role, int64_t level = 1, Vector2 at = Vector2()) {
        spawn(at);
        player->take_role(role);
        player->level = level;
        player->level_damage_bonus = level - 1;
        tick();
        return player;
    }
    // The setting belongs to the tree's services and not to the avatar, so it outlives a freed
    // player and stays until it is set again.
    void aim_arrows(bool on) { Services::settings(&tree)->aim_arrows = on; }
    // The pointer over a world point (the view is not moved, so it is the screen point too).
    static void point_at(Vector2 at) {
        auto motion = std::make_shared<InputEventMouseMotion>();
        motion->position = at;
        send(motion);
    }
    // Looked up by node name at each call, since the avatar changes from row to row.
    Polygon2D* arrow() const { return player->get_node_as<Polygon2D>("AimArrow"); }
};

}  // namespace

TEST_F(PlayerSkillsTest, AnAimedSkillCastsAtOnceOrIsArmedFirstByTheSetting) {
    struct Row {
        bool arrows;
        // What is pressed decides three things at once: which cooldown starts, which skill is left
        // armed and whether the arrow shows. With arrows on, {Q} leaves dash armed and cool, while
        // {Q, Q} and {Q, click} both cast it and start 5 s.
        std::vector<int> presses;  // slots pressed in turn; -1 is a left click
        double q_cooldown, right_cooldown;
        StringName armed;
    };
    const StringName dash("dash"), bow("bow");
    const Row rows[] = {
        {false, {PC::Q}, 5.0, 0.0, {}},
        {true, {PC::Q}, 0.0, 0.0, dash},
        {true, {PC::Q, PC::Q}, 5.0, 0.0, {}},
        {true, {PC::Q, -1}, 5.0, 0.0, {}},
        // Another aimed slot re-arms to its skill, and the click casts that one.
        {true, {PC::Q, PC::RIGHT_CLICK}, 0.0, 0.0, bow},
        {true, {PC::Q, PC::RIGHT_CLICK, -1}, 0.0, 2.5, {}},
        // Leaf Vortex is not aimed: it casts on the press and disarms what was waiting.
        {true, {PC::Q, PC::E}, 0.0, 0.0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.arrows << " presses " << row.presses.size());
        calling(PC::RANGER);
        aim_arrows(row.arrows);
        point_at(Vector2(100, 0));
        tick();
        for (int press : row.presses) {
            if (press < 0)
                click(MOUSE_BUTTON_LEFT, Vector2(100, 0));
            else if (press == PC::RIGHT_CLICK)
                click(MOUSE_BUTTON_RIGHT, Vector2(100, 0));
            else
                key(press == PC::Q ? KEY_Q : KEY_E);
            // A tick after each press, so that the presses are handled one by one and in order.
            tick();
        }
        // Two steps of slack, because the cooldown has already run for the tick that follows the
        // press.
        EXPECT_NEAR(player->skill_cooldown(PC::Q), row.q_cooldown, 2 * STEP);
        EXPECT_NEAR(player->skill_cooldown(PC::RIGHT_CLICK), row.right_cooldown, 2 * STEP);
        EXPECT_EQ(PlayerInputTestAccess::armed(*player), row.armed);
        EXPECT_EQ(player->skill_armed(PC::Q), row.armed == dash);
        // The arrow is visible exactly while some skill is armed; an empty name means none is.
        EXPECT_EQ(arrow()->is_visible(), !row.armed.empty());
        // The click that casts never swings.
        EXPECT_FALSE(player->weapon->is_swinging());
        player->free();
    }
}

TEST_F(PlayerSkillsTest, TheAimArrowTakesItsSkillsLengthAndColour) {
    struct Row {
        StringName role;
        int slot;
        Vector2 pointer;
        float length;
        Color color;
    };
    // The first three lengths are fixed and ignore how far the pointer is. The engineer's R
    // follows the pointer between 40 and 260 px: 300 is cut to 260, 100 stays 100, and 10 is
    // raised to 40.
    const Row rows[] = {
        {PC::RANGER, PC::RIGHT_CLICK, {0, 300}, 520.0f, Color(0.96f, 0.85f, 0.62f, 0.9f)},
        {PC::RANGER, PC::Q, {0, 300}, 144.0f, Color(0.45f, 0.82f, 1.0f, 0.82f)},
        {PC::CLERIC, PC::E, {0, 300}, 380.0f, Color::hex_rgb(0xffe7a3)},
        {PC::ENGINEER, PC::R, {0, 300}, 260.0f, Color(1.0f, 0.65f, 0.3f, 0.85f)},
        {PC::ENGINEER, PC::R, {0, 100}, 100.0f, Color(1.0f, 0.65f, 0.3f, 0.85f)},
        {PC::ENGINEER, PC::R, {0, 10}, 40.0f, Color(1.0f, 0.65f, 0.3f, 0.85f)},
    };
    aim_arrows(true);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.role.str() + " " + std::to_string(row.slot));
        // Level 10, because R is still shut below it and a press would arm nothing, as the
        // readiness test shows for the ranger.
        calling(row.role, 10);
        point_at(row.pointer);
        tick();
        player->activate_ability(row.slot);
        tick();
        ASSERT_TRUE(arrow()->is_visible());
        EXPECT_EQ(arrow()->get_polygon(), Player::aim_polygon(row.length));
        EXPECT_EQ(arrow()->get_color(), row.color);
        // The pointer is straight below the avatar and y grows downward, so the angle is a quarter
        // turn.
        EXPECT_NEAR(arrow()->get_rotation(), M_PI / 2, 1e-6) << "toward the pointer";
        player->free();
    }
    // Only the local avatar shows it: the host's copy of a guest's avatar arms, but draws nothing.
    calling(PC::RANGER);
    host_for_guest();
    // A guest's avatar on the host takes its aim from the network and not from this machine's
    // pointer, so the aim is given here before arming.
    player->net_input.network_aim = Vector2(0, 300);
    player->activate_ability(PC::RIGHT_CLICK);
    tick();
    EXPECT_TRUE(player->skill_armed(PC::RIGHT_CLICK));
    EXPECT_FALSE(arrow()->is_visible());
}

TEST_F(PlayerSkillsTest, ReadinessFollowsLevelSlackAndTheWolf) {
    aim_arrows(true);
    // A level 9 ranger's R is shut: not ready, and a press arms nothing. At level 10 it opens cool.
    calling(PC::RANGER, 9);
    EXPECT_FALSE(player->skill_unlocked(PC::R));
    EXPECT_FALSE(player->skill_ready(PC::R));
    player->activate_ability(PC::R);
    EXPECT_FALSE(player->skill_armed(PC::R));
    // Only the level changes here, without the damage bonus: opening a slot depends on the level
    // alone. T stays shut at 10, and slot 7, which holds no skill, is refused and not an error.
    player->level = 10;
    EXPECT_TRUE(player->skill_ready(PC::R));
    EXPECT_EQ(player->skill_cooldown(PC::R), 0.0);
    EXPECT_FALSE(player->skill_ready(PC::T));
    EXPECT_FALSE(player->skill_ready(7));
    player->free();

    // The host accepts a guest's cast a little early, as its copy of the cooldown lags.
    struct Slack {
        double left;
        bool ready;
    };
    // The two rows stand on either side of the host's allowance: 0.25 s left is let through and
    // 0.35 s is not.
    for (const Slack& row : {Slack{0.25, true}, Slack{0.35, false}}) {
        SCOPED_TRACE(row.left);
        calling(PC::RANGER);
        aim_arrows(false);
        player->cast(PC::Q, Vector2(100, 0));
        const double cooled = 5.0 - row.left;
        // For 0.25 s left this is 4.75 s, or 285 ticks; for 0.35 s it is 279.
        tick(static_cast<int>(std::lround(cooled / STEP)));
        EXPECT_NEAR(player->skill_cooldown(PC::Q), row.left, 1e-6);
        EXPECT_FALSE(player->skill_ready(PC::Q)) << "solo there is no slack";
        host_for_guest();
        EXPECT_EQ(player->skill_ready(PC::Q), row.ready);
        // An accepted cast starts the host's copy of the cooldown afresh.
        EXPECT_TRUE(player->take_cast(Array{int64_t(PC::Q), Vector2(100, 0), 0.0}));
        // take_cast() returns true in both rows, so its result tells that the request was well
        // formed, not that the skill went off. Only the cooldown shows that: back at 5.0 when it
        // was ready, still 0.35 when it was not.
        EXPECT_NEAR(player->skill_cooldown(PC::Q), row.ready ? 5.0 : row.left, 1e-6);
        // Ends the hosted session, or the next row's solo check would be made as a host, with the
        // allowance.
        session()->active = false;
        session()->playing = false;
        player->free();
    }

    // In wolf form every slot but Q waits for Q's cooldown, and shows the longer of the two.
    calling(PC::WILD_KNIGHT);
    player->cast(PC::Q, Vector2(100, 0));
    ASSERT_TRUE(player->is_wolf_form()) << "the wild shape turned the knight";
    EXPECT_NEAR(player->skill_cooldown(PC::Q), 3.0, 1e-9);
    EXPECT_FALSE(player->skill_ready(PC::E));
    // E was never cast and has no cooldown of its own, so the 3 s shown here are Q's.
    EXPECT_NEAR(player->skill_cooldown(PC::E), 3.0, 1e-9);
    tick(static_cast<int>(std::lround(3.0 / STEP)));
    EXPECT_TRUE(player->skill_ready(PC::E));
}

TEST_F(PlayerSkillsTest, ACastOutOfTheWolfEndsItAndCoolsQ) {
    calling(PC::WILD_KNIGHT);
    // The form is set directly and not by casting Q, so Q has no cooldown yet and the 3 s found
    // below can only come from leaving the wolf.
    player->set_wolf_form(true);
    // A share of 0.5 halves an ordinary cooldown, which is what E shows below.
    player->boon_stats.cooldown = 0.5;
    player->cast(PC::E, Vector2(100, 0));
    EXPECT_FALSE(player->is_wolf_form());
    EXPECT_DOUBLE_EQ(player->skill_cooldown(PC::Q), 3.0) << "the wild shape's own, never shortened";
    EXPECT_DOUBLE_EQ(player->skill_cooldown(PC::E), PC::SKILL_INFO.find(StringName("holy_light"))->cooldown * 0.5);
    // Casting the wild shape itself is not shortened either.
    tick(static_cast<int>(std::lround(3.0 / STEP)) + 1);
    player->cast(PC::Q, Vector2(100, 0));
    EXPECT_DOUBLE_EQ(player->skill_cooldown(PC::Q), 3.0);
}

TEST_F(PlayerSkillsTest, ABoonShareShortensTheCooldownButNotTheBarsScale) {
    calling(PC::CLERIC);
    player->boon_stats.cooldown = 0.25;
    ASSERT_DOUBLE_EQ(player->skill_duration(PC::Q), 16.0);
    player->cast(PC::Q, Vector2(0, 50));
    // 16 x (1 - 0.25) = 12. skill_duration() still answers 16, so a bar drawn as 1 - 12 / 16
    // starts a quarter full right after the cast.
    EXPECT_DOUBLE_EQ(player->skill_cooldown(PC::Q), 12.0);
    EXPECT_DOUBLE_EQ(1.0 - player->skill_cooldown(PC::Q) / player->skill_duration(PC::Q), 0.25);
    // The placed turret's scale is its recharge; a slot without a skill measures against one second.
    EXPECT_DOUBLE_EQ(player->skill_duration(9), 1.0);
}

TEST_F(PlayerSkillsTest, GrowthWithLevel) {
    struct Row {
        int64_t level;
        double scale;
        int64_t base24, heal48, base30;
        double reach110;
    };
    const Row rows[] = {
        {1, 1.0, 24, 48, 30, 110.0},
        {10, 1.27, 42, 61, 50, 124.85},
        {20, 1.57, 68, 75, 77, 141.35},
    };
    // At level 10 the scale is 1 + 0.03 x 9 = 1.27. Damage adds the level bonus first, (24 + 9) x
    // 1.27 = 41.91, so 42; a heal does not, 48 x 1.27 = 60.96, so 61. Reach and seconds grow at
    // half that rate: 110 x 1.135 = 124.85.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.level);
        calling(PC::SWORD_SLINGER, row.level);
        EXPECT_NEAR(player->skill_scale(), row.scale, 1e-12);
        EXPECT_EQ(player->skill_base(24), row.base24);
        EXPECT_EQ(player->skill_heal(48), row.heal48);
        EXPECT_EQ(player->skill_base(30), row.base30);
        EXPECT_NEAR(player->effect_reach(110), row.reach110, 1e-9);
        EXPECT_NEAR(player->effect_seconds(110), row.reach110, 1e-9);
        // A flat share takes only part of the level bonus; empowered damage is worked out on top.
        EXPECT_EQ(player->skill_base(10, 0.4), std::lround((10 + (row.level - 1) * 0.4) * row.scale));
        PlayerTestAccess::timed(*player).empowered_remaining = 1.0;
        // Empowering multiplies the already rounded base by 1.4 and rounds again: 42 gives 58.8,
        // so 59.
        EXPECT_EQ(player->skill_damage(24), std::lround(row.base24 * 1.4));
        player->free();
    }
}

TEST_F(PlayerSkillsTest, AFallenPlayersCooldownsStandStill) {
    calling(PC::RANGER);
    player->cast(PC::Q, Vector2(100, 0));
    PlayerTestAccess::timed(*player).boost_remaining = 2.0;
    tick(60);
    const double left = player->skill_cooldown(PC::Q);
    EXPECT_NEAR(left, 4.0, 1e-6);
    player->_die(Vector2(0, 1));
    // Two seconds pass, more than the boost has left, so a timer that still ran would reach zero
    // here.
    tick(120);
    EXPECT_DOUBLE_EQ(player->skill_cooldown(PC::Q), left);
    EXPECT_NEAR(player->timed().boost_remaining, 1.0, 1e-6);
    // Nor does a fallen player cast.
    player->activate_ability(PC::E);
    EXPECT_EQ(player->skill_cooldown(PC::E), 0.0);
    player->revive(Vector2());
    tick(60);
    // The cooldown goes on from where it stopped; reviving neither clears nor restarts it.
    EXPECT_NEAR(player->skill_cooldown(PC::Q), left - 1.0, 1e-6);
}

TEST_F(PlayerSkillsTest, TheTickRunsTheTimersTheTurretsChargesAndTheWhirl) {
    calling(PC::ENGINEER);
    player->turret_charges = 1;
    player->turret_recharge = 0.5;
    player->crimson_recharge = 0.2;
    PlayerTestAccess::timed(*player).bold_remaining = 0.1;
    PlayerTestAccess::timed(*player).bold_ready = true;
    PlayerTestAccess::timed(*player).whirl_remaining = 0.3;
    // 31 ticks are just over 0.5 s, enough to finish the first recharge and outlast the three
    // shorter timers. The charge gained starts the next recharge at 18 s at once.
    tick(31);
    EXPECT_EQ(player->turret_charges, 2);
    EXPECT_NEAR(player->turret_recharge, 18.0, 2 * STEP);
    EXPECT_EQ(player->crimson_recharge, 0.0);
    EXPECT_FALSE(player->timed().bold_ready) << "an unspent bold blow goes with its time";
    EXPECT_EQ(player->timed().whirl_remaining, 0.0);
    tick(static_cast<int>(std::lround(18.0 / STEP)) + 2);
    // Three charges are the full store, so the recharge rests at zero and does not start again.
    EXPECT_EQ(player->turret_charges, 3);
    EXPECT_EQ(player->turret_recharge, 0.0);
}

TEST_F(PlayerSkillsTest, TheHostTakesOnlyAWellFormedCast) {
    calling(PC::RANGER);
    host_for_guest();
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* what;
        Array args;
        bool taken;
    };
    // The arguments are slot, point and bearing, with exact types: an integer slot, a vector and a
    // real number. The sound cast must stay last, because it starts Q's cooldown and a refused row
    // after it would find that cooldown above zero.
    const Row rows[] = {
        {"two arguments", Array{int64_t(0), Vector2(40, 50)}, false},
        {"four arguments", Array{int64_t(0), Vector2(40, 50), 0.5, 0.5}, false},
        {"a real slot", Array{0.0, Vector2(40, 50), 0.5}, false},
        {"slot 5", Array{int64_t(5), Vector2(40, 50), 0.5}, false},
        {"slot -1", Array{int64_t(-1), Vector2(40, 50), 0.5}, false},
        {"a point that is no vector", Array{int64_t(0), 40.0, 0.5}, false},
        {"a point at infinity", Array{int64_t(0), Vector2(INFINITY, 0), 0.5}, false},
        {"a bearing sent as an integer", Array{int64_t(0), Vector2(40, 50), int64_t(1)}, false},
        {"a bearing that is not a number", Array{int64_t(0), Vector2(40, 50), NaN}, false},
        {"a sound cast", Array{int64_t(0), Vector2(40, 50), 0.5}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A marker that no row sends, so an aim that has moved shows that the request was taken; a
        // refused one must leave the aim alone.
        player->net_input.network_aim = Vector2(-7, -7);
        EXPECT_EQ(player->take_cast(row.args), row.taken);
        EXPECT_EQ(player->skill_cooldown(PC::Q) > 0.0, row.taken);
        EXPECT_EQ(player->net_input.network_aim != Vector2(-7, -7), row.taken);
    }
    // Far points come within the world; bearings are wrapped.
    tick(static_cast<int>(std::lround(5.0 / STEP)) + 1);
    EXPECT_TRUE(player->take_cast(Array{int64_t(0), Vector2(1e9f, -1e9f), 4.0}));
    EXPECT_EQ(player->net_input.network_aim, MapArea::clamp(Vector2(1e9f, -1e9f)));
    // 4.0 is past half a turn, so it comes back as 4.0 - 6.283 = -2.283, the same direction.
    EXPECT_NEAR(player->turret_bearing, 4.0 - Math::TAU, 1e-9);
    // Locked or busy, nothing is taken.
    player->set_busy(true);
    // Slot 4 has not been cast in this test, so its cooldown of zero at the end proves that
    // neither request started it.
    EXPECT_FALSE(player->take_cast(Array{int64_t(4), Vector2(40, 50), 0.5}));
    player->set_busy(false);
    player->set_controls_locked(true);
    EXPECT_FALSE(player->take_cast(Array{int64_t(4), Vector2(40, 50), 0.5}));
    EXPECT_EQ(player->skill_cooldown(PC::RIGHT_CLICK), 0.0);
}

TEST_F(PlayerSkillsTest, AGuestsOwnCastRunsHereAndIsSentOn) {
    calling(PC::RANGER);
    aim_arrows(true);
    CommandingClient* client = become_client();
    // The avatar counts as this client's own, and so as PREDICTED, once its network id is the
    // client's peer id.
    player->network_id = client->local_peer();
    ASSERT_EQ(player->get_role(), Player::Role::PREDICTED);
    player->turret_bearing = 0.75;
    point_at(Vector2(120, 40));
    tick();
    player->activate_ability(PC::RIGHT_CLICK);
    EXPECT_TRUE(client->sent.empty()) << "arming is this peer's own";
    click(MOUSE_BUTTON_LEFT, Vector2(120, 40));
    tick();
    ASSERT_EQ(client->sent.size(), 1u) << "the release sends its cast and no click";
    EXPECT_EQ(client->sent[0].kind, "cast");
    // The message carries the slot, the point under the pointer at release and the turret bearing,
    // in the order take_cast() reads them.
    EXPECT_EQ(client->sent[0].args, (Array{int64_t(PC::RIGHT_CLICK), Vector2(120, 40), 0.75}));
    EXPECT_NEAR(player->skill_cooldown(PC::RIGHT_CLICK), 2.5, 2 * STEP) << "the guest keeps its own cooldown";
    // A refused press sends nothing.
    player->activate_ability(PC::RIGHT_CLICK);
    // The right click is still cooling and R is shut at level 1, two different reasons to refuse,
    // and neither reaches the host.
    player->cast(PC::R, Vector2(0, 0));
    EXPECT_EQ(client->sent.size(), 1u);
}

TEST_F(PlayerSkillsTest, DelaysCountTicksAndWaitThroughAPauseButTheSmashsDoesNot) {
    calling(PC::ENGINEER);
    int ticked = 0, framed = 0, repeated = 0;
    player->_after(0.5, [&] { ++ticked; });
    player->_after_through_pause(0.5, [&] { ++framed; });
    player->_repeat(3, 0.25, [&] { ++repeated; });
    EXPECT_EQ(repeated, 1) << "the first at once";
    tree.set_pause(true);
    // 40 steps make 0.67 s, longer than both half-second delays, so only the one made to run
    // through a pause has fired.
    for (int i = 0; i < 40; ++i) tree.advance(STEP);
    EXPECT_EQ(ticked, 0);
    EXPECT_EQ(framed, 1);
    EXPECT_EQ(repeated, 1);
    tree.set_pause(false);
    // 16 ticks are 0.267 s: past the quarter second of the second repeat, short of the half-second
    // delay.
    tick(16);
    EXPECT_EQ(repeated, 2);
    player->_die(Vector2(0, 1));
    // Now 0.533 s have run unpaused, so both the plain delay and the third repeat have come due,
    // and the caster's fall stops only the repeat.
    tick(16);
    EXPECT_EQ(repeated, 2) << "a fallen caster repeats nothing";
    EXPECT_EQ(ticked, 1) << "a plain delay runs whatever became of the caster: its step decides";
    // A caster gone from the world takes its delays with it.
    player->_after(0.1, [&] { ++ticked; });
    player->free();
    tick(12);
    EXPECT_EQ(ticked, 1);
}

TEST_F(PlayerSkillsTest, SpidersAndAlliesWithinARadius) {
    calling(PC::CLERIC);
    // The base fixture's spawn is called by name so that `player` stays the cleric who asks.
    Player* near = PlayerFixture::spawn(Vector2(100, 0));
    Player* far = PlayerFixture::spawn(Vector2(101, 0));
    Player* fallen = PlayerFixture::spawn(Vector2(10, 0));
    tick();
    fallen->_die(Vector2(0, 1));
    // The radius is inclusive: 100 px is in and 101 is out. The asker counts among its own allies,
    // the fallen do not, and the order is that of spawning, which is why `near` comes before `far`
    // in the next check.
    EXPECT_EQ(player->_allies_within(100.0), (std::vector<Player*>{player, near}));
    EXPECT_EQ(far->_allies_within(1.0), (std::vector<Player*>{near, far}));

    auto creature = [&](Vector2 at) {
        auto* s = new NightmareSpider();
        s->set_breed(NightmareSpider::STALKER);
        s->set_position(at);
        // The destination is its own place, so the creature has nowhere to walk to.
        s->destination = at;
        tree.get_root()->add_child(s);
        return s;
    };
    NightmareSpider* edge = creature(Vector2(0, 50));
    creature(Vector2(0, 51));
    NightmareSpider* corpse = creature(Vector2(0, 10));
    // Asked before any tick, while the hunters still stand where they were put.
    corpse->receive_hazard(1000, Vector2(0, 1), nullptr);
    // The corpse is the closest of the three, so it is left out for being dead and not for its
    // distance.
    EXPECT_EQ(player->_spiders_within(Vector2(), 50.0), (std::vector<NightmareSpider*>{edge}));
}
