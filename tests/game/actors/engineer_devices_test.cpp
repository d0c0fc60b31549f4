/*
 * Steps the physics clock tick by tick to check the volley, the spike bomb and the placed turret:
 * when each acts, where its shots start and whom it hurts. The fixture places devices and
 * creatures at exact points, and the tests read results from three sources: the live shots among
 * the entities, the creatures' health, and the session's record of mirrored effects. Devices are
 * configured before they enter the tree, because some act on entry. Replacing the session with a
 * client one shows that a guest's copies stay passive.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/math_funcs.h"
#include "engine/input/input.h"
#include "engine/input/input_event_mouse_motion.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "engine/ui/label.h"
#include "game/actors/engineer_turret.h"
#include "game/actors/engineer_volley.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/actors/player_skill_casts.h"
#include "game/actors/spike_bomb.h"
#include "game/actors/turret_shot.h"
#include "game/fx/turret_placement.h"
#include "game/items/player_class.h"
#include "tests/game/actors/player_input_fixture.h"
#include "tests/game/actors/skill_casts_fixture.h"

namespace {

// The length of one tick. Times in seconds are divided by it to get the number of ticks to run.
constexpr double STEP = SceneTree::PHYSICS_STEP;
using PC = PlayerClass;
// Where a creature's hurtbox stands above its feet, as a share of its breed's width.
constexpr float HURTBOX_LIFT = 0.31f;

// The pointer as hover labels and the preview read it: the input's own, in world pixels.
void pointer_at(Vector2 at) {
    // Goes to the input singleton, which outlives a single test, so the last position would carry
    // over if SetUp did not move it away.
    auto motion = std::make_shared<InputEventMouseMotion>();
    motion->position = at;
    Input::get_singleton()->parse_input_event(motion);
}

class DeviceTest : public SkillCastsTest {
protected:
    void SetUp() override {
        // The base comes first, since it builds the world that the helpers below add to.
        SkillCastsTest::SetUp();
        // No hover label shows unless a test points at its device.
        pointer_at(Vector2(-5000, -5000));
    }
    // The turret shots in the world that are still flying.
    std::vector<TurretShot*> shots() const {
        // Shots come in the order they were added, which the tests use to match them to the fan's
        // angles. The list is a separate copy, so its shots may be freed while it is walked.
        std::vector<TurretShot*> found;
        for (Node* child : entities->get_children())
            if (auto* s = dynamic_cast<TurretShot*>(child); s && !s->is_queued_for_deletion())
                found.push_back(s);
        return found;
    }
    EngineerVolley* volley(Vector2 at, Vector2 direction, int64_t damage = 8, Player* credit = nullptr) {
        auto* v = new EngineerVolley();
        v->set_position(at);
        v->direction = direction;
        v->damage = damage;
        v->credit = credit;
        // Added last: the first salvo leaves on entry, so direction, damage and credit must be set
        // by then.
        entities->add_child(v);
        return v;
    }
    // A small creature whose hurtbox is centred on a point, so shots along a line meet it there.
    NightmareSpider* stalker_at(Vector2 hurtbox_at, int health) {
        NightmareSpider* s = spider(hurtbox_at, NightmareSpider::STALKER);
        // Positions are taken at the feet, so the creature is set 0.31 * 38 = 11.78 px lower to
        // bring its hurtbox to the wanted height.
        s->set_position(hurtbox_at + Vector2(0.0f, HURTBOX_LIFT * 38.0f));
        // Its goal is where it already stands, so it does not walk out of the line of fire.
        s->destination = s->get_position();
        s->max_health = health;
        s->health = health;
        return s;
    }
    // A tough creature pinned where it stands, so it waits for a slow device without walking off.
    NightmareSpider* still(Vector2 at) {
        NightmareSpider* s = tough(at);
        // Held for 600 s, far longer than any of these tests runs.
        s->snare(at, 600.0);
        return s;
    }
    EngineerTurret* turret(Vector2 at, double bearing, Player* owner = nullptr) {
        auto* t = new EngineerTurret();
        t->set_position(at);
        t->set_bearing(bearing);
        t->owner_player = owner;
        entities->add_child(t);
        return t;
    }
    void become_guest() {
        // Freed at once and not queued, so the old node is gone before another takes the name
        // "Session". The new one also takes first place among the root's children. Devices added
        // after this call are a guest's copies.
        session->free();
        session = new ClientSession();
        session->set_name("Session");
        tree.get_root()->add_child(session);
        tree.get_root()->move_child(session, 0);
    }
};

class EngineerVolleyTest : public DeviceTest {};
class SpikeBombTest : public DeviceTest {};
class EngineerTurretTest : public DeviceTest {};

}  // namespace

// ---- the volley ----

TEST_F(EngineerVolleyTest, ThreeSalvosOfFiveLeaveOneMuzzleAndTheVolleyEndsAfterTheLast) {
    Player* credit = player(Vector2(-400, -400));
    // The reference reads null once the volley is gone, which the table below uses. A plain
    // pointer would dangle there.
    ObjectRef<EngineerVolley> v(volley(Vector2(10, 20), Vector2(0, -3), 11, credit));
    // The first salvo leaves as it enters the world, the next two at 0.09 and 0.18 s.
    ASSERT_EQ(shots().size(), 5u);
    EXPECT_EQ(count("sfx", "whoosh_light"), 1);
    const auto* whoosh = last("sfx", "whoosh_light");
    // The whoosh carries the direction as it was given, length 3 and all, while the shots below
    // fly along its unit vector.
    EXPECT_DOUBLE_EQ(whoosh->args[2].to_float(), -3.0);
    const std::vector<TurretShot*> first = shots();
    for (size_t i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(i);
        // Shot i takes the i-th angle of the fan, turned from straight up.
        const Vector2 expected = Vector2(0, -1).rotated(EngineerVolley::FAN_ANGLES[i]);
        EXPECT_NEAR(first[i]->get_direction().x, expected.x, 1e-6);
        EXPECT_NEAR(first[i]->get_direction().y, expected.y, 1e-6);
        EXPECT_EQ(first[i]->get_damage(), 11);
        EXPECT_EQ(first[i]->credit.get(), credit);
        EXPECT_DOUBLE_EQ(first[i]->get_remaining(), 270.0);
    }
    // All five left one point 28 px ahead; one tick of flight later each is 10 px along its own way.
    tick();
    for (size_t i = 0; i < first.size(); ++i) {
        const Vector2 start = first[i]->get_position() - first[i]->get_direction() * 10.0f;
        EXPECT_NEAR(start.x, 10.0f, 1e-3);
        EXPECT_NEAR(start.y, 20.0f - 28.0f, 1e-3);
    }
    // Ticks are counted from the volley's entry. The salvo due at 0.09 s appears on tick 6 and the
    // one due at 0.18 s on tick 11, the first ticks at or past those times. The volley itself is
    // still there on tick 16 and gone on tick 17.
    const struct {
        int ticks;
        size_t shots;
        bool volley_left;
    } rows[] = {{5, 5, true}, {6, 10, true}, {10, 10, true}, {11, 15, true}, {16, 15, true}, {17, 15, false}};
    // One tick has already been spent on the flight check above, so the first row runs 5 - 1 = 4
    // more.
    int done = 1;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.ticks);
        tick(row.ticks - done);
        done = row.ticks;
        EXPECT_EQ(shots().size(), row.shots);
        EXPECT_EQ(v.get() != nullptr, row.volley_left);
    }
}

TEST_F(EngineerVolleyTest, AVolleyAtAWallLosesAllItsShotsThere) {
    rock(Vector2(90, 0), Vector2(6, 400));
    NightmareSpider* behind = stalker_at(Vector2(140, 0), 100);
    tick();
    volley(Vector2(), Vector2(1, 0));
    // Without the wall the first shots would fly 270 px, 27 ticks; all fifteen stop at it instead.
    tick(22);
    // The last salvo leaves on tick 11 and has roughly 60 px to the wall, so 22 ticks are enough
    // for it to end there. In open air even the first shots would still be flying, so an empty
    // list can only be the wall's doing.
    EXPECT_TRUE(shots().empty());
    EXPECT_EQ(behind->health, 100);
}

TEST_F(EngineerVolleyTest, AVolleyIntoAPackHitsFifteenCreaturesOneShotEach) {
    // Three rows across the five lines of the fan, each creature felled by the one shot that meets it, so
    // every later salvo passes the fallen on to the next row.
    std::vector<NightmareSpider*> pack;
    // The distances are measured from the muzzle, 28 px ahead of the volley. Five angles by three
    // distances give one creature for each of the fifteen shots.
    for (double angle : EngineerVolley::FAN_ANGLES)
        for (float d : {150.0f, 185.0f, 220.0f})
            pack.push_back(stalker_at(Vector2(28, 0) + Vector2::from_angle(angle) * d, 8));
    tick();
    // Drops what setting up the pack recorded, so the count below holds only the volley's hits.
    session->mirrored.clear();
    volley(Vector2(), Vector2(1, 0), 8);
    // The last salvo leaves on tick 11 and needs about 22 ticks for the 220 px to the far row, so
    // 40 covers it.
    tick(40);
    for (size_t i = 0; i < pack.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(pack[i]->dead);
    }
    int hits = 0;
    for (const auto& m : session->mirrored)
        hits += m.kind == StringName("float_text") && m.args[1] == Variant(String("8"));
    EXPECT_EQ(hits, 15) << "one hit on each, and no shot on the fallen";
}

TEST_F(EngineerVolleyTest, DeployTurretAndForgefireSendTheirFans) {
    Player* engineer = caster(PC::ENGINEER, 20);
    engineer->cast(PC::E, Vector2(0, 100));
    ASSERT_EQ(shots().size(), 5u);
    // The middle one of the five flies straight along the aim.
    EXPECT_EQ(shots()[2]->get_direction(), Vector2(0, 1));
    EXPECT_EQ(shots()[2]->get_damage(), engineer->skill_damage(8));
    // These are removed, and the two later salvos are waited for and removed as well, so the next
    // cast starts with no shot in the air.
    for (TurretShot* s : shots()) s->free();
    tick(20);
    for (TurretShot* s : shots()) s->free();

    // Six fans round the caster: 90 shots, the last within 0.18 s, at every sixth of a turn.
    engineer->cast(PC::T, Vector2(0, 100));
    std::vector<ObjectRef<TurretShot>> seen;
    std::vector<Vector2> ways;
    // Rounds up to the first tick at or past 0.18 s. The tiny amount taken off keeps a quotient
    // that is whole but for rounding error from gaining an extra tick.
    const int within = static_cast<int>(std::ceil(0.18 / STEP - 1e-9));
    // Looks once before any tick, because the first salvos leave with the cast itself, and does
    // not tick after the last look.
    for (int t = 0; t <= within; ++t) {
        for (TurretShot* s : shots())
            if (std::find(seen.begin(), seen.end(), ObjectRef<TurretShot>(s)) == seen.end()) {
                seen.emplace_back(s);
                ways.push_back(s->get_direction());
            }
        if (t < within) tick();
    }
    EXPECT_EQ(seen.size(), 90u);
    // Six fans of five shots in three salvos make the 90. Each fan's middle shot flies along a
    // multiple of 60 degrees, so every such direction must turn up three times.
    for (int k = 0; k < 6; ++k) {
        const Vector2 middle = Vector2::from_angle(Math::TAU * k / 6.0);
        const auto along =
            std::count_if(ways.begin(), ways.end(), [&](Vector2 w) { return w.distance_to(middle) < 1e-4f; });
        EXPECT_EQ(along, 3) << "three salvos along the middle of fan " << k;
    }
    tick(3);
    // A few ticks later there must be no shot that was not already noted, so the 90 were all of
    // them.
    for (TurretShot* s : shots())
        EXPECT_FALSE(std::find(seen.begin(), seen.end(), ObjectRef<TurretShot>(s)) == seen.end());
}

// ---- the spike bomb ----

TEST_F(SpikeBombTest, ItBurstsOverEightyFivePixelsAtEveryLevel) {
    // From the level the bomb opens at to the last.
    for (int64_t level : {10, 20}) {
        SCOPED_TRACE(level);
        Player* p = caster(PC::ENGINEER, level, Vector2(0, -1000));
        // Exactly 85 px from the burst, which must still count as inside. The other creature
        // stands 86 px away and must be spared.
        NightmareSpider* edge = still(Vector2(0, -800 + 85));
        NightmareSpider* beyond = still(Vector2(86, -800));
        tick();
        session->mirrored.clear();
        p->cast(PC::R, Vector2(0, -800));
        EXPECT_EQ(count("sfx", "whoosh_heavy"), 1);
        // The bomb first flies and then lies ticking, so the burst comes after the sum of both
        // times. The test stops one tick short to show that it is not early.
        const int burst_tick = static_cast<int>(std::lround((SpikeBomb::FLIGHT + SpikeBomb::FUSE) / STEP));
        tick(burst_tick - 1);
        EXPECT_EQ(edge->health, 1000) << "not before 0.85 s";
        tick();
        EXPECT_EQ(edge->health, 1000 - p->skill_damage(45));
        EXPECT_EQ(beyond->health, 1000);
        EXPECT_EQ(count("sparks"), 6);
        EXPECT_EQ(count("dust"), 1);
        EXPECT_EQ(count("sfx", "trap_snap"), 1);
        EXPECT_EQ(count("sfx", "rock_break"), 1);
        const auto* ring = last("pulse");
        ASSERT_NE(ring, nullptr);
        EXPECT_DOUBLE_EQ(ring->args[1].to_float(), 85.0);
        EXPECT_EQ(ring->position, Vector2(0, -800));
        // Cleared away so the next level starts with an empty field. The old creatures would stand
        // on the same spots.
        p->free();
        edge->free();
        beyond->free();
        tick();
    }
}

TEST_F(SpikeBombTest, AThrowGlidesToItsPointShortenedToTheRange) {
    // The throws start at (100, 100). The first aims 600 px away and lands at 260 px along the
    // same line. The second is only 150 px long and stays as aimed.
    const struct {
        Vector2 point;
        Vector2 lands;
    } rows[] = {
        {Vector2(100, 700), Vector2(100, 360)},
        {Vector2(250, 100), Vector2(250, 100)},
    };
    for (const auto& row : rows) {
        Player* p = caster(PC::ENGINEER, 15, Vector2(100, 100));
        p->cast(PC::R, row.point);
        SpikeBomb* bomb = nullptr;
        // Bombs on their way out are passed over, so the one found belongs to this throw.
        for (Node* child : entities->get_children())
            if (auto* b = dynamic_cast<SpikeBomb*>(child); b && !b->is_queued_for_deletion()) bomb = b;
        ASSERT_NE(bomb, nullptr);
        EXPECT_EQ(bomb->get_target(), row.lands);
        EXPECT_EQ(bomb->get_damage(), p->skill_damage(45));
        EXPECT_EQ(bomb->credit.get(), p);
        EXPECT_EQ(bomb->origin(), Vector2(100, 100));
        // Halfway through the flight it is halfway along the ground; it rests on the point while it ticks.
        tick(12);
        // Ground covered is in proportion to the time flown, so the expected point is the same
        // share of the way from start to landing.
        const Vector2 part =
            Vector2(100, 100).lerp(row.lands, static_cast<float>(12 * STEP / SpikeBomb::FLIGHT));
        EXPECT_NEAR(bomb->get_position().x, part.x, 0.01);
        EXPECT_NEAR(bomb->get_position().y, part.y, 0.01);
        // 42 ticks in all: the flight is over but the fuse still burns, so the bomb exists and
        // lies on its point.
        tick(30);
        EXPECT_EQ(bomb->get_position(), row.lands);
        // Runs past the burst, so no bomb is left when the next row looks for its own.
        tick(60);
        p->free();
    }
}

TEST_F(SpikeBombTest, OneOnItsOwnSpotBurstsThereAndDrivesWhatStandsOnItDown) {
    Player* p = caster(PC::ENGINEER, 1, Vector2(0, -2000));
    // The thrower has left by the burst: the bomb still hurts and credits nobody.
    NightmareSpider* on = still(Vector2(300, 300));
    tick();
    auto* bomb = new SpikeBomb();
    bomb->set_position(Vector2(300, 300));
    // Start and landing are the same point, so the glide has no length and the burst lies exactly
    // under the creature.
    bomb->set_target(Vector2(300, 300));
    bomb->credit = p;
    entities->add_child(bomb);
    // Freed after the bomb is in the world, so its credit loses its player before the burst.
    p->free();
    session->mirrored.clear();
    tick(52);
    // No damage was set on this bomb, so the class's own figure applies.
    EXPECT_EQ(on->health, 1000 - SpikeBomb::DAMAGE);
    const auto* splash = last("ichor");
    ASSERT_NE(splash, nullptr);
    // A creature at the very centre gives no direction to be driven in. The effect then points
    // straight down, (0, 1), where normalising a zero offset would give nothing of use.
    EXPECT_EQ(splash->args[2], Variant(Vector2(0, 1)));
}

TEST_F(SpikeBombTest, AGuestsCopyNeitherGlidesNorBurstsAndRefusesWhatNoBombCarries) {
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    auto* bomb = new SpikeBomb();
    bomb->set_target(Vector2(40, 0));
    bomb->set_damage(30);
    bomb->set_elapsed(0.2);
    // Each bad value comes after a good one, so a refusal shows as the good value staying in
    // place.
    bomb->set_target(Vector2(NaN, 0));
    bomb->set_damage(-1);
    bomb->set_elapsed(NaN);
    bomb->set_elapsed(-0.5);
    EXPECT_EQ(bomb->get_target(), Vector2(40, 0));
    EXPECT_EQ(bomb->get_damage(), 30);
    EXPECT_DOUBLE_EQ(bomb->get_elapsed(), 0.2);
    EXPECT_EQ(SceneRegistry::instantiate(SpikeBomb::SCRIPT)->get_class(), StringName("SpikeBomb"));

    become_guest();
    NightmareSpider* near = still(Vector2(40, 0));
    entities->add_child(bomb);
    // Far past the time a working bomb needs, so the missing burst is no matter of waiting longer.
    tick(120);
    EXPECT_EQ(bomb->get_position(), Vector2());
    // The copy does not even count its own time: the 0.2 it was given is still there after all
    // those ticks.
    EXPECT_DOUBLE_EQ(bomb->get_elapsed(), 0.2);
    EXPECT_FALSE(bomb->has_burst());
    EXPECT_EQ(near->health, 1000);
}

// ---- the placed turret ----

TEST_F(EngineerTurretTest, ItShootsTheNearestAlongItsLaneAndNothingOutsideIt) {
    // Stands away from the lane used by the table and matters only for the second turret at the
    // end.
    fence(Vector2(-200, 100), Vector2(4, 80));
    struct Row {
        const char* what;
        std::vector<Vector2> creatures;
        int shot;  // index of the one it picks, -1 for none
    };
    // The turret at the origin watches +x; a creature is judged by its feet.
    const Row rows[] = {
        {"behind it", {Vector2(-40, 0)}, -1},
        {"level with it", {Vector2(0, 10)}, -1},
        {"26 px to the side", {Vector2(100, 26)}, 0},
        {"27 px to the side", {Vector2(100, 27)}, -1},
        {"beyond its range", {Vector2(300.5f, 0)}, -1},
        {"at its range", {Vector2(300, 0)}, 0},
        {"the nearer of two", {Vector2(200, 0), Vector2(120, -20)}, 1},
        {"of two as near, the later", {Vector2(150, 10), Vector2(150, -10)}, 1},
    };
    // One turret serves all rows. It looks along +x, reaches 300 px and takes in 26 px to either
    // side, both limits included. With two at the same distance the later one wins, so the order
    // in the list matters.
    EngineerTurret* t = turret(Vector2(), 0.0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<NightmareSpider*> made;
        for (Vector2 at : row.creatures) made.push_back(still(at));
        tick();
        // Asked for its target directly, so the answer does not hang on the wait between shots.
        NightmareSpider* picked = t->_target();
        EXPECT_EQ(picked, row.shot < 0 ? nullptr : made[static_cast<size_t>(row.shot)]);
        // Removed at once, or it would still be a candidate in the next row.
        for (NightmareSpider* s : made) s->free();
    }
    // One behind a fence across its lane is out of its sight.
    EngineerTurret* fenced = turret(Vector2(-300, 100), 0.0);
    // 150 px ahead and in the middle of the lane, so only the fence at x = -200 can keep it from
    // being picked.
    NightmareSpider* sheltered = still(Vector2(-150, 100));
    tick();
    EXPECT_EQ(fenced->_target(), nullptr);
    sheltered->free();
}

TEST_F(EngineerTurretTest, AShotAtACloseCreatureStartsNearerAndFliesShorter) {
    Player* owner = player(Vector2(-900, -900));
    // All three rows fit a start 18 px short of the creature, kept between 0 and 26: 30 gives 12,
    // 10 would give -8 and becomes 0, 120 would give 102 and becomes 26.
    const struct {
        float distance;
        float muzzle;
    } rows[] = {{30.0f, 12.0f}, {10.0f, 0.0f}, {120.0f, 26.0f}};
    const Vector2 at(500, 500);
    // A slanted bearing, so a mistake in either coordinate shows.
    const Vector2 forward = Vector2::from_angle(-2.0);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.distance);
        EngineerTurret* t = turret(at, -2.0, owner);
        NightmareSpider* close = still(at + forward * row.distance);
        session->mirrored.clear();
        // The shot is made during the tick and first flies on the next, so it is read where it starts.
        tick();
        const std::vector<TurretShot*> fired = shots();
        ASSERT_EQ(fired.size(), 1u);
        const Vector2 start = at + forward * row.muzzle;
        EXPECT_NEAR(fired[0]->get_position().x, start.x, 1e-3);
        EXPECT_NEAR(fired[0]->get_position().y, start.y, 1e-3);
        // What the shot skips at the start is taken off its flight, so it ends 300 px from the
        // turret whichever muzzle it used: 288 px of flight from 12.
        EXPECT_NEAR(fired[0]->get_remaining(), 300.0 - row.muzzle, 1e-4);
        EXPECT_NEAR(fired[0]->get_direction().x, forward.x, 1e-6);
        EXPECT_NEAR(fired[0]->get_direction().y, forward.y, 1e-6);
        EXPECT_EQ(fired[0]->get_damage(), 18);
        EXPECT_EQ(fired[0]->credit.get(), owner);
        EXPECT_DOUBLE_EQ(t->get_cooldown(), 1.5);
        EXPECT_DOUBLE_EQ(t->recoil(), 3.0);
        EXPECT_EQ(count("sfx", "whoosh_light"), 1);
        EXPECT_EQ(t->label_text(), String("TURRET  1.5s"));
        // It waits its interval before the next shot.
        for (TurretShot* s : fired) s->free();
        tick(static_cast<int>(std::lround(1.4 / STEP)));
        EXPECT_TRUE(shots().empty());
        EXPECT_EQ(t->label_text(), String("TURRET  0.1s"));
        t->free();
        close->free();
        tick();
    }
}

TEST_F(EngineerTurretTest, AFourthTurretTakesDownTheOldest) {
    Player* p = caster(PC::ENGINEER, 10);
    std::vector<ObjectRef<EngineerTurret>> placed;
    for (int i = 0; i < 4; ++i) {
        // A bearing of its own for each turret, read from the player at the cast, so the check
        // below can tell them apart.
        p->turret_bearing = 0.5 * i;
        PlayerSkillCasts::run(*p, StringName("turret"), Vector2(100.0f * i, 50), Vector2(1, 0), true);
        for (Node* child : entities->get_children())
            if (auto* t = dynamic_cast<EngineerTurret*>(child);
                t && !t->is_queued_for_deletion() &&
                std::find(placed.begin(), placed.end(), ObjectRef<EngineerTurret>(t)) == placed.end())
                placed.emplace_back(t);
    }
    ASSERT_EQ(placed.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        // The oldest can still be read here although the fourth has replaced it, because it leaves
        // the tree only with the tick below.
        EXPECT_EQ(placed[i]->get_position(), Vector2(100.0f * i, 50));
        EXPECT_DOUBLE_EQ(placed[i]->get_bearing(), 0.5 * i);
        EXPECT_EQ(placed[i]->owner_player.get(), p);
    }
    tick();
    EXPECT_EQ(placed[0].get(), nullptr);
    EXPECT_EQ(p->_engineer_turrets.size(), 3u);
    // One that went some other way is dropped from the count, so none of the standing three is taken.
    placed[1]->free();
    PlayerSkillCasts::run(*p, StringName("turret"), Vector2(0, 300), Vector2(1, 0), true);
    tick();
    EXPECT_NE(placed[2].get(), nullptr);
    EXPECT_NE(placed[3].get(), nullptr);
    EXPECT_EQ(p->_engineer_turrets.size(), 3u);
}

TEST_F(EngineerTurretTest, ItsLabelAndPictureFollowItsStateAndAGuestsCopyHoldsFire) {
    EngineerTurret* t = turret(Vector2(700, 0), 1.0);
    tick();
    ASSERT_NE(t->get_sprite(), nullptr);
    // The picture is not drawn facing along +x, so the angle it was drawn at is taken off the
    // bearing.
    EXPECT_NEAR(t->get_sprite()->get_rotation(), 1.0 - EngineerTurret::ART_FORWARD, 1e-6);
    EXPECT_FALSE(t->get_label()->is_visible());
    EXPECT_EQ(t->label_text(), String("TURRET  READY"));
    // 38 px below the turret's position still counts as pointing at it.
    pointer_at(Vector2(700, 38));
    tick();
    EXPECT_TRUE(t->get_label()->is_visible());
    EXPECT_EQ(t->get_label()->get_text(), String("TURRET  READY"));
    // None of these three values may be stored: the bearing stays 1.0 and the cooldown 0.
    t->set_bearing(std::numeric_limits<double>::infinity());
    t->set_cooldown(std::numeric_limits<double>::quiet_NaN());
    t->set_cooldown(-1.0);
    EXPECT_DOUBLE_EQ(t->get_bearing(), 1.0);
    EXPECT_DOUBLE_EQ(t->get_cooldown(), 0.0);
    EXPECT_EQ(SceneRegistry::instantiate(EngineerTurret::SCRIPT)->get_class(), StringName("EngineerTurret"));

    become_guest();
    EngineerTurret* copy = turret(Vector2(), 0.0);
    copy->set_cooldown(0.7);
    tough(Vector2(100, 0));
    // Long enough for a live turret to bring 0.7 s visibly down, so the unchanged figure shows
    // that a guest's copy does not count.
    tick(30);
    EXPECT_TRUE(shots().empty());
    EXPECT_DOUBLE_EQ(copy->get_cooldown(), 0.7);
    copy->set_bearing(0.4);
    // No tick has run since the bearing was set, so the setter must turn the picture itself.
    EXPECT_NEAR(copy->get_sprite()->get_rotation(), 0.4 - EngineerTurret::ART_FORWARD, 1e-6);
}

TEST_F(EngineerTurretTest, ThePreviewShowsAtThePointerOnlyWhileTheTurretIsArmedAndUsable) {
    Player* p = caster(PC::ENGINEER, 1);
    // The preview is a child of the player and is found by name. The cast gives null if that node
    // is missing or of another type, and the check below stops the test there.
    auto* preview = dynamic_cast<TurretPlacement*>(p->get_node("TurretPlacement"));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->player.get(), p);
    pointer_at(Vector2(250, -120));
    tick();
    EXPECT_FALSE(preview->is_visible());
    // Arms the skill straight through the fixture's access, without a key press, so only the
    // preview's own conditions are tested.
    PlayerInputTestAccess::armed(*p) = StringName("turret");
    tick();
    EXPECT_TRUE(preview->is_visible());
    EXPECT_EQ(preview->get_global_position(), Vector2(250, -120));
    EXPECT_GE(preview->get_z_index(), 10);
    // Each row switches one hindrance on and off again, so a later row never inherits an earlier
    // one.
    const struct {
        const char* what;
        std::function<void(bool)> set;
    } rows[] = {
        {"fallen", [p](bool on) { p->dead = on; }},
        {"busy", [p](bool on) { p->set_busy(on); }},
        {"locked", [p](bool on) { p->set_controls_locked(on); }},
        {"a guest's, on the host",
         [this, p](bool on) {
             // It takes all three: a session that is active and playing, and a player with a
             // nonzero network id.
             session->active = on;
             session->playing = on;
             p->network_id = on ? 7 : 0;
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        row.set(true);
        // Armed again after the hindrance is on, in case switching it on has put the skill away.
        // The refusal must come from the hindrance and not from an empty hand.
        PlayerInputTestAccess::armed(*p) = StringName("turret");
        EXPECT_FALSE(preview->wanted());
        row.set(false);
        // With the skill still armed and the hindrance gone, the preview must be wanted again,
        // which shows that nothing else was blocking it.
        EXPECT_TRUE(preview->wanted());
    }
}
