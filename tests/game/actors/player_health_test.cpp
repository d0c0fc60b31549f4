/*
 * Hurts, heals, webs, fells and revives Player nodes in a live scene tree and checks the health,
 * flags, signals, tint and timers that result. Most tests spawn a player, set fields or timed
 * effects directly to reach a state, then call receive_hit, devour, heal or revive and advance the
 * tree with tick. A tick is a sixtieth of a second, so the tick counts pin the lengths of grace,
 * flash and regeneration delay. Hosted runs check what changes in co-op: hidden avatars, dropped
 * items and sounds routed through the session.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/math_funcs.h"
#include "engine/scene/sprite2d.h"
#include "game/actors/player_animation.h"
#include "game/actors/player_weapon.h"
#include "game/items/items.h"
#include "game/props/resource_pile.h"
#include "game/services/dimension_manager.h"
#include "game/services/services.h"
#include "game/world/follow_camera.h"
#include "tests/game/actors/player_fixture.h"
#include "tests/support/signal_recorder.h"

namespace {

const Vector2 EAST(1.0f, 0.0f);

// Channels are floats that have been through arithmetic, so they are compared within a small
// tolerance. Alpha is not looked at.
bool same_color(Color a, Color b) {
    return std::abs(a.r - b.r) < 1e-4f && std::abs(a.g - b.g) < 1e-4f && std::abs(a.b - b.b) < 1e-4f;
}

class PlayerHealthTest : public PlayerFixture {
protected:
    // Entries are kept in the order the signals fire, which lets tests compare whole sequences.
    // Call it after the setup steps whose signals should not be counted.
    void watch(SignalRecorder& recorder, Player* p) {
        recorder.watch(p->hurt, "hurt");
        recorder.watch(p->health_changed, "health_changed");
        recorder.watch(p->died, "died");
        recorder.watch(p->revived, "revived");
    }
};

}  // namespace

// Each row gets a fresh player, so the grace left by one row's hit cannot refuse the next. The
// halvings stack and drop the fraction: with forge, stoneskin and iron courage 10 goes to 5, 2 and
// then 1. The courage rows fit one percent per ten full kills with a ceiling of 20: 57 kills give
// 5, 9 give 0 and 400 stop at 20.
TEST_F(PlayerHealthTest, DefencesAndCourageScaleTheDamageThatGetsThrough) {
    struct Row {
        const char* what;
        const char* role;
        int64_t kills;
        bool forge, stoneskin, iron, fury;
        int64_t damage;
        int64_t applied;
    };
    const Row rows[] = {
        {"a plain bite", "ranger", 0, false, false, false, false, 10, 10},
        {"a plain glob", "ranger", 0, false, false, false, false, 7, 7},
        {"stoneskin halves", "ranger", 0, false, true, false, false, 10, 5},
        {"the forge halves", "engineer", 0, true, false, false, false, 10, 5},
        {"stoneskin and iron courage", "berserker", 0, false, true, true, false, 10, 2},
        {"every reduced hit does at least 1", "berserker", 0, false, false, true, false, 1, 1},
        {"forge, stoneskin and iron courage", "ranger", 0, true, true, true, false, 10, 1},
        {"fury, halves away from zero", "ranger", 0, false, false, false, true, 10, 13},
        {"fury under stoneskin", "ranger", 0, false, true, false, true, 10, 6},
        {"57 kills are 5 % courage", "sword_slinger", 57, false, false, false, false, 100, 95},
        {"400 kills reach the most courage", "sword_slinger", 400, false, false, false, false, 100, 80},
        {"9 kills are no courage yet", "sword_slinger", 9, false, false, false, false, 10, 10},
        {"only the sword slinger has courage", "ranger", 400, false, false, false, false, 100, 100},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Player* p = spawn();
        p->role = StringName(r.role);
        p->kills = r.kills;
        // 200 health keeps even the 100 point rows from killing, so the health lost is exactly the
        // damage that got through and no clamp at zero hides a part of it.
        p->max_health = p->health = 200;
        // A positive remaining time switches an effect on and zero switches it off. No tick runs
        // before the hit, so 5 seconds cannot run out.
        PlayerTestAccess::timed(*p).defensive_forge_remaining = r.forge ? 5.0 : 0.0;
        PlayerTestAccess::timed(*p).stoneskin_remaining = r.stoneskin ? 5.0 : 0.0;
        PlayerTestAccess::timed(*p).iron_courage_remaining = r.iron ? 5.0 : 0.0;
        PlayerTestAccess::timed(*p).fury_remaining = r.fury ? 5.0 : 0.0;
        EXPECT_TRUE(p->receive_hit(EAST, nullptr, r.damage));
        EXPECT_EQ(200 - p->health, r.applied);
        EXPECT_FALSE(p->dead);
    }
}

TEST_F(PlayerHealthTest, TheGraceAfterAHitRefusesTheNextBiteForItsTime) {
    Player* p = spawn();
    SignalRecorder recorder;
    watch(recorder, p);
    // With no damage given a hit costs 10. The push has length 2 on purpose: the hurt signal
    // passes it on unchanged, while the knockback speed checked below does not grow with it.
    EXPECT_TRUE(p->receive_hit(Vector2(2.0f, 0.0f), nullptr));
    // Two spiders biting in the same tick: the second is refused.
    EXPECT_FALSE(p->receive_hit(EAST, nullptr));
    // One loss of 10 and one pair of signals show that the refused bite changed nothing and
    // announced nothing. Health is reported before the hurt.
    EXPECT_EQ(p->health, 90);
    EXPECT_EQ(recorder.entries, (std::vector<SignalRecorder::Entry>{
                                    {"health_changed", Array{Variant(int64_t(90)), Variant(int64_t(100))}},
                                    {"hurt", Array{Variant(Vector2(2.0f, 0.0f))}},
                                }));
    // The local avatar is knocked away from the blow by a unit push.
    EXPECT_NEAR(p->velocity.x, Player::HURT_KNOCKBACK, 1e-3);
    // The grace covers 32 ticks and is over after the 33rd, about 0.55 seconds.
    tick(32);
    EXPECT_FALSE(p->receive_hit(EAST, nullptr));
    tick(1);
    EXPECT_TRUE(p->receive_hit(EAST, nullptr));
    EXPECT_EQ(p->health, 80);
}

TEST_F(PlayerHealthTest, TheFallenAndTheDashingAreNotHit) {
    Player* fallen = spawn();
    fallen->dead = true;
    EXPECT_FALSE(fallen->receive_hit(EAST, nullptr));

    Player* rolling = spawn();
    // The roll is started by writing its timer through the property name, so no input has to be
    // simulated. While it is above zero, hits are refused.
    rolling->set("_roll_time", Variant(0.2));
    EXPECT_FALSE(rolling->receive_hit(EAST, nullptr));
    // A lock (a menu opened mid-roll) stops the dodge.
    rolling->set_controls_locked(true);
    EXPECT_TRUE(rolling->receive_hit(EAST, nullptr));
    EXPECT_EQ(rolling->health, 90);
}

TEST_F(PlayerHealthTest, ALethalBiteFellsTheSoloPlayer) {
    Player* p = spawn();
    Player* other = spawn(Vector2(500, 0));
    SignalRecorder recorder;
    watch(recorder, p);
    // Exactly the damage of a plain bite. Fury, set below, raises that bite to 13, so the check
    // for 0 also proves that health does not go negative.
    p->health = 10;
    PlayerTestAccess::timed(*p).stoneskin_remaining = 0.0;
    PlayerTestAccess::timed(*p).fury_remaining = 4.0;
    PlayerTestAccess::timed(*p).speed_potion_remaining = 3.0;
    PlayerTestAccess::timed(*p).bold_remaining = 2.0;
    ASSERT_NE(p->weapon, nullptr);
    p->weapon->set_position(Vector2(0.0f, -12.0f));  // lifted by a hop
    EXPECT_TRUE(p->receive_hit(Vector2(-1.0f, 0.0f), nullptr));
    // Falling puts the weapon back at height zero at once, without waiting for a tick.
    EXPECT_EQ(p->weapon->get_position().y, 0.0f);
    EXPECT_TRUE(p->dead);
    EXPECT_EQ(p->health, 0);
    EXPECT_EQ(p->killed_by, StringName("bite"));
    EXPECT_EQ(recorder.count("died"), 1u);
    EXPECT_FALSE(p->is_in_group("player"));
    EXPECT_EQ(p->timed().fury_remaining, 0.0);
    EXPECT_EQ(p->timed().speed_potion_remaining, 0.0);
    EXPECT_EQ(p->timed().bold_remaining, 0.0);
    // In solo play the fallen stay where they fell, in sight.
    EXPECT_TRUE(p->is_visible());
    // The search starts from the fallen player itself, which is at distance zero but must be
    // passed over for the living one 500 away.
    EXPECT_EQ(Player::nearest_alive(p), other);
    // The figure either plays its painted death or topples to the side the blow pushed it.
    tick(60);
    // Which branch applies depends on whether the loaded frames offer a death animation. A painted
    // death must not be rotated as well, while the topple turns a quarter circle toward the blow,
    // here to the left, hence the negative angle and the x of -10.
    if (p->animation()->is_fallen()) {
        EXPECT_EQ(p->animation()->get_rotation(), 0.0);
    } else {
        EXPECT_NEAR(p->animation()->get_rotation(), -Math::PI / 2.0, 1e-3);
        EXPECT_NEAR(p->animation()->get_position().x, -10.0f, 1e-3f);
        EXPECT_NEAR(p->animation()->get_position().y, -6.0f, 1e-3f);
    }
    // Nothing hits the fallen again.
    EXPECT_FALSE(p->receive_hit(EAST, nullptr));
}

TEST_F(PlayerHealthTest, LastStandHoldsOneHealthButNotAgainstTheEntity) {
    Player* p = spawn(Vector2(100, 0));
    p->health = 5;
    PlayerTestAccess::timed(*p).last_stand_remaining = 3.0;
    // 50 damage against 5 health would kill ten times over, yet Last Stand stops the loss at 1.
    EXPECT_TRUE(p->receive_hit(EAST, nullptr, 50));
    EXPECT_EQ(p->health, 1);
    EXPECT_FALSE(p->dead);

    SignalRecorder recorder;
    watch(recorder, p);
    // Devouring ignores the grace the bite left, the defences and Last Stand.
    PlayerTestAccess::timed(*p).stoneskin_remaining = 5.0;
    // The argument is where the Entity stands, not a direction. From (100, 40) to the player at
    // (100, 0) gives the push (0, -1) that the hurt signal carries.
    p->devour(Vector2(100, 40));
    EXPECT_TRUE(p->dead);
    EXPECT_EQ(p->health, 0);
    EXPECT_EQ(p->killed_by, StringName("entity"));
    EXPECT_EQ(recorder.entries, (std::vector<SignalRecorder::Entry>{
                                    {"health_changed", Array{Variant(int64_t(0)), Variant(int64_t(100))}},
                                    {"hurt", Array{Variant(Vector2(0.0f, -1.0f))}},
                                    {"died", Array{}},
                                }));
    // Once taken, the Entity cannot take the player again.
    p->devour(Vector2());
    EXPECT_EQ(recorder.count("died"), 1u);
}

TEST_F(PlayerHealthTest, AHitFlashesTheFigureAndShakesTheCamera) {
    auto* camera = new FollowCamera();
    tree.get_root()->add_child(camera);
    Player* p = spawn();
    // The hit shakes whichever camera is current for the tree, so the test first makes sure that
    // it is this one.
    ASSERT_EQ(FollowCamera::current(&tree), camera);
    EXPECT_TRUE(p->receive_hit(EAST, nullptr));
    // Read before any tick, while the trauma is still the full amount the hit added.
    EXPECT_NEAR(camera->get_trauma(), 0.38, 1e-6);
    EXPECT_TRUE(same_color(p->animation()->get_modulate(), Color(1.9f, 0.45f, 0.45f)));
    // The tint fades over the ticks: red is still above 1 after 18 and the figure is plain white
    // again after 20.
    tick(18);
    EXPECT_TRUE(p->animation()->get_modulate().r > 1.0f);
    tick(2);
    EXPECT_TRUE(same_color(p->animation()->get_modulate(), Color(1, 1, 1)));
}

TEST_F(PlayerHealthTest, AGuestsAvatarOnTheHostFlashesButIsNotPushed) {
    host_a_run();
    // The second argument is the peer that owns the avatar. Peer 2 is a guest, so on the host the
    // hit gives the tint but neither the push nor the hurt signal.
    Player* guest = spawn(Vector2(), 2);
    SignalRecorder recorder;
    watch(recorder, guest);
    EXPECT_TRUE(guest->receive_hit(EAST, nullptr));
    EXPECT_EQ(guest->velocity, Vector2());
    EXPECT_EQ(recorder.count("hurt"), 0u);
    EXPECT_TRUE(same_color(guest->animation()->get_modulate(), Color(1.9f, 0.45f, 0.45f)));
}

TEST_F(PlayerHealthTest, AWebRootsThenSlowsWithoutHarm) {
    Player* p = spawn();
    // A jump under way and a running speed are set first, to show that the web ends both at once.
    PlayerTestAccess::timed(*p).jump_remaining = 0.3;
    p->velocity = Vector2(120, 0);
    p->apply_web();
    EXPECT_EQ(p->timed().web_remaining, 0.5);
    EXPECT_EQ(p->timed().web_slow_remaining, 0.5);
    EXPECT_EQ(p->timed().jump_remaining, 0.0);
    EXPECT_EQ(p->velocity, Vector2());
    EXPECT_EQ(p->health, 100);
    // No grace: the next bite lands.
    EXPECT_TRUE(p->receive_hit(EAST, nullptr));

    Player* fallen = spawn();
    fallen->dead = true;
    fallen->apply_web();
    // A fallen player takes no web, so the timer stays at zero.
    EXPECT_EQ(fallen->timed().web_remaining, 0.0);
}

TEST_F(PlayerHealthTest, RegenerationByCallingAndRealm) {
    // Each row is hit to 50 health at the start and then left alone; the gain is read 95 ticks after
    // the delay, where no rate lands near a whole number.
    struct Row {
        const char* role;
        DimensionManager::Realm realm;
        const char* boon;
        int delay_ticks;
        int64_t gain;
    };
    // 95 ticks are about 1.58 seconds. A gain of 6 fits 4 health a second (6.33 with the fraction
    // dropped) and 12 fits 8 a second (12.67). The nightmare realm stops the ranger, leaves the
    // cleric alone and doubles the sword slinger's delay to 360 ticks.
    const Row rows[] = {
        {"ranger", DimensionManager::FOREST, "", 180, 6},
        {"ranger", DimensionManager::NIGHTMARE, "", 180, 0},
        {"cleric", DimensionManager::FOREST, "", 180, 12},
        {"cleric", DimensionManager::NIGHTMARE, "", 180, 12},
        {"ranger", DimensionManager::FOREST, "second_wind", 180, 9},
        {"sword_slinger", DimensionManager::FOREST, "", 180, 6},
        {"sword_slinger", DimensionManager::NIGHTMARE, "", 360, 6},
    };
    DimensionManager* realms = Services::dimension_manager(&tree);
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.role << " realm " << r.realm << " " << r.boon);
        realms->set_realm(r.realm);
        Player* p = spawn();
        p->role = StringName(r.role);
        // An empty boon text starts with its terminator, so the test on the first character skips
        // rows without a boon.
        if (*r.boon) p->take_boons(std::vector<StringName>{StringName(r.boon)});
        p->health = 60;
        ASSERT_TRUE(p->receive_hit(EAST, nullptr));
        ASSERT_EQ(p->health, 50);
        // Stopping 10 ticks short of the delay shows that nothing mends early. The next step
        // crosses the remaining 10 and then measures 95.
        tick(r.delay_ticks - 10);
        EXPECT_EQ(p->health, 50);
        tick(10 + 95);
        EXPECT_EQ(p->health - 50, r.gain);
        // queue_free only marks the node, and the tick lets the tree remove it before the next row
        // changes the realm and spawns its own player.
        p->queue_free();
        tick();
    }
}

TEST_F(PlayerHealthTest, NoRegenerationUnderHasteOrAtFullHealth) {
    Player* hasted = spawn();
    hasted->health = 50;
    // A haste that costs nothing, so only the missing regeneration shows.
    PlayerTestAccess::timed(*hasted).free_haste = true;
    // Far longer than the 120 ticks that follow, so the haste cannot end and let regeneration
    // start.
    PlayerTestAccess::timed(*hasted).speed_potion_remaining = 100.0;
    tick(120);
    EXPECT_EQ(hasted->health, 50);

    Player* full = spawn();
    SignalRecorder recorder;
    watch(recorder, full);
    tick(120);
    EXPECT_EQ(full->health, 100);
    EXPECT_EQ(recorder.count("health_changed"), 0u);
}

TEST_F(PlayerHealthTest, HealingMendsOnlyWhatIsMissingAndNeverTheFallen) {
    Player* p = spawn();
    SignalRecorder recorder;
    watch(recorder, p);
    // At full health nothing is mended, so no signal is sent. At 95 the same heal adds only 5 and
    // reports once.
    p->heal(10);
    EXPECT_EQ(recorder.count("health_changed"), 0u);
    p->health = 95;
    p->heal(10);
    EXPECT_EQ(p->health, 100);
    EXPECT_EQ(recorder.count("health_changed"), 1u);
    p->health = 0;
    p->dead = true;
    p->heal(50);
    EXPECT_EQ(p->health, 0);
}

TEST_F(PlayerHealthTest, RevivalGivesHalfHealthRoundedUpAndAGrace) {
    Player* p = spawn();
    // An odd maximum makes the rounding visible: half of 115 is 57.5, and the player rises with
    // 58.
    p->max_health = 115;
    p->health = 1;
    EXPECT_TRUE(p->receive_hit(EAST, nullptr));
    ASSERT_TRUE(p->dead);
    // Time for the fall to move or turn the figure, so that the checks after the revival prove it
    // was put upright again.
    tick(30);
    SignalRecorder recorder;
    watch(recorder, p);
    p->revive(Vector2(300, 40));
    EXPECT_FALSE(p->dead);
    EXPECT_EQ(p->killed_by, StringName());
    EXPECT_EQ(p->health, 58);
    EXPECT_EQ(p->get_global_position(), Vector2(300, 40));
    EXPECT_TRUE(p->is_in_group("player"));
    EXPECT_TRUE(p->is_visible());
    EXPECT_EQ(p->animation()->get_rotation(), 0.0);
    EXPECT_FALSE(p->animation()->is_fallen());
    EXPECT_TRUE(same_color(p->animation()->get_modulate(), Color(2.0f, 1.7f, 1.1f)));
    EXPECT_EQ(recorder.entries, (std::vector<SignalRecorder::Entry>{
                                    {"health_changed", Array{Variant(int64_t(58)), Variant(int64_t(115))}},
                                    {"revived", Array{}},
                                }));
    tick(60);
    EXPECT_TRUE(same_color(p->animation()->get_modulate(), Color(1, 1, 1)));
    // Two seconds of grace after rising, counted from the revival.
    tick(59);
    EXPECT_FALSE(p->receive_hit(EAST, nullptr));
    // 60 and 59 ticks have passed since the revival and the hit was still refused. This one makes
    // 120, where the grace ends.
    tick(1);
    EXPECT_TRUE(p->receive_hit(EAST, nullptr));

    // The living are not revived again.
    recorder.clear();
    // Reviving a living player must leave it where it stands, so the position stays at the earlier
    // revival point.
    p->revive(Vector2());
    EXPECT_EQ(p->get_global_position(), Vector2(300, 40));
    EXPECT_EQ(recorder.count("revived"), 0u);
}

TEST_F(PlayerHealthTest, ACoopFallHidesTheAvatar) {
    host_a_run();
    Player* p = spawn(Vector2(), Session::HOST_PEER);
    SignalRecorder recorder;
    watch(recorder, p);
    p->health = 3;
    EXPECT_TRUE(p->receive_hit(EAST, nullptr));
    EXPECT_TRUE(p->dead);
    EXPECT_FALSE(p->is_visible());
    EXPECT_FALSE(p->is_in_group("player"));
    EXPECT_EQ(recorder.count("died"), 1u);
    // Risen, it is shown again.
    p->revive(Vector2(10, 10));
    EXPECT_TRUE(p->is_visible());
}

TEST_F(PlayerHealthTest, AParkedGuestIsOutOfReachWithoutFalling) {
    host_a_run();
    Player* host = spawn(Vector2(400, 0), Session::HOST_PEER);
    Player* guest = spawn(Vector2(10, 0), 2);
    guest->net_input.network_move = Vector2(1, 0);
    guest->net_input.network_swing = true;
    guest->net_input.network_sprint = true;
    PlayerTestAccess::timed(*guest).jump_remaining = 0.3;
    SignalRecorder recorder;
    watch(recorder, guest);
    auto* origin = new Node2D();
    tree.get_root()->add_child(origin);
    // The guest is 10 away and the host 400, so the later switch to the host can only come from
    // the parking.
    ASSERT_EQ(Player::nearest_alive(origin), guest);

    guest->park();
    // Parking uses the dead flag to take the avatar out of play, but health stays at 100 and no
    // signal is sent, so listeners do not see a death.
    EXPECT_TRUE(guest->dead);
    EXPECT_FALSE(guest->is_visible());
    EXPECT_EQ(guest->timed().jump_remaining, 0.0);
    // Network input is kept between ticks, so it is cleared here; otherwise the last move, swing
    // and sprint would still be set on the parked avatar.
    EXPECT_EQ(guest->net_input.network_move, Vector2());
    EXPECT_FALSE(guest->net_input.network_swing);
    EXPECT_FALSE(guest->net_input.network_sprint);
    EXPECT_TRUE(recorder.entries.empty());
    EXPECT_EQ(guest->health, 100);
    EXPECT_EQ(Player::nearest_alive(origin), host);
    EXPECT_FALSE(guest->receive_hit(EAST, nullptr));
}

TEST_F(PlayerHealthTest, TheNearestLivingPlayerByGroupOrderOnEqualDistance) {
    auto* origin = new Node2D();
    tree.get_root()->add_child(origin);
    EXPECT_EQ(Player::nearest_alive(origin), nullptr);
    EXPECT_EQ(Player::nearest_alive(nullptr), nullptr);
    Player* left = spawn(Vector2(-50, 0));
    Player* right = spawn(Vector2(50, 0));
    Player* near = spawn(Vector2(0, 30));
    // The player 30 away beats the two at 50. Between those two the one spawned first wins, which
    // the next step shows.
    EXPECT_EQ(Player::nearest_alive(origin), near);
    // No tick follows, so the node has not been removed yet. The search must skip players that are
    // queued for deletion.
    near->queue_free();
    EXPECT_EQ(Player::nearest_alive(origin), left);
    // Only the flag is set, without a real fall, so the search has to check it for itself and not
    // rely on the group alone.
    left->dead = true;
    EXPECT_EQ(Player::nearest_alive(origin), right);
}

TEST_F(PlayerHealthTest, AGuestHearsItsOwnAvatarDevouredAndTheHostHearsNothing) {
    RecordingSession* recording = record_session();
    host_a_run();
    Player* guest = spawn(Vector2(), 2);
    Player* host = spawn(Vector2(300, 0), Session::HOST_PEER);
    guest->devour(Vector2(-50, 0));
    ASSERT_EQ(recording->ui_sounds.size(), 1u);
    EXPECT_EQ(recording->ui_sounds[0].cue, StringName("entity_death"));
    EXPECT_EQ(recording->ui_sounds[0].volume_db, 0.0);
    EXPECT_EQ(recording->ui_sounds[0].pitch, 1.0);
    EXPECT_EQ(recording->ui_sounds[0].pitch_jitter, 0.0);
    // The acting peer is changed only while the cue is sent, and is back at 0 afterwards.
    EXPECT_EQ(recording->acting_peer, 0);
    // Inside another guest's command the routing outlives the cue.
    recording->acting_peer = 3;
    host->devour(Vector2());
    EXPECT_EQ(recording->acting_peer, 3);
    EXPECT_EQ(recording->ui_sounds.size(), 2u);
    recording->acting_peer = 0;
    EXPECT_TRUE(host->dead);
}

TEST_F(PlayerHealthTest, ABiteSoundsFleshAndAWebAndAHealFloatTheirTexts) {
    RecordingSession* recording = record_session();
    Player* p = spawn(Vector2(40, 100));
    // Leaves room to heal: the bite takes it to 40, so the heal of 7 is not cut short and the text
    // reads +7. The bite itself floats no text.
    p->health = 50;
    EXPECT_TRUE(p->receive_hit(EAST, nullptr));
    ASSERT_EQ(recording->mirrored.size(), 1u);
    EXPECT_EQ(recording->mirrored[0].kind, StringName("sfx"));
    EXPECT_EQ(recording->mirrored[0].args, (Array{Variant(StringName("flesh")), Variant(Vector2(40, 100)),
                                                  Variant(-1.0), Variant(0.7), Variant(0.05)}));
    p->apply_web();
    p->heal(7);
    EXPECT_EQ(float_texts(tree.get_root()), (std::vector<String>{"Webbed", "+7"}));
}

TEST_F(PlayerHealthTest, AFallenCoopPlayerLeavesItsCandlesAndMushroomsOnTheGround) {
    struct Row {
        int candles, mushrooms;
    };
    const Row rows[] = {{3, 0}, {2, 4}, {0, 0}};
    host_a_run();
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.candles << " candles, " << r.mushrooms << " mushrooms");
        // Each row has its own parent node, so piles left by earlier rows are not counted.
        auto* ground = new Node2D();
        tree.get_root()->add_child(ground);
        // Built by hand instead of through spawn, so that the player sits under this ground node.
        // Piles are dropped beside the player, as children of the same parent.
        auto* p = dynamic_cast<Player*>(SceneRegistry::instantiate(Player::SCENE));
        p->network_id = Session::HOST_PEER;
        p->set_position(Vector2(300, 200));
        ground->add_child(p);
        p->inventory->add(Items::CANDLE, r.candles);
        p->inventory->add(Items::MUSHROOM, r.mushrooms);
        p->inventory->add(Items::WOOD, 5);
        p->health = 1;
        ASSERT_TRUE(p->receive_hit(EAST, nullptr));
        std::vector<ResourcePile*> piles;
        for (Node* child : ground->get_children())
            if (auto* pile = dynamic_cast<ResourcePile*>(child)) piles.push_back(pile);
        // One pile per kind carried, whatever the amount: 3 and 0 give one pile, 2 and 4 give two,
        // and carrying neither gives none.
        ASSERT_EQ(piles.size(), static_cast<size_t>((r.candles > 0) + (r.mushrooms > 0)));
        size_t next = 0;
        // Candles are dropped before mushrooms, so the index moves on only for a kind that is
        // present.
        if (r.candles > 0) {
            ResourcePile* pile = piles[next++];
            EXPECT_EQ(pile->resource, Items::CANDLE);
            EXPECT_EQ(pile->amount, r.candles);
            EXPECT_TRUE(pile->glints);
            // Candles land 64 to the right and 26 below the player at (300, 200). Mushrooms land
            // the same distance to the left, so the piles do not overlap.
            EXPECT_EQ(pile->get_global_position(), Vector2(364, 226));
        }
        if (r.mushrooms > 0) {
            ResourcePile* pile = piles[next++];
            EXPECT_EQ(pile->resource, Items::MUSHROOM);
            EXPECT_EQ(pile->amount, r.mushrooms);
            EXPECT_EQ(pile->get_global_position(), Vector2(236, 226));
        }
        EXPECT_EQ(p->inventory->count(Items::CANDLE), 0);
        EXPECT_EQ(p->inventory->count(Items::MUSHROOM), 0);
        EXPECT_EQ(p->inventory->count(Items::WOOD), 5);
    }
}

TEST_F(PlayerHealthTest, ASoloFallKeepsThePackAndLetsGoOfTheFocus) {
    Player* p = spawn(Vector2(100, 100));
    p->inventory->add(Items::CANDLE, 2);
    ResourcePile* pile = ResourcePile::of(Items::BONE, 2);
    tree.get_root()->add_child(pile);
    pile->set_global_position(Vector2(120, 100));
    // Focus is chosen during a tick, so one must pass before the pile 20 away is picked.
    tick();
    ASSERT_EQ(p->focus.get(), pile);
    std::vector<Node*> focused;
    // Connected after the focus was gained, so only its loss is recorded: a single entry holding
    // null.
    p->focus_changed.connect([&](Node* node) { focused.push_back(node); });
    p->health = 1;
    ASSERT_TRUE(p->receive_hit(EAST, nullptr));
    EXPECT_EQ(p->focus.get(), nullptr);
    EXPECT_EQ(focused, std::vector<Node*>{nullptr});
    // The focused pile must lose its highlight as well, or it would stay tinted with nobody near
    // to use it.
    EXPECT_TRUE(same_color(pile->get_modulate(), Color(1, 1, 1)));
    EXPECT_EQ(p->inventory->count(Items::CANDLE), 2);
}
