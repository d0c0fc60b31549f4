/*
 * Flies projectiles through a physics scene and checks tick by tick what stops them, whom they
 * hurt, what they pass through and when they are gone. The fixture places creatures, trees and
 * walls around the flight line, shoot() sends a configured projectile along it, and the test then
 * steps the tree. tick() gives a single step, while one tree.advance() over eight steps keeps
 * landed shots and corpses around until the frame ends. Since a projectile removes itself, tests
 * that step past a landing watch it through an ObjectRef and touch the raw pointer only while that
 * ref still answers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/physics/rectangle_shape2d.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "game/actors/holy_fire_bolt.h"
#include "game/actors/holy_wave.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/actors/player_weapon.h"
#include "game/actors/projectile.h"
#include "game/actors/ranger_arrow.h"
#include "game/actors/shadow_bolt.h"
#include "game/actors/thrown_spear.h"
#include "game/actors/turret_shot.h"
#include "game/game_scenes.h"
#include "game/items/items.h"
#include "game/props/choppable_tree.h"
#include "game/quests/barricade.h"
#include "game/services/services.h"
#include "tests/game/actors/spider_combat_fixture.h"

namespace {

constexpr double TICK = SceneTree::PHYSICS_STEP;
// A weaver's hurtbox stands this far above its feet: shots fly along y = 0 and creatures stand below it.
constexpr float HURTBOX_LIFT = 31.0f;

class ProjectileTest : public SpiderCombatFixture {
protected:
    void SetUp() override {
        SpiderCombatFixture::SetUp();
        // Services go onto the tree and the scenes are registered before any test body runs,
        // because several tests instantiate players, trees and projectiles by path.
        Services::install(tree);
        register_game_scenes();
    }

    // A creature whose hurtbox is centred on a point of the flight line, tough enough to outlive any shot.
    NightmareSpider* creature(Vector2 hurtbox_at, int health = 1000) {
        // The feet go below the requested point, so creature({80, 0}) puts a spider at (80, 31)
        // with its hurtbox on y = 0.
        NightmareSpider* s = spider(hurtbox_at + Vector2(0, HURTBOX_LIFT));
        s->max_health = health;
        s->health = health;
        return s;
    }
    template <class T = Projectile>
    T* shoot(Vector2 from, Vector2 direction, int64_t damage = 10, int64_t pierce = 0) {
        // Everything is set before add_child, so the projectile enters the world already aimed and
        // armed. The default damage and pierce are written over whatever the constructor chose,
        // which is why the wave tests pass 64 in again.
        auto* p = new T();
        p->set_position(from);
        p->set_direction(direction);
        p->set_damage(damage);
        p->pierce = pierce;
        entities->add_child(p);
        return p;
    }
    // Ticks until the projectile is gone (or the bound), answering the ticks it took.
    int fly_out(Projectile* p, int most = 240) {
        // The ref goes null once the projectile is freed, which ends the loop. A result equal to
        // the bound can also mean it is still flying, so callers compare against something smaller
        // or an exact count.
        ObjectRef<Projectile> flying(p);
        int n = 0;
        while (flying.get() && n < most) {
            tick();
            ++n;
        }
        return n;
    }
    ChoppableTree* plant_pine(Vector2 at) {
        auto* t = dynamic_cast<ChoppableTree*>(SceneRegistry::instantiate(ChoppableTree::PINE));
        t->set_position(at);
        entities->add_child(t);
        return t;
    }
    int pulses() const { return count("pulse"); }
};

}  // namespace

TEST_F(ProjectileTest, KindsRegisterUnderTheirPathsWithTheirOwnStats) {
    struct Row {
        const char* path;
        int64_t damage;
        double remaining, speed, radius;
        int64_t pierce;
    };
    // Range is in pixels and speed in pixels a second, so a turret shot lasts 240 / 600 = 0.4 s.
    // Only the wave pierces of its own accord; an arrow's passes are given to it by whoever shoots
    // it.
    const Row rows[] = {
        {"scripts/actors/arrow", 10, 520, 760, 4, 0},       {"scripts/actors/holy_fire", 30, 440, 610, 8, 0},
        {"scripts/actors/holy_wave", 10, 380, 560, 26, 64}, {"scripts/actors/turret_shot", 18, 240, 600, 2.5, 0},
        {"scripts/actors/shadow_bolt", 30, 430, 560, 8, 0}, {"scripts/actors/thrown_spear", 40, 340, 540, 9, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        auto* p = dynamic_cast<Projectile*>(SceneRegistry::instantiate(row.path));
        ASSERT_NE(p, nullptr);
        // Far from anything, pointing nowhere in particular: only its stats are read.
        p->set_position(Vector2(5000, 5000));
        // The stats are read after entering the tree, so anything a kind settles on entry is
        // included.
        entities->add_child(p);
        EXPECT_EQ(p->get_damage(), row.damage);
        EXPECT_DOUBLE_EQ(p->get_remaining(), row.remaining);
        EXPECT_DOUBLE_EQ(p->get_speed(), row.speed);
        EXPECT_DOUBLE_EQ(p->radius, row.radius);
        EXPECT_EQ(p->pierce, row.pierce);
        EXPECT_EQ(p->get_z_index(), Projectile::Z_INDEX);
        // All rows use the same point, so each projectile is removed before the next one enters.
        p->free();
    }
}

TEST_F(ProjectileTest, AThrowersRangeWinsExceptOverTheArrowsOwn) {
    // A volley's shot flies 270 px though its kind flies 240; an arrow told otherwise still flies 520.
    auto* shot = new TurretShot();
    shot->set_remaining(270.0);
    shot->set_position(Vector2(0, 0));
    entities->add_child(shot);
    auto* arrow = new RangerArrow();
    arrow->set_remaining(100.0);
    arrow->set_speed(50.0);
    // 400 px below the shot, so that the two flights never meet.
    arrow->set_position(Vector2(0, 400));
    entities->add_child(arrow);
    EXPECT_DOUBLE_EQ(arrow->get_remaining(), RangerArrow::RANGE);
    EXPECT_DOUBLE_EQ(arrow->get_speed(), RangerArrow::SPEED);
    ObjectRef<TurretShot> s(shot);
    float last = 0.0f;
    while (s.get()) {
        // Read before the tick, because the shot may be gone after it. At 60 ticks a second a step
        // is 10 px, so the last reading is about 260, and the tolerance also admits 270 should
        // rounding leave a sliver of range for one more tick.
        last = shot->get_global_position().x;
        tick();
    }
    EXPECT_NEAR(last, 270.0f - 10.0f, 10.0f) << "the last tick's position before the range ran out";
    EXPECT_EQ(pulses(), 0);
    EXPECT_EQ(count("sparks"), 0) << "a spent range frees the shot without its landing effect";
}

TEST_F(ProjectileTest, ReplicatedFieldsRefuseWhatNoProjectileCouldCarry) {
    auto* p = new HolyFireBolt();
    // Set by property name while outside the tree, so a bad value must be turned away as it is
    // set. Each refusal leaves the earlier value standing, hence the kind's own 440, 610 and 30
    // below.
    p->set(StringName("direction"), Vector2(NAN, 0));
    p->set(StringName("direction"), Vector2(0, 0));
    p->set(StringName("remaining"), double(INFINITY));
    p->set(StringName("speed"), std::nan(""));
    p->set(StringName("speed"), -3.0);
    p->set(StringName("damage"), int64_t(-1));
    EXPECT_EQ(p->get_direction(), Vector2(1, 0));
    EXPECT_DOUBLE_EQ(p->get_remaining(), 440.0);
    EXPECT_DOUBLE_EQ(p->get_speed(), 610.0);
    EXPECT_EQ(p->get_damage(), 30);
    // A finite direction of any length other than zero is accepted as it is: (0, 4) becomes (0, 1)
    // on entry, a quarter turn.
    p->set(StringName("direction"), Vector2(0, 4));
    p->set_position(Vector2(3000, 3000));
    entities->add_child(p);
    EXPECT_EQ(p->get_direction(), Vector2(0, 1)) << "normalised on entering the world";
    EXPECT_NEAR(p->get_rotation(), M_PI / 2, 1e-6);
    p->free();
}

TEST_F(ProjectileTest, ATreeAndACreatureInOneTickLandItOnTheTree) {
    // Both orders of the contacts: an obstacle anywhere among them wins.
    for (bool creature_first : {true, false}) {
        SCOPED_TRACE(creature_first);
        NightmareSpider* s = nullptr;
        if (creature_first) s = creature(Vector2(0, 0));
        StaticBody2D* t = trunk(Vector2(6, 0), 8);
        if (!creature_first) s = creature(Vector2(0, 0));
        tick();
        // Cleared after the bodies have settled, so the count below holds this round's ring alone
        // and not the previous round's as well.
        session->mirrored.clear();
        // The bolt starts on the creature's hurtbox and 6 px from the trunk's centre, within its
        // own radius of 8, so it touches both at once.
        ObjectRef<Projectile> p(shoot<HolyFireBolt>(Vector2(0, 0), Vector2(1, 0)));
        tick();
        EXPECT_EQ(p.get(), nullptr) << "landed on its first tick";
        EXPECT_EQ(s->health, 1000) << "nothing lands on the creature";
        EXPECT_EQ(count("pulse"), 1) << "the bolt's own landing ring";
        s->free();
        t->free();
        tick();
    }
}

TEST_F(ProjectileTest, APiercingArrowPassesThreeCreaturesAndStopsInTheFourth) {
    std::vector<NightmareSpider*> met;
    // Hurtboxes at x = 80, 150, 220, 290 and 360. The fifth lies well inside the arrow's 520 px
    // range, so it is spared because the arrow has landed, not because the range ran out.
    for (int i = 0; i < 5; ++i) met.push_back(creature(Vector2(80.0f + 70.0f * i, 0)));
    tick();
    auto* arrow = shoot<RangerArrow>(Vector2(0, 0), Vector2(1, 0), 12, 3);
    ObjectRef<RangerArrow> flying(arrow);
    // On every tick it passes through a creature it keeps its place.
    int passes = 0;
    for (int n = 0; n < 120 && flying.get() && !arrow->is_queued_for_deletion(); ++n) {
        const Vector2 before = arrow->get_global_position();
        const int64_t pierce = arrow->pierce;
        tick();
        if (!flying.get()) break;
        // A drop in pierce marks a creature passed: 3 to 2, 2 to 1, 1 to 0. The fourth creature
        // finds none left and stops the arrow.
        if (arrow->pierce < pierce) {
            ++passes;
            EXPECT_LT(arrow->get_global_position().x - before.x, RangerArrow::SPEED * TICK);
            const Vector2 held = arrow->get_global_position();
            tick();
            ASSERT_NE(flying.get(), nullptr);
            EXPECT_GT(arrow->get_global_position().x, held.x) << "and flies on the next";
        }
    }
    EXPECT_EQ(passes, 3);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(met[i]->health, i < 4 ? 1000 - 12 : 1000) << i;
    // The loop may end with the arrow only queued for deletion; this tick lets it go.
    tick();
    EXPECT_EQ(flying.get(), nullptr);
}

TEST_F(ProjectileTest, AHolyWaveHitsTwoCreaturesOnOneSpotOnSuccessiveTicks) {
    NightmareSpider* a = creature(Vector2(60, 0));
    NightmareSpider* b = creature(Vector2(60, 0));
    tick();
    auto* wave = shoot<HolyWave>(Vector2(0, 0), Vector2(1, 0), 10, 64);
    int first = -1, second = -1;
    for (int n = 0; n < 30; ++n) {
        tick();
        // How many of the two are hurt so far; first and second keep the tick on which that count
        // reached one and two.
        const int hit = (a->health < 1000) + (b->health < 1000);
        if (hit >= 1 && first < 0) first = n;
        if (hit == 2 && second < 0) second = n;
    }
    EXPECT_GE(first, 0);
    EXPECT_EQ(second, first + 1) << "one is hit on the tick they are met, the other on the next";
    // 64 less one for each creature. The wave can still be read here: thirty ticks at 60 a second
    // cover at most 280 of its 380 px.
    EXPECT_EQ(wave->pierce, 62);
    EXPECT_EQ(a->health, 990);
    EXPECT_EQ(b->health, 990);
    EXPECT_GT(count("pulse"), 1) << "a ring at each creature struck";
}

TEST_F(ProjectileTest, AHolyWaveStopsInThe65thCreature) {
    // Piled on one spot, the wave meets one a tick, passing 64 before it stops.
    std::vector<NightmareSpider*> crowd;
    // 64 to pass, one to stop it, and one more that must stay unhurt.
    for (int i = 0; i < 66; ++i) crowd.push_back(creature(Vector2(40, 0)));
    tick();
    auto* wave = shoot<HolyWave>(Vector2(0, 0), Vector2(1, 0), 10, 64);
    fly_out(wave);
    int hit = 0;
    for (NightmareSpider* s : crowd) hit += s->health < 1000;
    EXPECT_EQ(hit, 65);
}

TEST_F(ProjectileTest, ARangeRunsOutWithoutTheLandingEffect) {
    auto* bolt = shoot<HolyFireBolt>(Vector2(0, 0), Vector2(0, 1));
    const int ticks = fly_out(bolt);
    // A last, partial step still costs a whole tick: at 60 ticks a second the bolt moves about
    // 10.17 px, so 440 px take 43.3 steps, counted as 44.
    EXPECT_EQ(ticks, static_cast<int>(std::ceil(440.0 / (610.0 * TICK))));
    EXPECT_EQ(pulses(), 0);
    EXPECT_EQ(count("sparks"), 0);
}

TEST_F(ProjectileTest, ABowsArrowChopsATreeAndAPiercingArrowOnlyStops) {
    Player* ranger = static_cast<Player*>(SceneRegistry::instantiate(Player::SCENE));
    entities->add_child(ranger);
    ranger->inventory->add(Items::BOW, 1);
    ranger->weapon->equip(Items::BOW);
    ASSERT_EQ(ranger->weapon->get_equipped(), Items::BOW);
    // The trunk's box lies a little above the tree's foot; aim straight at it.
    ChoppableTree* pine = plant_pine(Vector2(200, 0));
    tick();
    ASSERT_TRUE(ranger->begin_swing(Vector2(200, 0)));
    // The arrow leaves some ticks after the swing begins and then has to fly, so this waits for
    // the first chop, within a bound.
    for (int n = 0; n < 120 && pine->progress == 0; ++n) tick();
    EXPECT_EQ(pine->progress, Items::tool(Items::BOW).chop) << "the bow's arrow chops with the bow";
    EXPECT_EQ(live<RangerArrow>(), 0);

    const int64_t before = pine->progress;
    auto* piercing = new RangerArrow();
    piercing->credit = ranger;
    // Passes are spent on creatures only, so the tree stops this arrow with all three left.
    piercing->pierce = 3;
    piercing->set_position(ranger->get_position());
    piercing->set_direction(Vector2(1, 0));
    entities->add_child(piercing);
    EXPECT_LT(fly_out(piercing), 60);
    EXPECT_EQ(pine->progress, before);
}

TEST_F(ProjectileTest, ALandedProjectileStrikesNoMoreThroughTheFramesTicks) {
    NightmareSpider* s = creature(Vector2(20, 0));
    tick();
    auto* shot = shoot<TurretShot>(Vector2(0, 0), Vector2(1, 0), 7);
    ObjectRef<TurretShot> flying(shot);
    // One frame of eight ticks: it lands on the first and lives on to the frame's end.
    tree.advance(8 * TICK);
    // One strike leaves 993; a second during the frame's remaining ticks would leave 986.
    EXPECT_EQ(s->health, 1000 - 7);
    EXPECT_EQ(flying.get(), nullptr);
}

TEST_F(ProjectileTest, AThinWallStopsAShotAtFullSpeed) {
    // The wall is 1 px thick, while an arrow covers over 12 px a tick at 60 ticks a second.
    // Checking only where each step ends could miss it, and the creature behind would then be
    // hurt.
    rock(Vector2(100, 0), Vector2(1, 80));
    NightmareSpider* behind = creature(Vector2(130, 0));
    tick();
    auto* arrow = shoot<RangerArrow>(Vector2(0, 0), Vector2(1, 0), 10, 3);
    ObjectRef<RangerArrow> flying(arrow);
    float last = 0.0f;
    while (flying.get()) {
        last = arrow->get_global_position().x;
        tick();
    }
    // The last place it flew to lies within one step short of the wall's face.
    const float face = 100.0f - 0.5f - static_cast<float>(RangerArrow::RADIUS);
    EXPECT_LE(last, face);
    EXPECT_GT(last, face - static_cast<float>(RangerArrow::SPEED * TICK));
    EXPECT_EQ(behind->health, 1000);
}

TEST_F(ProjectileTest, ACorpseIsPassedOverOnTheWayToTheLiving) {
    NightmareSpider* weak = creature(Vector2(30, 0), 5);
    NightmareSpider* next = creature(Vector2(90, 0));
    tick();
    // Within one frame the first shot kills, and the second, just behind it, finds the corpse still there.
    shoot<TurretShot>(Vector2(0, 0), Vector2(1, 0), 20);
    shoot<TurretShot>(Vector2(-20, 0), Vector2(1, 0), 20);
    // At 60 ticks a second eight ticks carry the second shot 80 px, from -20 to 60: beyond the
    // corpse at 30 and short of the creature at 90, so it must still be flying.
    tree.advance(8 * TICK);
    EXPECT_TRUE(weak->dead);
    EXPECT_EQ(live<TurretShot>(), 1) << "nothing lands on a corpse";
    tick(10);
    EXPECT_EQ(next->health, 1000 - 20);
}

TEST_F(ProjectileTest, OnlyAGatheringShotThinsTheRescueSitesWeb) {
    Player* ranger = static_cast<Player*>(SceneRegistry::instantiate(Player::SCENE));
    ranger->set_position(Vector2(0, 300));
    entities->add_child(ranger);
    auto* web = new Barricade();
    web->locked = false;
    web->set_position(Vector2(200, 0));
    entities->add_child(web);
    tick();
    for (bool gathers : {false, true}) {
        auto* arrow = shoot<RangerArrow>(Vector2(0, 0), Vector2(1, 0), 10);
        arrow->credit = ranger;
        // The two shots differ in this flag alone, so the single hit counted below belongs to the
        // second.
        arrow->gathers = gathers;
        EXPECT_LT(fly_out(arrow), 60) << "the web stops every shot";
    }
    EXPECT_EQ(web->get_hits(), 1);
}

TEST_F(ProjectileTest, AShotWhoseThrowerLeftStillHurtsButGathersNoMore) {
    Player* ranger = static_cast<Player*>(SceneRegistry::instantiate(Player::SCENE));
    ranger->set_position(Vector2(0, 300));
    entities->add_child(ranger);
    ranger->inventory->add(Items::BOW, 1);
    // He holds a bow, so the unchopped pine comes down to his absence and not to a missing tool.
    ranger->weapon->equip(Items::BOW);
    NightmareSpider* s = creature(Vector2(60, 0), 10);
    ChoppableTree* pine = plant_pine(Vector2(200, 300));
    tick();
    auto* a = shoot<RangerArrow>(Vector2(0, 0), Vector2(1, 0), 10);
    a->credit = ranger;
    // Starts 40 px ahead of the ranger on his own line, with the pine 160 px further on.
    auto* b = shoot<RangerArrow>(Vector2(40, 300), Vector2(1, 0), 10);
    b->credit = ranger;
    b->gathers = true;
    // He goes while both arrows are in flight with their credit set to him. Damage needs no
    // thrower, so the spider's 10 health is spent exactly, but no killer is named and nothing is
    // gathered.
    ranger->free();
    tick(60);
    EXPECT_TRUE(s->dead);
    EXPECT_EQ(s->killer(), nullptr);
    EXPECT_EQ(pine->progress, 0);
    EXPECT_EQ(live<RangerArrow>(), 0);
}
