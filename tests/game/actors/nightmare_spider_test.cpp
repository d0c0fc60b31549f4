/*
 * Checks how a creature's numbers, art, physics shapes and drawn parts follow from its breed,
 * variant, level and curse, and which replicated values it accepts. Most tests build a creature
 * through the fixture, which configures it first and then adds it to a scene tree, because
 * entering the tree is what forms its numbers. A few keep a bare creature outside the tree to look
 * at its fields alone. The quest log has to be in the tree before a creature is made if the curse
 * is to hold from birth. Expected values are literals or short products written here, so changing
 * a multiplier means working them out again.
 */
#include "game/actors/nightmare_spider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/physics/area2d.h"
#include "engine/physics/capsule_shape2d.h"
#include "engine/physics/circle_shape2d.h"
#include "engine/physics/collision_shape2d.h"
#include "engine/physics/physics_space2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "game/quests/quest_log.h"
#include "game/world/nightmare_wave.h"
#include "tests/game/actors/nightmare_spider_test_access.h"
#include "tests/support/resource_root.h"

namespace {

using Spider = NightmareSpider;

// GoogleTest builds a fresh fixture for each test, so no creature, quest log or curse carries over
// from one test to the next.
class NightmareSpiderTest : public testing::Test {
protected:
    void SetUp() override {
        entities = new Node();
        entities->set_name("Entities");
        tree.get_root()->add_child(entities);
    }

    // The setup callback runs before add_child because strength, pace, wave and destination are
    // read when the creature enters the tree. Set afterwards they would miss the forming: a wave
    // level raised later leaves health as it was.
    Spider* make(int breed, int variant, const std::function<void(Spider&)>& setup = {}) {
        auto* s = new Spider();
        s->set_breed(breed);
        s->set_variant(variant);
        if (setup) setup(*s);
        entities->add_child(s);
        return s;
    }

    // The cursed flag is set before the log joins the tree, so it is already in force for the next
    // creature made. Creatures already standing are not touched by adding the log.
    QuestLog* add_quest_log(bool cursed) {
        auto* log = new QuestLog();
        log->cursed = cursed;
        tree.get_root()->add_child(log);
        return log;
    }

    SceneTree tree;
    Node* entities = nullptr;
};

// The rows are filled by position, so the order of these fields must match the order of the
// numbers in the table.
struct Derived {
    int breed;
    int variant;
    int health;
    int bite;
    int experience;
    double speed;
    double reach;
    double radius;
    double width;
    // A length like the others and scaled by size, but negative: -60 at hard size 1.3 gives -78.
    double bar;
    double lunge;
    double size;
};

}  // namespace

// Every breed and variant without strength or curse, worked out by hand from the breed and variant
// multipliers: rounding per stat, size on the lengths, and the general speed-up on top of the variant's.
TEST_F(NightmareSpiderTest, EveryBreedAndVariantFormsItsNumbers) {
    // Health is multiplied by 1, 1.7 or 2.6, bite by 1, 1.4 or 1.9, experience by 1, 2 or 3.5, and
    // each is rounded to a whole number with halves going up. A stalker's 18 health gives 30.6, so
    // 31, and its 5 experience gives 17.5, so 18. Lengths grow by 1.3 and 1.55 and stay
    // fractional.
    const Derived rows[] = {
        {Spider::WEAVER, Spider::NORMAL, 60, 18, 20, 77.05, 44, 12, 100, -60, 16, 1.190},
        {Spider::WEAVER, Spider::HARD, 102, 25, 40, 81.67, 57.2, 15.6, 130, -78, 20.8, 1.548},
        {Spider::WEAVER, Spider::INSANE, 156, 34, 70, 87.84, 68.2, 18.6, 155, -93, 24.8, 1.845},
        {Spider::STALKER, Spider::NORMAL, 18, 8, 5, 172.5, 24, 5, 38, -30, 9, 0.452},
        {Spider::STALKER, Spider::HARD, 31, 11, 10, 182.85, 31.2, 6.5, 49.4, -39, 11.7, 0.588},
        {Spider::STALKER, Spider::INSANE, 47, 15, 18, 196.65, 37.2, 7.75, 58.9, -46.5, 13.95, 0.701},
        {Spider::SPITTER, Spider::NORMAL, 45, 12, 25, 89.7, 300, 10, 78, -65, 0, 0.929},
        {Spider::SPITTER, Spider::HARD, 77, 17, 50, 95.08, 390, 13, 101.4, -84.5, 0, 1.207},
        {Spider::SPITTER, Spider::INSANE, 117, 23, 88, 102.26, 465, 15.5, 120.9, -100.75, 0, 1.439},
        {Spider::WEB_SPITTER, Spider::NORMAL, 45, 0, 25, 89.7, 300, 10, 78, -65, 0, 0.929},
        {Spider::WEB_SPITTER, Spider::HARD, 77, 0, 50, 95.08, 390, 13, 101.4, -84.5, 0, 1.207},
        {Spider::WEB_SPITTER, Spider::INSANE, 117, 0, 88, 102.26, 465, 15.5, 120.9, -100.75, 0, 1.439},
    };
    for (const Derived& r : rows) {
        SCOPED_TRACE(testing::Message() << "breed " << r.breed << " variant " << r.variant);
        Spider* s = make(r.breed, r.variant);
        EXPECT_EQ(s->max_health, r.health);
        EXPECT_EQ(s->health, r.health);
        EXPECT_EQ(s->bite(), r.bite);
        EXPECT_EQ(s->experience, r.experience);
        // The table holds speeds cut to two decimals, so the tolerance covers that rounding: a
        // hard weaver is 67 x 1.06 x 1.15 = 81.673 against 81.67.
        EXPECT_NEAR(s->speed, r.speed, 0.006);
        EXPECT_NEAR(s->reach, r.reach, 1e-9);
        EXPECT_NEAR(s->stats().radius, r.radius, 1e-9);
        EXPECT_NEAR(s->stats().width, r.width, 1e-9);
        EXPECT_NEAR(s->stats().bar, r.bar, 1e-9);
        EXPECT_NEAR(s->stats().lunge, r.lunge, 1e-9);
        // The factor is the width divided by 84, so 130 gives 1.5476, listed as 1.548. The
        // tolerance allows for the third decimal.
        EXPECT_NEAR(s->size_factor(), r.size, 0.0006);
        EXPECT_EQ(s->is_spitter(), r.breed == Spider::SPITTER || r.breed == Spider::WEB_SPITTER);
        EXPECT_FALSE(s->is_cursed());
    }
}

TEST_F(NightmareSpiderTest, ArtFolderFollowsBreedAndVariant) {
    // Indexed by the raw breed and variant values, so rows and columns must keep the order of the
    // enums, and the table must grow along with either count or the loops read past its end. A
    // folder does not identify a breed: "red" serves three of them.
    const char* expected[4][3] = {{"purple", "green", "red"},
                                  {"black", "grey", "red"},
                                  {"green", "grey", "red"},
                                  {"grey", "black", "purple"}};
    for (int b = 0; b < Spider::BREED_COUNT; ++b)
        for (int v = 0; v < Spider::VARIANT_COUNT; ++v) {
            // Never added to the tree, which shows that the folder name depends on the two setters
            // alone.
            Spider s;
            s.set_breed(b);
            s.set_variant(v);
            EXPECT_EQ(s.art(), expected[b][v]) << b << " " << v;
        }
    EXPECT_EQ(Spider::sheet_path("grey", Spider::SHEET_HIT), "assets/spiders/grey/GetHit.png");
    EXPECT_EQ(Spider::sheet_path("red", Spider::SHEET_DIE), "assets/spiders/red/Die.png");
}

// Every breed and variant finds its five generated sheets, each a grid tall enough for its frames.
TEST_F(NightmareSpiderTest, EveryBreedAndVariantLoadsItsGeneratedSheets) {
    // Has to be in place before the first creature is made, since the sheets are looked up under
    // this root, and stays until the test ends.
    ScopedResourceRoot generated(QUORVEL_RESOURCE_ROOT);
    for (int b = 0; b < Spider::BREED_COUNT; ++b)
        for (int v = 0; v < Spider::VARIANT_COUNT; ++v) {
            Spider* s = make(b, v);
            for (int i = 0; i < Spider::SHEET_COUNT; ++i) {
                SCOPED_TRACE(Spider::sheet_path(s->art(), i));
                const auto& sheet = s->sheet(i);
                ASSERT_NE(sheet, nullptr);
                // A sheet can be non-null and still be only a placeholder, so the pointer check
                // above does not prove that the file was found.
                EXPECT_FALSE(sheet->is_placeholder());
                EXPECT_EQ(sheet->get_width(), Spider::SHEET_CELL * Spider::SHEET_COLUMNS);
                EXPECT_EQ(sheet->get_height() % Spider::SHEET_CELL, 0);
                const int rows = Spider::sheet_rows(sheet.get());
                // Together the two checks demand the smallest grid that holds the frames. With
                // three columns, seven frames need exactly three rows: 3 x 3 covers them and 2 x 3
                // does not.
                EXPECT_GE(rows * Spider::SHEET_COLUMNS, Spider::SHEETS[i].frames);
                EXPECT_LT((rows - 1) * Spider::SHEET_COLUMNS, Spider::SHEETS[i].frames);
            }
            EXPECT_EQ(s->sprite()->get_vframes(), 3);
            s->queue_free();
        }
}

// Strength comes from the wave when there is one, else from the creature's own level; each step rounds
// on its own, so a hard stalker of a level-20 wave has 46 health rather than 45.
TEST_F(NightmareSpiderTest, StrengthScalesWaveAndWildCreaturesButNeverGuards) {
    NightmareWave wave;
    wave.level = 20;
    // The level step starts from the already rounded variant numbers. Health 102 becoming 150
    // means a factor of about 1.47; the same factor turns a stalker's rounded 31 into 46, whereas
    // the unrounded 30.6 would end at 45.
    Spider* weaver = make(Spider::WEAVER, Spider::HARD, [&](Spider& s) { s.wave = &wave; });
    EXPECT_EQ(weaver->health, 150);
    EXPECT_EQ(weaver->bite(), 32);
    // Speed is not rounded at any step: base 67, then 1.057 for level 20, 1.06 for the hard
    // variant and 1.15 for the general speed-up.
    EXPECT_NEAR(weaver->speed, 67 * 1.057 * 1.06 * 1.15, 1e-9);
    EXPECT_NEAR(weaver->speed, 86.33, 0.005);

    Spider* stalker = make(Spider::STALKER, Spider::HARD, [](Spider& s) { s.strength_level = 20; });
    EXPECT_EQ(stalker->health, 46);
    EXPECT_EQ(stalker->max_health, 46);

    // The wave's level wins over a level the creature carries.
    Spider* led = make(Spider::STALKER, Spider::HARD, [&](Spider& s) {
        s.wave = &wave;
        // A level far above the wave's, so the health of 46 can only come from the wave's 20.
        s.strength_level = 57;
    });
    EXPECT_EQ(led->health, 46);

    // With neither a wave nor a level of its own, the hunter flag adds nothing: 156 and 34 are the
    // plain insane weaver's numbers.
    Spider* guard = make(Spider::WEAVER, Spider::INSANE, [](Spider& s) { s.hunter = true; });
    EXPECT_EQ(guard->health, 156);
    EXPECT_EQ(guard->bite(), 34);

    // A creature keeps the numbers it was formed with when the level later rises.
    wave.level = 57;
    EXPECT_EQ(weaver->health, 150);

    // Pace multiplies the speed only.
    Spider* quick = make(Spider::STALKER, Spider::NORMAL, [](Spider& s) { s.pace = 0.85; });
    EXPECT_NEAR(quick->speed, 150 * 0.85 * 1.15, 1e-9);
    EXPECT_EQ(quick->health, 18);
}

TEST_F(NightmareSpiderTest, WebSpitterNeverBites) {
    add_quest_log(true);
    for (int v = 0; v < Spider::VARIANT_COUNT; ++v)
        for (int level : {0, 20, 57}) {
            Spider* s = make(Spider::WEB_SPITTER, v, [&](Spider& c) { c.strength_level = level; });
            EXPECT_TRUE(s->is_cursed());
            // The base bite is 0 and each step multiplies it, so neither level nor curse may lift
            // it, for instance through a minimum of one.
            EXPECT_EQ(s->bite(), 0) << v << " " << level;
        }
}

TEST_F(NightmareSpiderTest, CreatureBornUnderTheCurseIsCursedAtOnce) {
    // Made before the quest log exists, as the control for the one made after it.
    Spider* before = make(Spider::WEAVER, Spider::NORMAL);
    add_quest_log(true);
    Spider* s = make(Spider::WEAVER, Spider::NORMAL);
    EXPECT_TRUE(s->is_cursed());
    // The curse multiplies health by 1.3, so 60 becomes 78, and the creature starts full. Bite
    // goes up by 1.25: 18 becomes 22.5, which rounds up to 23.
    EXPECT_EQ(s->max_health, 78);
    EXPECT_EQ(s->health, 78);
    EXPECT_EQ(s->bite(), 23);
    // Experience and speed are not part of the curse.
    EXPECT_EQ(s->experience, 20);
    EXPECT_NEAR(s->speed, 77.05, 1e-9);
    // One created before the curse is untouched until the quest log curses it.
    EXPECT_FALSE(before->is_cursed());
    EXPECT_EQ(before->max_health, 60);
}

TEST_F(NightmareSpiderTest, CurseKeepsTheShareOfHealthOnceAndSparesTheDead) {
    // The log is present but not cursed, so creatures are born plain and the test decides when
    // apply_curse runs.
    add_quest_log(false);
    Spider* s = make(Spider::WEAVER, Spider::NORMAL);
    EXPECT_FALSE(s->is_cursed());
    s->health = 1;
    s->apply_curse();
    // The share is kept, not the missing amount: 78 x 1 / 60 = 1.3, which rounds to 1, although
    // the maximum rose by 18.
    EXPECT_EQ(s->health, 1);
    EXPECT_EQ(s->max_health, 78);
    EXPECT_EQ(s->bite(), 23);
    // A second call has to change nothing. Applied twice, the maximum would reach 101 and the bite
    // 29.
    s->apply_curse();
    EXPECT_EQ(s->max_health, 78);
    EXPECT_EQ(s->bite(), 23);

    Spider* half = make(Spider::STALKER, Spider::HARD);
    half->health = 15;  // 15 of 31
    half->apply_curse();
    EXPECT_EQ(half->max_health, 40);  // 31 x 1.3 = 40.3
    // The share is taken from the rounded maximum of 40. Using 40.3 would give 19.5 and round up
    // to 20.
    EXPECT_EQ(half->health, 19);      // 40 x 15 / 31 = 19.35
    EXPECT_EQ(half->bite(), 14);      // 11 x 1.25 = 13.75

    Spider* gone = make(Spider::WEAVER, Spider::NORMAL);
    // The dead flag is set by hand, without any combat. The curse must leave such a creature
    // entirely alone, its maximum and bite included, not just its health.
    gone->dead = true;
    gone->health = 0;
    gone->apply_curse();
    EXPECT_FALSE(gone->is_cursed());
    EXPECT_EQ(gone->max_health, 60);
    EXPECT_EQ(gone->bite(), 18);
}

TEST_F(NightmareSpiderTest, JoinsItsGroupsAndRemembersHome) {
    Spider* s = make(Spider::SPITTER, Spider::NORMAL, [](Spider& c) { c.destination = Vector2(300, -40); });
    for (const char* g : {"melee_targets", "nightmare_spiders", "reveal_behind_props"})
        EXPECT_TRUE(s->is_in_group(g)) << g;
    // The destination given before entering the tree becomes home, even though the creature's own
    // position was never set.
    EXPECT_EQ(s->home(), Vector2(300, -40));
}

// The body meets the world and structures on the creatures' layer; the hurtbox is what shots look for,
// reaching from just below the feet to two thirds of the width above them.
TEST_F(NightmareSpiderTest, BodyAndHurtboxSitOnTheirLayers) {
    Spider* s = make(Spider::WEAVER, Spider::HARD);
    s->set_position(Vector2(500, 500));
    EXPECT_EQ(s->get_collision_layer(), 4u);
    // The mask leaves out 4, the creatures' own layer, so one creature's body is not among the
    // things another looks for when it moves.
    EXPECT_EQ(s->get_collision_mask(), 1u | 8u);
    // An assertion rather than an expectation, because the next line indexes the first shape.
    ASSERT_EQ(s->get_shape_nodes().size(), 1u);
    auto* circle = dynamic_cast<CircleShape2D*>(s->get_shape_nodes()[0]->get_shape().get());
    ASSERT_NE(circle, nullptr);
    EXPECT_NEAR(circle->get_radius(), 15.6, 1e-5);

    auto* box = s->get_node_as<Area2D>("RangedHurtbox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box, s->hurtbox());
    EXPECT_EQ(box->get_collision_layer(), 32u);
    EXPECT_EQ(box->get_collision_mask(), 0u);
    // The area only waits to be found: it has no mask and does not monitor, yet stays monitorable
    // so that queries can see it.
    EXPECT_FALSE(box->is_monitoring());
    EXPECT_TRUE(box->is_monitorable());
    ASSERT_EQ(box->get_shape_nodes().size(), 1u);
    auto* capsule = dynamic_cast<CapsuleShape2D*>(box->get_shape_nodes()[0]->get_shape().get());
    ASSERT_NE(capsule, nullptr);
    EXPECT_NEAR(capsule->get_radius(), 26.0, 1e-4);  // 0.2 x 130
    EXPECT_NEAR(capsule->get_height(), 93.6, 1e-4);  // 0.72 x 130

    tree.advance(1.0 / 60.0);
    PhysicsSpace2D* space = PhysicsSpace2D::of(s);
    ASSERT_NE(space, nullptr);
    // Asks as a shot would, for areas on the ranged layer and not for bodies, and counts only this
    // creature's own hurtbox as a hit.
    auto shot_hits = [&](Vector2 at) {
        PhysicsPointQueryParameters2D q;
        q.position = at;
        q.collision_mask = Spider::RANGED_LAYER;
        q.collide_with_bodies = false;
        q.collide_with_areas = true;
        for (const PhysicsShapeResult2D& r : space->intersect_point(q))
            if (r.collider == box) return true;
        return false;
    };
    const float w = 130.0f;
    // The probes sit 2.6 apart around each edge. The top lies between 85.8 and 88.4 above the
    // origin and the bottom between 5.2 and 7.8 below it, which fits the capsule's height of 93.6.
    // A creature that drifted even slightly during the tick would upset them.
    EXPECT_TRUE(shot_hits(Vector2(500, 500 - 0.66f * w)));
    EXPECT_FALSE(shot_hits(Vector2(500, 500 - 0.68f * w)));
    EXPECT_TRUE(shot_hits(Vector2(500, 500 + 0.04f * w)));
    EXPECT_FALSE(shot_hits(Vector2(500, 500 + 0.06f * w)));

    // A walker on the world's layer finds the body; the hurtbox is not a body.
    PhysicsPointQueryParameters2D body;
    body.position = Vector2(500, 500);
    body.collision_mask = 4;
    auto found = space->intersect_point(body);
    // Exactly one result: the hurtbox lies over the same point, but its layer is 32 and it is an
    // area, so this query passes it by.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].collider, s);
}

TEST_F(NightmareSpiderTest, SpriteStandsOnTheFeetAtTheBreedsScale) {
    Spider* s = make(Spider::STALKER, Spider::INSANE);
    Sprite2D* sprite = s->sprite();
    ASSERT_NE(sprite, nullptr);
    // Stalker width 38 x 1.55. The scale divides it by 150, giving about 0.393, and the lift grows
    // with the size factor 1.55 to -10.85.
    const double w = 58.9;
    const double scale = w / 150.0;
    const double lift = -7 * 1.55;
    EXPECT_NEAR(sprite->get_scale().x, scale, 1e-5);
    EXPECT_NEAR(sprite->get_position().y, lift, 1e-5);
    // The cell's feet, drawn through the offset, scale and position, land on the creature's origin.
    const Vector2 feet_from_centre = Spider::SHEET_FEET - Vector2(128, 128);
    // Frames are drawn around the cell's centre, so the feet are measured from there. The offset
    // is in sheet pixels, before scaling, and has to undo the lift as well: 10.85 / 0.393 is about
    // 27.6 pixels.
    const Vector2 drawn =
        (feet_from_centre + sprite->get_offset()) * static_cast<float>(scale) + sprite->get_position();
    EXPECT_NEAR(drawn.x, 0.0, 1e-4);
    EXPECT_NEAR(drawn.y, 0.0, 1e-4);
    EXPECT_EQ(sprite->get_hframes(), 3);
    EXPECT_EQ(sprite->get_texture_filter(), Texture2D::FILTER_LINEAR_MIPMAP);
    // Only the range is fixed; the creature may begin on any of the seven idle frames.
    EXPECT_GE(sprite->get_frame(), 0);
    EXPECT_LT(sprite->get_frame(), 7);
    EXPECT_EQ(sprite->get_texture(), s->sheet(Spider::SHEET_IDLE));

    ASSERT_NE(s->eye_glow(), nullptr);
    // The glow's place is given in sheet pixels and scaled with the sprite, about 11.8 across and
    // 14.5 up here, so it stays on the eyes at every size.
    EXPECT_NEAR(s->eye_glow()->get_position().x, 30 * scale, 1e-4);
    EXPECT_NEAR(s->eye_glow()->get_position().y, -37 * scale, 1e-4);
    EXPECT_EQ(s->eye_glow()->get_modulate().a, 0.0f);
    EXPECT_NEAR(s->eye_glow()->get_scale().x, 0.55 * 0.701, 1e-3);

    ASSERT_NE(s->shadow(), nullptr);
    // The shadow follows width / 84, the size factor, not the sprite's scale, and is flatter than
    // it is wide.
    EXPECT_NEAR(s->shadow()->get_scale().x, 0.62 * w / 84.0, 1e-4);
    EXPECT_NEAR(s->shadow()->get_scale().y, 0.42 * w / 84.0, 1e-4);
    EXPECT_EQ(s->shadow()->get_position(), Vector2(0, 2));
    EXPECT_NEAR(s->shadow()->get_modulate().a, 0.85, 1e-6);
}

// A guest's copy takes its identity and numbers from the host's messages; numbers that name nothing or
// would poison the frame maths are refused and the copy keeps what it had.
TEST_F(NightmareSpiderTest, HostileReplicatedValuesAreRefused) {
    // Kept out of the tree so that nothing forms its numbers. Its fields hold their defaults, and
    // a refused value shows up as a default left unchanged.
    Spider s;
    EXPECT_TRUE(s.set("breed", Variant(int64_t(Spider::SPITTER))));
    EXPECT_TRUE(s.set("variant", Variant(int64_t(Spider::INSANE))));
    // The range check must come before narrowing to int: the low 32 bits of 1 << 40 are 0, which
    // would pass as a valid breed.
    for (int64_t bad : {int64_t(-1), int64_t(4), int64_t(1) << 40}) s.set("breed", Variant(bad));
    for (int64_t bad : {int64_t(-1), int64_t(3), int64_t(99)}) s.set("variant", Variant(bad));
    EXPECT_FALSE(s.set("breed", Variant("weaver")));
    EXPECT_EQ(s.breed(), Spider::SPITTER);
    EXPECT_EQ(s.variant(), Spider::INSANE);
    EXPECT_EQ(s.art(), "red");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Good values go in first, so that a refusal has something to keep which differs from the
    // default.
    s.set("speed", Variant(95.5));
    s.set("strike_time", Variant(0.2));
    for (double bad : {nan, inf, -inf}) {
        s.set("speed", Variant(bad));
        s.set("strike_time", Variant(bad));
        s.set("_stagger", Variant(bad));
        s.set("_snared", Variant(bad));
        s.set("_bite_hold", Variant(bad));
        // One bad component is enough to refuse the whole vector, whether it is x, as here, or y,
        // as in the next line.
        s.set("_heading", Variant(Vector2(static_cast<float>(bad), 0)));
        s.set("_strike_direction", Variant(Vector2(0, static_cast<float>(bad))));
    }
    s.set("speed", Variant(-3.0));
    s.set("_stagger", Variant(-1.0));
    // Cut to 32 bits, the second value would be a plausible 5 and the third 0, so both catch a
    // check made after narrowing.
    for (int64_t bad : {int64_t(-5), (int64_t(1) << 32) + 5, int64_t(1) << 40}) {
        s.set("max_health", Variant(bad));
        s.set("health", Variant(bad));
        s.set("experience", Variant(bad));
    }
    EXPECT_EQ(s.speed, 95.5);
    EXPECT_EQ(s.strike_time, 0.2);
    EXPECT_EQ(s.get_stagger(), 0.0);
    EXPECT_EQ(s.get_snared(), 0.0);
    EXPECT_EQ(s.get_bite_hold(), 0.0);
    EXPECT_EQ(s.get_heading(), Vector2(0, 1));
    EXPECT_EQ(s.get_strike_direction(), Vector2(0, 1));
    EXPECT_EQ(s.max_health, 0);
    EXPECT_EQ(s.health, 0);
    EXPECT_EQ(s.experience, 0);

    // Good values of every replicated field arrive under their own names.
    EXPECT_TRUE(s.set("hunter", Variant(true)));
    EXPECT_TRUE(s.set("max_health", Variant(int64_t(117))));
    EXPECT_TRUE(s.set("health", Variant(int64_t(90))));
    EXPECT_TRUE(s.set("experience", Variant(int64_t(88))));
    // Each field arrives on its own: dead is taken while health is 90, and health is still 90
    // afterwards.
    EXPECT_TRUE(s.set("dead", Variant(true)));
    EXPECT_TRUE(s.set("_heading", Variant(Vector2(-1, 0))));
    EXPECT_TRUE(s.set("_bitten", Variant(true)));
    EXPECT_TRUE(s.hunter);
    EXPECT_EQ(s.max_health, 117);
    EXPECT_EQ(s.health, 90);
    EXPECT_EQ(s.experience, 88);
    EXPECT_TRUE(s.dead);
    EXPECT_EQ(s.get_heading(), Vector2(-1, 0));
    EXPECT_TRUE(NightmareSpiderTestAccess::bitten(s));
}
