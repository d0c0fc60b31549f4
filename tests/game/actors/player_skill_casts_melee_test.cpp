/*
 * Casts the melee callings' skills on a live scene tree and compares the outcome with hand-worked
 * numbers for damage, reach, timing and cooldowns. A typical test makes a caster and some
 * motionless creatures, casts once, then steps the tree to one tick before an effect is due and
 * one tick further, so both its absence and its arrival are checked. What a skill shows to other
 * peers is read from the session's record, which keeps growing until a test clears it. Guest tests
 * replace that session after the caster exists, and then check which effects stay with the host.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/io/resource_loader.h"
#include "engine/physics/collision_shape2d.h"
#include "engine/physics/rectangle_shape2d.h"
#include "engine/physics/static_body2d.h"
#include "engine/scene/scene_tree.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/actors/player_animation.h"
#include "game/actors/player_weapon.h"
#include "game/fx/pulse_ring.h"
#include "game/fx/steel_whirl_fx.h"
#include "game/fx/verdict_fx.h"
#include "game/items/items.h"
#include "game/items/player_class.h"
#include "tests/game/actors/player_test_access.h"
#include "tests/game/actors/skill_casts_fixture.h"
#include "tests/game/fx/fx_fixture.h"

namespace {

constexpr double STEP = SceneTree::PHYSICS_STEP;
using PC = PlayerClass;

// The tick on which a timer of these seconds, started between ticks, fires.
int ticks(double seconds) {
    // Counts by repeated subtraction rather than by dividing, so rounding builds up as it does in
    // a timer that loses one step a tick. A part step counts as a whole tick: at 60 ticks a second
    // 0.42 s is 25.2 steps and gives 26, and 0.12 s gives 8. Zero seconds gives 0.
    int n = 0;
    for (double left = seconds; left > 0.0; left -= STEP) ++n;
    return n;
}

// Shared ground for the three callings' suites. The record behind verdicts() belongs to whichever
// session is current, so the count starts afresh after a clear() or after guest_of().
class MeleeSkillsTest : public SkillCastsTest {
protected:
    // A sturdy creature that neither walks nor bites, so only the skills change it.
    NightmareSpider* still(Vector2 at, int health = 1000) {
        NightmareSpider* s = tough(at, health);
        // Must follow the spawn, since it switches off the tick of a creature that already exists.
        // With it off, the positions given in the tests hold exactly, which matters where one
        // pixel decides a hit.
        s->set_physics_process(false);
        return s;
    }
    // Where the swords of light fell, in order.
    std::vector<Vector2> verdicts() const {
        // Reads the session's record, not the creatures, so it also includes swords that have been
        // announced but have not landed yet.
        std::vector<Vector2> at;
        for (const auto& m : session->mirrored)
            if (m.kind == StringName("verdict")) at.push_back(m.args[0].to_vector2());
        return at;
    }
    // The slot's cooldown as the player keeps it.
    static double& cooldown(Player& p, int slot) { return PlayerTestAccess::cooldowns(p)[slot]; }
    // This peer becomes a co-op guest, and the player given its own.
    void guest_of(Player& p) {
        // The old session is freed at once, not queued, so the name is free when the new node
        // takes it and a lookup of "Session" finds the guest's one. The session pointer is then
        // moved over, as it would otherwise point at a deleted node. Call this after the caster is
        // made, because the player takes its network id from the new client.
        tree.get_root()->get_node("Session")->free();
        auto* client = new CommandingClient();
        client->set_name("Session");
        client->active = true;
        client->playing = true;
        tree.get_root()->add_child(client);
        tree.get_root()->move_child(client, 0);
        session = client;
        p.network_id = client->local_peer();
    }
};

// Empty on purpose: the three names group the tests by calling while sharing one set of helpers.
class BerserkerSkillsTest : public MeleeSkillsTest {};
class WildKnightSkillsTest : public MeleeSkillsTest {};
class SwordSlingerSkillsTest : public MeleeSkillsTest {};

}  // namespace

TEST_F(BerserkerSkillsTest, EverySkillMakesItsRingsTextsAndSoundsWithNoCreatureNear) {
    struct Row {
        StringName role;
        int slot;
        double wait;  // seconds for the delayed steps to come
        std::vector<String> cues;
        std::vector<String> texts;
        // Packed as 0xRRGGBB, one entry for each ring and in the order they were made, so a
        // repeated colour stands for repeated rings.
        std::vector<uint32_t> rings;
    };
    const Row rows[] = {
        {PC::BERSERKER, PC::Q, 0.0, {"spider_hiss"}, {"WAR CRY"}, {0xff3b2f}},
        {PC::BERSERKER, PC::E, 0.8, {"whoosh_heavy"}, {}, {0xff4a3a, 0xff4a3a, 0xff4a3a}},
        {PC::BERSERKER,
         PC::RIGHT_CLICK,
         0.5,
         {"whoosh_heavy", "rock_break"},
         {},
         {0xff6a2a, 0xff6a2a, 0xff6a2a, 0xff6a2a, 0xff6a2a}},
        {PC::BERSERKER, PC::R, 0.0, {"flesh"}, {"BLOOD RUSH"}, {}},
        {PC::BERSERKER, PC::T, 0.0, {"rock_break"}, {"LAST STAND"}, {0xff1e2e}},
        {PC::WILD_KNIGHT, PC::E, 0.0, {"heal"}, {}, {0xffe7a0, 0xfff1c1}},
        {PC::WILD_KNIGHT, PC::RIGHT_CLICK, 0.5, {"whoosh_heavy", "rock_break"}, {}, {0xffd36b}},
        {PC::WILD_KNIGHT, PC::R, 0.0, {"whoosh_heavy"}, {}, {0xffe7a0}},
        {PC::WILD_KNIGHT, PC::T, 0.0, {"bell"}, {"HEAVENLY JUDGMENT"}, {0xfff1c1}},
        {PC::SWORD_SLINGER, PC::Q, 0.0, {"equip"}, {"BOLD STRIKE"}, {0xffd76a}},
        {PC::SWORD_SLINGER, PC::E, 1.0, {"whoosh_heavy"}, {}, {}},
        {PC::SWORD_SLINGER, PC::RIGHT_CLICK, 0.8, {"heal", "whoosh_heavy", "rock_break"}, {}, {}},
        {PC::SWORD_SLINGER, PC::R, 0.0, {"deflect"}, {"IRON COURAGE"}, {0xc6d2e6}},
        {PC::SWORD_SLINGER, PC::T, 1.1, {"heal", "rock_break"}, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.role.str() + " slot " + std::to_string(row.slot));
        Player* p = caster(row.role, 15, Vector2(400, 400));
        session->mirrored.clear();
        p->cast(row.slot, Vector2(600, 400));
        // The extra tick gives a row with no wait one tick as well, and lets a step due right at
        // the end of the wait run before the record is read.
        tick(ticks(row.wait) + 1);
        EXPECT_EQ(cues(), row.cues);
        EXPECT_EQ(texts(), row.texts);
        std::vector<uint32_t> made;
        for (const auto& m : session->mirrored) {
            if (m.kind != StringName("pulse")) continue;
            const Color c = m.args[2].to_color();
            // Rounds instead of truncating: a channel such as 0x3b, stored as a fraction of 255,
            // can come back a hair under 59 and would otherwise lose one.
            made.push_back((static_cast<uint32_t>(std::lround(c.r * 255)) << 16) |
                           (static_cast<uint32_t>(std::lround(c.g * 255)) << 8) |
                           static_cast<uint32_t>(std::lround(c.b * 255)));
        }
        EXPECT_EQ(made, row.rings);
        EXPECT_GT(p->skill_cooldown(row.slot), 0.0) << "the cooldown is spent all the same";
        // Frees the caster at once and runs a tick without it, so the next row does not start with
        // two players in the same place.
        p->free();
        tick();
    }
}

TEST_F(BerserkerSkillsTest, CrimsonJudgmentEruptsAtAThirdOfHerHealthAndRests) {
    struct Row {
        const char* why;
        StringName role;
        int64_t before;
        int64_t bite;
        bool erupts;
    };
    // The first two rows sit on either side of a third of 100: 40 - 7 = 33 is under 33.3 and
    // erupts, 40 - 6 = 34 is over it and does not.
    const Row rows[] = {
        {"bitten to 33 of 100", PC::BERSERKER, 40, 7, true},
        {"bitten to 34 of 100", PC::BERSERKER, 40, 6, false},
        {"a lethal bite", PC::BERSERKER, 5, 10, false},
        {"another calling at 33", PC::RANGER, 40, 7, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        Player* p = caster(row.role);
        NightmareSpider* near = still(Vector2(100, 0));
        p->health = row.before;
        session->mirrored.clear();
        ASSERT_TRUE(p->receive_hit(Vector2(1, 0), near, row.bite));
        EXPECT_EQ(near->health, row.erupts ? 1000 - 40 : 1000);
        EXPECT_EQ(p->crimson_recharge, row.erupts ? 45.0 : 0.0);
        if (row.erupts) {
            // The bite is taken first and the heal added to what it left: 40 - 7 = 33, then 30
            // more makes 63.
            EXPECT_EQ(p->health, 33 + 30);
            const std::vector<String> said = texts();
            EXPECT_NE(std::find(said.begin(), said.end(), "CRIMSON JUDGMENT"), said.end());
            EXPECT_EQ(said.back(), "+30") << "healed after the blow";
        }
        // The creature goes as well as the caster, or a later eruption would strike a leftover one
        // too.
        p->free();
        near->free();
        tick();
    }

    // Her health stays low, but the next eruption waits its 45 s.
    Player* p = caster(PC::BERSERKER);
    NightmareSpider* near = still(Vector2(100, 0));
    p->health = 20;
    // With a maximum of 1000 the third lies at about 333, so health regained during the long wait
    // does not lift her out of the range in which a hit can erupt.
    p->max_health = 1000;
    p->receive_hit(Vector2(1, 0), near, 1);
    EXPECT_EQ(near->health, 960);
    tick(ticks(1.0));
    p->receive_hit(Vector2(1, 0), near, 1);
    EXPECT_EQ(near->health, 960);
    // Together with the second already waited this makes up the 45 s. The middle hit at 1 s left
    // the creature at 960, so the step to 920 also shows that it did not restart the wait.
    tick(ticks(44.0));
    p->receive_hit(Vector2(1, 0), near, 1);
    EXPECT_EQ(near->health, 920);
}

TEST_F(BerserkerSkillsTest, BloodRushCostsAShareOfHealthButNeverFellsNorErupts) {
    struct Row {
        int64_t before;
        int64_t after;
    };
    // The price is 15 in 100, in whole points: 34 x 0.15 = 5.1 takes 5 and leaves 29. At 1 health
    // nothing is taken. 29 is also under a third of 100, so that row would show an eruption if
    // paying the price could cause one.
    for (const Row row : {Row{1, 1}, Row{100, 85}, Row{34, 29}}) {
        SCOPED_TRACE(row.before);
        Player* p = caster(PC::BERSERKER, 10);
        p->health = row.before;
        int64_t told = -1;
        // The callback holds a reference to a local of this loop pass. The player is freed before
        // the pass ends, so the signal cannot fire into a dead variable.
        p->health_changed.connect([&told](int64_t h, int64_t) { told = h; });
        p->cast(PC::R, Vector2(100, 0));
        EXPECT_EQ(p->health, row.after);
        EXPECT_EQ(told, row.after);
        EXPECT_FALSE(p->dead);
        EXPECT_EQ(p->crimson_recharge, 0.0) << "only hits wake Crimson Judgment";
        // Durations grow by 1.5% for each level past the first: at level 10 that is 1 + 9 x 0.015
        // = 1.135, so 6 s becomes 6.81 s. No tick has run since the cast, so the full time is
        // still there.
        EXPECT_NEAR(p->timed().empowered_remaining, 6.0 * 1.135, 1e-9);
        EXPECT_NEAR(p->timed().boost_remaining, 6.0 * 1.135, 1e-9);
        // Never bitten, she mends on at once: the price did not restart the wait.
        if (row.after < p->max_health) {
            tick(ticks(1.0));
            EXPECT_GT(p->health, row.after);
        }
        p->free();
        tick();
    }
}

TEST_F(BerserkerSkillsTest, AGuestsOwnBloodRushSpeedsItAndLeavesTheRestToTheHost) {
    Player* p = caster(PC::BERSERKER, 10);
    const int64_t before = p->health;
    // Health is noted before the switch. After it the cast is a guest's: the speed is set locally,
    // while the health price and the empowering stay untouched on this peer.
    guest_of(*p);
    p->cast(PC::R, Vector2(100, 0));
    EXPECT_NEAR(p->timed().boost_remaining, 6.0 * 1.135, 1e-9) << "the guest predicts its own overdrive";
    EXPECT_EQ(p->health, before);
    EXPECT_EQ(p->timed().empowered_remaining, 0.0);
    EXPECT_TRUE(cues().empty());
}

TEST_F(BerserkerSkillsTest, EarthShatterOpensLateAlongAFissureThatDoesNotGrow) {
    Player* p = caster(PC::BERSERKER, 20);
    // From (0, 0) toward +x: 240 px long, 46 px either side and round its end, at every level.
    NightmareSpider* side = still(Vector2(120, 46));
    // The creatures come in pairs one pixel apart around the edge. The end is round, so the tip
    // reaches 240 + 46 = 286 and 287 is out; the start reaches 46 px back, which leaves -47 out.
    NightmareSpider* beside = still(Vector2(120, 47));
    NightmareSpider* tip = still(Vector2(286, 0));
    NightmareSpider* past = still(Vector2(287, 0));
    NightmareSpider* behind = still(Vector2(-47, 0));
    p->cast(PC::RIGHT_CLICK, Vector2(500, 0));
    // 0.42 s fires on the 26th tick. After 25 nothing may have happened yet, and the single tick
    // below brings the blow.
    tick(ticks(0.42) - 1);
    EXPECT_EQ(side->health, 1000);
    tick();
    // Damage is asked of the player because it grows with level, while the reach checked here at
    // level 20 stays at its base size.
    const int64_t blow = p->skill_damage(Player::EARTH_SHATTER_DAMAGE);
    EXPECT_EQ(side->health, 1000 - blow);
    EXPECT_EQ(tip->health, 1000 - blow);
    EXPECT_EQ(beside->health, 1000);
    EXPECT_EQ(past->health, 1000);
    EXPECT_EQ(behind->health, 1000);
    EXPECT_NEAR(side->get_stagger(), 0.9, 1e-9);
}

TEST_F(BerserkerSkillsTest, WhirlingAxeSweepsThreeTimesAroundWhereSheStands) {
    Player* p = caster(PC::BERSERKER);
    NightmareSpider* near = still(Vector2(0, 100));
    p->cast(PC::E, Vector2());
    tick(ticks(0.12) - 1);
    EXPECT_EQ(near->health, 1000);
    tick();
    EXPECT_EQ(near->health, 1000 - 16);
    // She steps away before the last sweep, 0.68 s after the cast: it finds nothing round her new place.
    tick(ticks(0.55) - ticks(0.12));
    EXPECT_EQ(near->health, 1000 - 32);
    // By now two sweeps of 16 have landed. The move comes before the third, which is centred on
    // where she stands at that moment and not on where she cast.
    p->teleport(Vector2(0, -500));
    tick(ticks(0.5));
    EXPECT_EQ(near->health, 1000 - 32);
    // Three rings prove that the last sweep did run and merely found nothing in reach; unchanged
    // health alone could also mean that it was cancelled.
    EXPECT_EQ(ring_radii(0xff4a3a).size(), 3u);
}

TEST_F(WildKnightSkillsTest, TheDirewolfShiftShowsTheWolfLocallyAndSendsNothing) {
    Player* p = caster(PC::WILD_KNIGHT);
    p->boons = {StringName("moonlit_stride")};
    // Taken before the shift, so that the way back can be compared with the knight's own measures
    // and not with fixed numbers.
    const double knight_height = p->animation()->get_artwork_height();
    const double knight_stride = p->animation()->get_stride_distance();
    session->mirrored.clear();
    p->cast(PC::Q, Vector2());
    ASSERT_TRUE(p->is_wolf_form());
    EXPECT_EQ(p->animation()->get_frames(),
              ResourceLoader::load<SpriteFrames>(PlayerAnimation::frames_path_for(PC::WILD_WOLF)));
    EXPECT_EQ(p->animation()->get_artwork_height(), 74.0);
    EXPECT_EQ(p->animation()->get_stride_distance(), 150.0);
    EXPECT_EQ(p->weapon->get_equipped(), Items::FANGS);
    EXPECT_EQ(p->timed().speed_potion_remaining, 5.0);
    EXPECT_TRUE(p->timed().free_haste);
    EXPECT_EQ(live<PulseRing>(), 1) << "the ring is made on this peer";
    EXPECT_TRUE(session->mirrored.empty()) << "every peer where the shape changes shows it itself";

    // A skill cast as the wolf shifts back first and restarts the shift's wait.
    tick(ticks(3.0) + 1);
    p->cast(PC::E, Vector2());
    EXPECT_FALSE(p->is_wolf_form());
    EXPECT_EQ(p->animation()->get_artwork_height(), knight_height);
    EXPECT_EQ(p->animation()->get_stride_distance(), knight_stride);
    EXPECT_NE(p->weapon->get_equipped(), Items::FANGS);
    // More than 3 s have passed since the shift was cast, so a value of exactly 3 can only come
    // from a wait begun again by the shift back.
    EXPECT_DOUBLE_EQ(p->skill_cooldown(PC::Q), 3.0);
    EXPECT_GT(p->skill_cooldown(PC::E), 0.0);
    EXPECT_EQ(cues(), (std::vector<String>{"heal"})) << "the light shone, the shift's own sound stayed here";
}

TEST_F(WildKnightSkillsTest, DivineChargeStopsAtAWallButStrikesAlongItsWholePlannedPath) {
    Player* p = caster(PC::WILD_KNIGHT, 10);
    auto* wall = new StaticBody2D();
    wall->set_position(Vector2(60, 0));
    // Puts the body on the layer the player collides with. It stands in the way of the knight's
    // movement, but the strike is worked out from the planned line and ignores it.
    wall->set_collision_layer(Player::WORLD_LAYER);
    auto* shape = new CollisionShape2D();
    shape->set_shape(std::make_shared<RectangleShape2D>(Vector2(20, 400)));
    wall->add_child(shape);
    entities->add_child(wall);
    // 720 x 0.32 = 230.4 px planned; the width reaches 70 x 1.135 = 79.45 px.
    NightmareSpider* far_end = still(Vector2(230, 79));
    // Beyond the planned end but inside its rounding: 300 - 230.4 = 69.6 px, less than the 79.45
    // px reach. The creature at a height of 80 misses by about half a pixel.
    NightmareSpider* round_end = still(Vector2(300, 0));
    NightmareSpider* out = still(Vector2(120, 80));
    NightmareSpider* on_line = still(Vector2(150, 0));
    p->cast(PC::R, Vector2(1000, 0));
    const int64_t blow = p->skill_damage(Player::DIVINE_CHARGE_DAMAGE);
    // Checked before any tick runs, so the blow falls at the cast and not as the knight passes.
    // That is why creatures behind the wall are hit although he never gets to them.
    EXPECT_EQ(far_end->health, 1000 - blow);
    EXPECT_EQ(round_end->health, 1000 - blow);
    EXPECT_EQ(on_line->health, 1000 - blow);
    EXPECT_EQ(out->health, 1000);
    tick(ticks(0.5));
    EXPECT_LT(p->get_global_position().x, 55.0f) << "the wall stopped the knight";
}

TEST_F(WildKnightSkillsTest, HeavenlyJudgmentStrikesTheEightNearestAsTheirSwordsLand) {
    Player* p = caster(PC::WILD_KNIGHT, 15);
    p->health = 20;
    std::vector<NightmareSpider*> near;
    // Made from the farthest to the nearest, 480 px down to 40 px, so that picking the first eight
    // made would fail. The eight nearest are indexes 4 to 11, from 320 px inward.
    for (int k = 1; k <= 12; ++k) near.push_back(still(Vector2(0, 40.0f * static_cast<float>(13 - k))));
    p->cast(PC::T, Vector2());
    EXPECT_EQ(p->health, 20 + 57) << "heal (40) at level 15";
    // Fixed at the cast: a blessing that ends before the swords land changes nothing.
    const int64_t blow = p->skill_damage(Player::HEAVENLY_DAMAGE);
    // The expected blow is read before this timer is changed, and the swords must still deal that
    // amount when they land.
    PlayerTestAccess::timed(*p).empowered_remaining = 1.0;
    EXPECT_EQ(verdicts().size(), 8u);
    tick(ticks(VerdictFx::LAND_SECONDS) - 1);
    for (NightmareSpider* s : near) EXPECT_EQ(s->health, 1000);
    tick();
    for (size_t i = 0; i < near.size(); ++i) EXPECT_EQ(near[i]->health, i < 4 ? 1000 : 1000 - blow) << i;

    // With no creature near it still heals.
    Player* alone = caster(PC::WILD_KNIGHT, 15, Vector2(3000, 3000));
    alone->health = 20;
    // The first cast's eight swords are still in the record and would hide whether this one made
    // any.
    session->mirrored.clear();
    alone->cast(PC::T, Vector2(3000, 3000));
    EXPECT_EQ(alone->health, 77);
    EXPECT_TRUE(verdicts().empty());
}

TEST_F(SwordSlingerSkillsTest, SteelWhirlCutsOnTheTicksOfItsWait) {
    struct Row {
        int64_t level;
        int creatures;
        int cuts;
        int64_t cut;
    };
    // A cut falls every 26 ticks from the first. In 180 ticks that makes seven, as the next would
    // be on tick 183; 3.855 s lasts 232 ticks and makes nine, the last on tick 209. A lone
    // creature takes 1.35 times the cut, 11 x 1.35 = 14.85 or 15, which two creatures do not. At
    // level 20 rounding happens twice: 20.5 x 1.57 gives 32, then 32 x 1.35 gives 43.
    const Row rows[] = {
        {1, 1, 7, 15},  // whole (11 x 1.35), on ticks 1, 27, ... 157 of 180
        {1, 2, 7, 11},
        {20, 1, 9, 43},  // 3.855 s; whole (whole ((11 + 19 x 0.5) x 1.57) x 1.35)
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.level) + " with " + std::to_string(row.creatures));
        Player* p = caster(PC::SWORD_SLINGER, row.level);
        p->max_health = p->health = 100000;
        std::vector<NightmareSpider*> caught;
        for (int k = 0; k < row.creatures; ++k)
            caught.push_back(still(Vector2(0, 60.0f + 10.0f * k), 100000));
        p->cast(PC::E, Vector2());
        std::vector<int> at;
        int last = caught[0]->health;
        // 300 ticks outlast the longest whirl here, so a cut too many would be noticed as well as
        // one missing.
        for (int t = 1; t <= 300; ++t) {
            tick();
            if (caught[0]->health != last) at.push_back(t);
            last = caught[0]->health;
        }
        ASSERT_EQ(static_cast<int>(at.size()), row.cuts);
        for (int k = 0; k < row.cuts; ++k) EXPECT_EQ(at[k], 1 + 26 * k);
        for (NightmareSpider* s : caught) EXPECT_EQ(s->health, 100000 - row.cuts * row.cut);
        p->free();
        for (NightmareSpider* s : caught) s->free();
        tick();
    }
}

TEST_F(SwordSlingerSkillsTest, SteelWhirlCutsNothingSilentlyAndItsRingGoesWithAnEarlyStop) {
    Player* p = caster(PC::SWORD_SLINGER);
    p->cast(PC::E, Vector2());
    // Drops the sound of the cast itself, so that whatever is heard afterwards would have to come
    // from the cuts.
    session->mirrored.clear();
    tick(60);
    EXPECT_TRUE(cues().empty());
    ASSERT_EQ(live<SteelWhirlFx>(p), 1);
    // A second cast during the whirl ends it instead of starting another. The ring needs the tick
    // below before it is gone.
    p->cast(PC::E, Vector2());
    EXPECT_EQ(p->timed().whirl_remaining, 0.0);
    EXPECT_GT(p->skill_cooldown(PC::E), 0.0) << "the stop leaves the cooldown running";
    tick();
    EXPECT_EQ(live<SteelWhirlFx>(p), 0);
}

TEST_F(SwordSlingerSkillsTest, FinalVerdictJudgesNearItsShortenedAimAndAKillHalvesTheWait) {
    Player* p = caster(PC::SWORD_SLINGER, 20);
    // Aimed 900 px away, it searches 170 px round the point 560 px along the line.
    NightmareSpider* judged = still(Vector2(560, 100), 1000);
    // Lowered after it was made with 1000, so 800 are missing. Half of that on top of 154 is 554,
    // well over the 200 left.
    judged->health = 200;
    // 170 px from the search point and 70 px from the judged creature, so it is within reach of
    // the search and also inside the 80 px splash.
    NightmareSpider* splashed = still(Vector2(560, 170));
    NightmareSpider* at_point = still(Vector2(900, 0));
    p->cast(PC::RIGHT_CLICK, Vector2(900, 0));
    tick(ticks(Player::VERDICT_CHANT));
    const std::vector<Vector2> fell = verdicts();
    ASSERT_EQ(fell.size(), 1u);
    EXPECT_EQ(fell[0], Vector2(560, 100));
    tick(ticks(VerdictFx::LAND_SECONDS) - 1);
    EXPECT_EQ(judged->health, 200);
    // 21.3 s left of the 22 s wait as the sword lands.
    cooldown(*p, PC::RIGHT_CLICK) = 21.3;
    tick();
    EXPECT_TRUE(judged->dead) << "whole (154 + 800 x 0.5) = 554";
    // Shows the order within the tick: the kill halves 21.3 to 10.65 first and the tick's own step
    // comes off afterwards. The other way round only half a step would be missing.
    EXPECT_NEAR(p->skill_cooldown(PC::RIGHT_CLICK), 10.65 - STEP, 1e-9);
    EXPECT_EQ(splashed->health, 1000 - 62) << "whole (154 x 0.4)";
    EXPECT_EQ(at_point->health, 1000);
    const std::vector<String> said = texts();
    EXPECT_NE(std::find(said.begin(), said.end(), "JUDGED"), said.end());
}

TEST_F(SwordSlingerSkillsTest, FinalVerdictAtLevelTwentyAndItsEdgeCases) {
    struct Row {
        const char* why;
        std::vector<Vector2> creatures;  // missing 100 of 1000 health each
        bool caster_falls_in_the_fall;
        // One value for each creature, in the order they are listed above.
        std::vector<int64_t> health;
    };
    const Vector2 aim(300, 0);
    // Each creature starts at 900 of 1000, so the judged one takes 154 + 100 x 0.5 = 204 and ends
    // at 696. In the tie the two stand exactly 80 px apart, which the splash still reaches.
    const Row rows[] = {
        {"base 154, so missing 100 takes 204", {Vector2(300, 0)}, false, {696}},
        {"exactly 170 px away qualifies", {Vector2(300, 170)}, false, {696}},
        {"a later creature wins an exact tie; the other is splashed by whole (154 x 0.4)",
         {Vector2(300, -40), Vector2(300, 40)},
         false,
         {900 - 62, 696}},
        {"a caster who fell meanwhile still lands it", {Vector2(300, 0)}, true, {696}},
        {"none near: the sword falls on the aim and splashes nothing farther than 80",
         {Vector2(300, 171)},
         false,
         {900}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        Player* p = caster(PC::SWORD_SLINGER, 20);
        p->max_health = p->health = 100000;
        std::vector<NightmareSpider*> made;
        for (Vector2 at : row.creatures) {
            made.push_back(still(at));
            made.back()->health = 900;
        }
        p->cast(PC::RIGHT_CLICK, aim);
        tick(ticks(Player::VERDICT_CHANT));
        // The chant is over and the sword already falling, so the caster's death comes too late to
        // stop it.
        if (row.caster_falls_in_the_fall) p->_die(Vector2(0, 1));
        tick(ticks(VerdictFx::LAND_SECONDS));
        for (size_t i = 0; i < made.size(); ++i) EXPECT_EQ(made[i]->health, row.health[i]) << i;
        p->free();
        for (NightmareSpider* s : made) s->free();
        tick();
    }
}

TEST_F(SwordSlingerSkillsTest, AVerdictCastByAFallenSlingerNeverFalls) {
    Player* p = caster(PC::SWORD_SLINGER, 15);
    NightmareSpider* near = still(Vector2(0, 100));
    p->cast(PC::T, Vector2());
    // Here death comes during the chant, before any sword has been sent down, and that cancels the
    // whole cast.
    p->_die(Vector2(0, 1));
    tick(ticks(1.5));
    EXPECT_TRUE(verdicts().empty());
    EXPECT_EQ(near->health, 1000);
}

TEST_F(SwordSlingerSkillsTest, AGuestsOwnVerdictAndWhirlMoveOnlyItsOwnFigure) {
    Player* p = caster(PC::SWORD_SLINGER, 15);
    NightmareSpider* near = still(Vector2(0, 100));
    guest_of(*p);
    p->cast(PC::RIGHT_CLICK, Vector2(0, 100));
    tick(ticks(Player::VERDICT_CHANT));
    EXPECT_EQ(p->animation()->get_action_name(), StringName("overhead_slash")) << "the fall is shown here too";
    tick(ticks(VerdictFx::LAND_SECONDS) + 1);
    p->cast(PC::E, Vector2());
    EXPECT_GT(p->timed().whirl_remaining, 0.0);
    // Long enough for the cuts due on ticks 1, 27 and 53, so untouched health means that the
    // guest's whirl deals none of them.
    tick(60);
    EXPECT_EQ(near->health, 1000) << "the sword and the cuts are the host's";
    EXPECT_TRUE(verdicts().empty());
    EXPECT_TRUE(cues().empty());
}

TEST_F(SwordSlingerSkillsTest, GrandVerdictTakesTheMissingHealthAsItsSwordsStartToFall) {
    Player* p = caster(PC::SWORD_SLINGER, 15);
    NightmareSpider* hurt = still(Vector2(0, 100));
    hurt->health = 900;
    // Just past the search: 480 px grows by 14 x 1.5% at level 15 to 580.8, and 581 is outside.
    // That leaves one creature and so one sword.
    NightmareSpider* far = still(Vector2(0, 581));  // 480 x 1.21 = 580.8
    p->cast(PC::T, Vector2());
    tick(ticks(Player::GRAND_VERDICT_CHANT));
    ASSERT_EQ(verdicts().size(), 1u);
    // Hurt again while the sword falls: the blow was fixed before.
    hurt->receive_hazard(100, Vector2(), nullptr);
    tick(ticks(VerdictFx::LAND_SECONDS));
    const int64_t base = p->skill_damage(Player::VERDICT_DAMAGE, Player::VERDICT_FLAT);
    // 900 less the hazard's 100 is 800. The bonus is 50, half of the 100 missing when the sword
    // set out; taken at the landing it would be half of 200.
    EXPECT_EQ(hurt->health, 800 - (base + 50));
    EXPECT_EQ(far->health, 1000);
}

TEST_F(SwordSlingerSkillsTest, CourageGrowsWithKillsToItsMost) {
    Player* p = caster(PC::SWORD_SLINGER);
    struct Row {
        int64_t kills;
        double courage;
    };
    // Courage rises in steps of 0.01 for ten full kills: 199 holds 19 tens and gives 0.19, not
    // 0.199. At 200 it reaches 0.2 and stays there, as 5000 shows.
    for (const Row row : {Row{199, 0.19}, Row{200, 0.2}, Row{5000, 0.2}}) {
        p->kills = row.kills;
        EXPECT_NEAR(p->courage(), row.courage, 1e-12) << row.kills;
    }
}
