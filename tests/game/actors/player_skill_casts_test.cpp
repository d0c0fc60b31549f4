/*
 * Casts ranger, engineer and cleric skills through Player::cast and checks what they leave behind:
 * health lost or mended, timers, projectiles, rings and texts. The fixture supplies players of a
 * given calling and level, creatures that start at 1000 health, and ticks to run time on. Expected
 * figures come from the growth rules: at level L damage scales by 1 + 0.03 x (L - 1), reach and
 * seconds by 1 + 0.015 x (L - 1). Much of a skill acts inside cast() itself, so many checks stand
 * before any tick, where a later pulse cannot blur them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "game/actors/holy_fire_bolt.h"
#include "game/actors/holy_wave.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/actors/ranger_arrow.h"
#include "game/building/structure.h"
#include "game/game_scenes.h"
#include "game/items/player_class.h"
#include "game/services/services.h"
#include "tests/game/actors/player_test_access.h"
#include "tests/game/actors/skill_casts_fixture.h"

namespace {

constexpr double STEP = SceneTree::PHYSICS_STEP;
using PC = PlayerClass;

// These add nothing to the shared fixture and only name the suites. A suite's rows may cross
// callings: the range test casts a cleric's skill too.
class RangerSkillsTest : public SkillCastsTest {};
class EngineerSkillsTest : public SkillCastsTest {};
class ClericSkillsTest : public SkillCastsTest {};

}  // namespace

TEST_F(RangerSkillsTest, GroundSkillsLandAtMostTheirRangeAlongTheLine) {
    struct Row {
        StringName role;
        int slot;
        uint32_t ring;
        float range;
    };
    const Row rows[] = {
        {PC::RANGER, PC::R, 0xc0406a, 380.0f},
        {PC::RANGER, PC::T, 0xffe0a0, 480.0f},
        {PC::CLERIC, PC::R, 0xffe7a0, 420.0f},
    };
    for (const Row& row : rows) {
        // One point beyond the range, one within it and one on the caster. For range 380 the first
        // is 951.3 px off, so the ring comes to about (429.5, 30.0); the second, 158.1 px off,
        // stays put; the third has no direction at all and must still land on the caster.
        for (const Vector2 point : {Vector2(1000, 0), Vector2(0, 200), Vector2(50, 50)}) {
            SCOPED_TRACE(row.role.str() + " at " + std::to_string(point.x) + "," + std::to_string(point.y));
            Player* p = caster(row.role, 15, Vector2(50, 50));
            // Emptied before the cast, so that the first ring found is this cast's.
            session->mirrored.clear();
            p->cast(row.slot, point);
            const std::vector<Vector2> at = rings(row.ring);
            ASSERT_FALSE(at.empty());
            const Vector2 expected = Vector2(50, 50) + (point - Vector2(50, 50)).limit_length(row.range);
            EXPECT_NEAR(at[0].x, expected.x, 1e-3);
            EXPECT_NEAR(at[0].y, expected.y, 1e-3);
            p->free();
            tick();
        }
    }
}

TEST_F(RangerSkillsTest, ThornSnareAtLevelTwentyAndACreatureOnTheRadius) {
    Player* p = caster(PC::RANGER, 20);
    // 110 × 1.285 = 141.35 px: one creature just inside the edge, one just beyond.
    NightmareSpider* inside = tough(Vector2(141.3f, 0));
    NightmareSpider* beyond = tough(Vector2(141.4f, 0));
    p->cast(PC::R, Vector2(0, 0));
    // The damage is base 24 grown to level 20: (24 + 19) x 1.57 = 67.51, rounded to 68. The
    // snare's seconds grow by the same 1.285 as the radius, to 2.827.
    EXPECT_EQ(inside->health, 1000 - 68);
    EXPECT_EQ(beyond->health, 1000);
    EXPECT_NEAR(inside->get_snared(), 2.2 * 1.285, 1e-9);
    EXPECT_EQ(ring_radii(0xc0406a), (std::vector<double>{110.0 * 1.285}));
}

TEST_F(RangerSkillsTest, ARainFallsTwelveVolleysAndStopsWhenItsArcherFalls) {
    Player* p = caster(PC::RANGER, 20);
    NightmareSpider* under = tough(Vector2(300, 0));
    p->cast(PC::T, Vector2(300, 0));
    EXPECT_EQ(under->health, 1000 - 31) << "whole ((12 + 19 x 0.4) x 1.57)";
    // Five volleys in one second are the one at the cast and one each quarter second after it. The
    // extra tick lets the volley due at exactly 1.0 s fall despite rounding in the summed steps.
    tick(static_cast<int>(std::lround(1.0 / STEP)) + 1);
    EXPECT_EQ(under->health, 1000 - 5 * 31);
    p->_die(Vector2(0, 1));
    tick(static_cast<int>(std::lround(3.0 / STEP)));
    EXPECT_EQ(under->health, 1000 - 5 * 31);
}

TEST_F(RangerSkillsTest, LeafVortexSlowsTheSameAtEveryLevelAndThrowsFromTheCaster) {
    for (int64_t level : {1, 20}) {
        SCOPED_TRACE(level);
        Player* p = caster(PC::RANGER, level);
        const float r = static_cast<float>(p->effect_reach(Player::LEAF_VORTEX_RADIUS));
        // A creature exactly on the radius is hit, and one half a pixel further is not. The radius
        // comes from the caster, so the same edge is tried at both levels.
        NightmareSpider* edge = tough(Vector2(0, r));
        NightmareSpider* out = tough(Vector2(0, r + 0.5f));
        p->cast(PC::E, Vector2(0, 0));
        EXPECT_EQ(edge->health, 1000 - p->skill_damage(Player::LEAF_VORTEX_DAMAGE));
        EXPECT_EQ(out->health, 1000);
        p->free();
        edge->free();
        out->free();
        tick();
    }
}

TEST_F(RangerSkillsTest, PiercingArrowAndTheClericsShotsCarryTheirScaledDamage) {
    struct Row {
        StringName role;
        int slot;
        int64_t base;
        int64_t pierce;
        bool gathers;
    };
    const Row rows[] = {
        {PC::RANGER, PC::RIGHT_CLICK, 32, 3, false},
        {PC::CLERIC, PC::E, 10, 64, false},
        {PC::CLERIC, PC::RIGHT_CLICK, 30, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.role.str() + std::to_string(row.slot));
        Player* p = caster(row.role, 10);
        // Set before the cast, so the shot must carry the empowered figure. For base 32 at level
        // 10, (32 + 9) x 1.27 rounds to 52, and 52 x 1.4 = 72.8 rounds to 73.
        PlayerTestAccess::timed(*p).empowered_remaining = 1.0;
        p->cast(row.slot, Vector2(0, -100));
        Projectile* shot = nullptr;
        for (Node* child : entities->get_children())
            if (auto* found = dynamic_cast<Projectile*>(child)) shot = found;
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->get_damage(), p->skill_damage(row.base));
        EXPECT_EQ(shot->pierce, row.pierce);
        EXPECT_EQ(shot->gathers, row.gathers);
        EXPECT_EQ(shot->get_direction(), Vector2(0, -1));
        EXPECT_EQ(shot->credit.get(), p);
        // Freed so that a later row whose cast makes no shot cannot pass on this one.
        shot->free();
        p->free();
        tick();
    }
}

TEST_F(EngineerSkillsTest, HammerSmashLandsInAPauseWhileTheRainWaits) {
    Player* engineer = caster(PC::ENGINEER, 15);
    Player* ranger = caster(PC::RANGER, 15, Vector2(0, 600));
    NightmareSpider* smashed = tough(Vector2(44, 0));
    NightmareSpider* rained = tough(Vector2(0, 900));
    engineer->cast(PC::RIGHT_CLICK, Vector2(100, 0));
    ranger->cast(PC::T, Vector2(0, 900));
    const int after_first = rained->health;
    // One second of steps runs while paused: long enough for the smash's delay, and for several
    // volleys if the rain did not wait. The 20 ticks after the pause, a third of a second, outlast
    // one quarter-second gap.
    tree.set_pause(true);
    for (int i = 0; i < 60; ++i) tree.advance(STEP);
    EXPECT_EQ(smashed->health, 1000 - engineer->skill_damage(Player::HAMMER_SMASH_DAMAGE));
    EXPECT_EQ(rained->health, after_first) << "only the first volley, cast before the pause";
    tree.set_pause(false);
    tick(20);
    EXPECT_LT(rained->health, after_first);
}

TEST_F(EngineerSkillsTest, ForgefireMendsEveryStandingStructureAnywhereAndSpeedsTheCaster) {
    Player* p = caster(PC::ENGINEER, 15);
    auto structure = [&](Vector2 at, int64_t health, bool ghost) {
        auto* s = new Structure();
        s->max_health = 120;
        s->ghost = ghost;
        s->set_position(at);
        entities->add_child(s);
        s->health = health;
        // Health was written straight to the field, so the tint is brought into step by hand; the
        // check for plain white then covers the tint as well as the mending.
        s->apply_worn_tint();
        return s;
    };
    Structure* far = structure(Vector2(3900, 2500), 10, false);
    Structure* wrecked = structure(Vector2(100, 0), 0, false);
    Structure* ghost = structure(Vector2(120, 0), 30, true);
    p->cast(PC::T, Vector2(0, 0));
    EXPECT_EQ(far->health, 120);
    EXPECT_EQ(far->get_modulate(), Color(1, 1, 1, 1));
    EXPECT_EQ(wrecked->health, 0);
    EXPECT_EQ(ghost->health, 30);
    // Both timers grow with level: 8 x 1.21 = 9.68 s at level 15.
    EXPECT_NEAR(p->timed().boost_remaining, 8.0 * (1.0 + 0.015 * 14), 1e-9);
    EXPECT_NEAR(p->timed().defensive_forge_remaining, 8.0 * (1.0 + 0.015 * 14), 1e-9);
}

TEST_F(EngineerSkillsTest, ASecondForgeReplacesTheWardsTimeLeft) {
    Player* p = caster(PC::ENGINEER);
    Player* ally = caster(PC::CLERIC, 1, Vector2(190, 0));
    Player* beyond = caster(PC::CLERIC, 1, Vector2(191, 0));
    // Longer than the new ward on purpose of the check: 20 must drop to 6, so the cast assigns the
    // time and neither adds to it nor keeps the larger.
    PlayerTestAccess::timed(*ally).defensive_forge_remaining = 20.0;
    p->cast(PC::Q, Vector2());
    EXPECT_DOUBLE_EQ(ally->timed().defensive_forge_remaining, 6.0);
    EXPECT_DOUBLE_EQ(p->timed().defensive_forge_remaining, 6.0);
    EXPECT_EQ(beyond->timed().defensive_forge_remaining, 0.0);
}

TEST_F(ClericSkillsTest, SanctifiedGroundHealsWhoeverStandsOnItNotTheCastersCompany) {
    // At level 15: heal (6) mends 9, damage (9, 0.4) is whole ((9 + 14 x 0.4) x 1.42) = 21.
    Player* p = caster(PC::CLERIC, 15);
    Player* on_ground = caster(PC::RANGER, 1, Vector2(400, 0));
    // Near the caster but 380 px from the ground's centre, so a heal measured from the caster
    // would show here.
    Player* beside = caster(PC::RANGER, 1, Vector2(20, 0));
    for (Player* hurt : {p, on_ground, beside}) hurt->health = 50;
    NightmareSpider* blessed = tough(Vector2(400, 60));
    p->cast(PC::R, Vector2(400, 0));
    EXPECT_EQ(on_ground->health, 59);
    EXPECT_EQ(beside->health, 50);
    EXPECT_EQ(p->health, 50);
    EXPECT_EQ(blessed->health, 1000 - 21);
    // Ten pulses over 4.5 s, and no more.
    tick(static_cast<int>(std::lround(6.0 / STEP)));
    EXPECT_EQ(blessed->health, 1000 - 210);
}

TEST_F(ClericSkillsTest, MiracleHealsEveryoneAnywhereAndBurnsWithoutAClock) {
    // At level 15 it burns within 320 x 1.21 = 387.2 px for whole ((60 + 14) x 1.42) = 105.
    Player* p = caster(PC::CLERIC, 15);
    Player* far = caster(PC::RANGER, 1, Vector2(3000, 0));
    far->health = 3;
    p->health = 40;
    NightmareSpider* near = tough(Vector2(0, 300));
    NightmareSpider* out = tough(Vector2(0, 388));
    p->cast(PC::T, Vector2());
    EXPECT_EQ(far->health, far->max_health);
    EXPECT_EQ(p->health, p->max_health);
    EXPECT_EQ(near->health, 1000 - 105);
    EXPECT_EQ(out->health, 1000);
    // The texts give the health really restored, not the size of the heal: 40 to 100 is +60, and 3
    // to 100 is +97.
    const std::vector<String> said = texts();
    ASSERT_GE(said.size(), 3u);
    EXPECT_EQ(said[0], "MIRACLE");
    EXPECT_EQ(said[1], "+60") << "the caster first, in the group's order";
    EXPECT_EQ(said[2], "+97");
}
