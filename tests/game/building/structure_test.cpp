/*
 * Checks what structures have in common: the layer and shapes of each kind, health and repair, the
 * worn tint, the bar, and the stages of being taken down. Structures are made from their blueprint
 * by place() and read back through their nodes, through physics queries, or through the effects
 * the session recorded. The dismantling test depends on the order within a frame, so it looks from
 * two hooks, one in the physics step and one in the frame's processing. The last fixture sets
 * structures on a wave's grid to see which of them block a route.
 */
#include "game/building/structure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/physics/circle_shape2d.h"
#include "engine/physics/collision_shape2d.h"
#include "engine/physics/physics_space2d.h"
#include "engine/physics/rectangle_shape2d.h"
#include "engine/ui/progress_bar.h"
#include "game/building/blueprint.h"
#include "game/building/fence.h"
#include "game/ui/ui_style.h"
#include "tests/game/building/structure_fixture.h"
#include "tests/game/world/route_grid_fixture.h"
#include "tests/support/tick_hook.h"

namespace {

// Runs a callback in the frame's processing, after the physics ticks and before the frame's frees.
class FrameHook : public Node {
public:
    // May be left empty, in which case the frame passes without a call; a test can set it from
    // inside a physics step.
    std::function<void()> on_frame;
    void _process(double) override {
        if (on_frame) on_frame();
    }
};

// Looks at direct children only and answers the first shape, or null when there is none, as with a
// ghost.
CollisionShape2D* body_shape(Structure* s) {
    for (Node* child : s->get_children())
        if (auto* shape = dynamic_cast<CollisionShape2D*>(child)) return shape;
    return nullptr;
}

// The bodies a shape query on `mask` meets about a point.
std::vector<Node*> met(Node* in_world, Vector2 at, uint32_t mask) {
    PhysicsShapeQueryParameters2D query;
    // With a radius of 4 px a hit means a body at the point itself or right beside it. The query
    // below answers at most 8 hits.
    query.shape = std::make_shared<CircleShape2D>(4.0f);
    query.transform.origin = at;
    query.collision_mask = mask;
    std::vector<Node*> found;
    for (const auto& hit : PhysicsSpace2D::of(in_world)->intersect_shape(query, 8))
        found.push_back(hit.collider);
    return found;
}

// Gives both kinds of shape one comparable form: a rectangle's size, or a circle's radius twice,
// so a trap of radius 15 reads (15, 15). A null or other shape gives (-1, -1), which matches no
// row.
Vector2 size_of(const Shape2DRef& shape) {
    if (auto* r = dynamic_cast<RectangleShape2D*>(shape.get())) return r->get_size();
    if (auto* c = dynamic_cast<CircleShape2D*>(shape.get())) return Vector2(c->get_radius(), c->get_radius());
    return Vector2(-1, -1);
}

constexpr double DEG = M_PI / 180.0;

}  // namespace

class StructureTest : public StructureFixture {};

// Each kind's body takes its own layer and shape; its placement shape is what build mode tests.
TEST_F(StructureTest, EachKindTakesItsOwnLayerBodyFootprintAndBarHeight) {
    struct Row {
        const char* id;
        int64_t facing;
        uint32_t layer;
        Vector2 body;       // rectangle length and thickness, or a circle's radius twice
        Vector2 footprint;  // the same for the placement shape
        double angle;       // of both, in degrees
        double bar;
    };
    // A diagonal fence reaches 32 px on both axes, so half of it is 32 times the root of 2 and the
    // whole about 90.5.
    const float diagonal = 2.0f * std::sqrt(2.0f) * 32.0f;
    // A fence's body is 2 shorter than its span, 64 - 2 = 62, and its placement shape 14 shorter,
    // 64 - 14 = 50. The shorter shape lets two fences share an end post without overlapping. Each
    // facing turns both shapes by another -45 degrees.
    const Row rows[] = {
        {"fence", 0, 8, {62, 8}, {50, 8}, 0.0, -56},
        {"fence", 1, 8, {diagonal - 2, 8}, {diagonal - 14, 8}, -45.0, -56},
        {"fence", 2, 8, {62, 8}, {50, 8}, -90.0, -56},
        {"fence", 3, 8, {diagonal - 2, 8}, {diagonal - 14, 8}, -135.0, -56},
        {"trap", 0, 16, {15, 15}, {15, 15}, 0.0, -16},
        {"spikes", 0, 16, {24, 24}, {24, 24}, 0.0, -46},
        {"tar", 0, 16, {14, 14}, {14, 14}, 0.0, -30},
        {"night_watch", 0, 16, {14, 14}, {14, 14}, 0.0, -90},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.id << " facing " << row.facing);
        Structure* s = place(StringName(row.id), Vector2(100, 100), row.facing);
        EXPECT_EQ(s->get_collision_layer(), row.layer);
        // An empty mask: a structure is found by others and looks for nothing itself.
        EXPECT_EQ(s->get_collision_mask(), 0u);
        EXPECT_EQ(s->health, s->max_health);
        CollisionShape2D* body = body_shape(s);
        ASSERT_NE(body, nullptr);
        // Body and placement shape are measured separately because only the fence has two
        // different sizes; for the other kinds here they agree.
        const Vector2 made = size_of(body->get_shape());
        EXPECT_NEAR(made.x, row.body.x, 1e-3);
        EXPECT_NEAR(made.y, row.body.y, 1e-3);
        EXPECT_NEAR(body->get_rotation(), row.angle * DEG, 1e-5);
        const Vector2 foot = size_of(s->footprint());
        EXPECT_NEAR(foot.x, row.footprint.x, 1e-3);
        EXPECT_NEAR(foot.y, row.footprint.y, 1e-3);
        EXPECT_NEAR(s->footprint_rotation(), row.angle * DEG, 1e-5);
        EXPECT_DOUBLE_EQ(s->_bar_height(), row.bar);
        EXPECT_TRUE(s->is_in_group(StringName("structures")));
        s->free();
    }
}

TEST_F(StructureTest, APlainStructureStopsNothingAndHasAHundredHealth) {
    // Made without a blueprint, so these are the defaults a kind starts from. The health is read
    // only after it has entered the tree, the rest before.
    auto* bare = new Structure();
    EXPECT_EQ(bare->get_collision_layer(), 0u);
    EXPECT_EQ(bare->get_collision_mask(), 0u);
    EXPECT_EQ(bare->max_health, 100);
    EXPECT_DOUBLE_EQ(bare->_bar_height(), -40.0);
    EXPECT_EQ(bare->footprint(), nullptr);
    entities->add_child(bare);
    EXPECT_EQ(bare->health, 100);
}

TEST_F(StructureTest, ItsRecordFacingAndHealthAreReachableByName) {
    Structure* s = place(Blueprint::FENCE, Vector2(0, 0), 2);
    EXPECT_EQ(s->get("blueprint"), Variant(StringName("fence")));
    EXPECT_EQ(s->get("facing"), Variant(int64_t{2}));
    EXPECT_EQ(s->get("health"), Variant(int64_t{120}));
    EXPECT_EQ(s->get("max_health"), Variant(int64_t{120}));
    // Setting by name reaches the same member that the code reads directly.
    EXPECT_TRUE(s->set("health", Variant(int64_t{30})));
    EXPECT_EQ(s->health, 30);
    EXPECT_TRUE(s->set("blueprint", Variant(StringName("trap"))));
    EXPECT_EQ(s->blueprint, Blueprint::find(Blueprint::TRAP));
    // An id with no blueprint is still accepted by set(), but it leaves the pointer null, and
    // get() then answers an empty name. Code that reads the blueprint has to allow for null.
    EXPECT_TRUE(s->set("blueprint", Variant(StringName("walls"))));
    EXPECT_EQ(s->blueprint, nullptr);
    EXPECT_EQ(s->get("blueprint"), Variant(StringName()));
}

// A ghost is only drawn: no group, no body, no health, and nothing that finds bodies meets it.
TEST_F(StructureTest, AGhostIsInNoGroupAndHasNoBody) {
    Structure* ghost = place(Blueprint::FENCE, Vector2(0, 0), 1, true);
    tick();
    EXPECT_FALSE(ghost->is_in_group(StringName("structures")));
    EXPECT_EQ(body_shape(ghost), nullptr);
    EXPECT_EQ(ghost->get_collision_layer(), 0u);
    EXPECT_EQ(ghost->get_collision_mask(), 0u);
    EXPECT_FALSE(ghost->is_physics_interpolated());
    EXPECT_EQ(ghost->health, 0);
    // A health of 0 is also what a wrecked structure has, and repair() refuses both.
    EXPECT_FALSE(ghost->repair(10));
    // The mask covers fences and traps alike, so an empty answer means there is no body at all
    // rather than one on another layer.
    EXPECT_TRUE(met(entities, Vector2(0, 0), Structure::PLACEMENT_MASK).empty());
    EXPECT_TRUE(session->mirrored.empty());
}

TEST_F(StructureTest, AQueryOnTheFencesLayerMeetsAFenceAndNotATrap) {
    Structure* fence = place(Blueprint::FENCE, Vector2(0, 0));
    Structure* trap = place(Blueprint::TRAP, Vector2(200, 0));
    tick();
    EXPECT_EQ(met(entities, Vector2(0, 0), Structure::LAYER_STRUCTURES), std::vector<Node*>{fence});
    EXPECT_TRUE(met(entities, Vector2(200, 0), Structure::LAYER_STRUCTURES).empty());
    // The placement mask takes in the traps' layer too, so the trap that the fences' layer did not
    // show is met here.
    EXPECT_EQ(met(entities, Vector2(200, 0), Structure::PLACEMENT_MASK), std::vector<Node*>{trap});
    EXPECT_EQ(met(entities, Vector2(0, 0), Structure::LAYER_TRAPS), std::vector<Node*>{});
}

TEST_F(StructureTest, RepairMendsUpToFullShowsTheAmountAskedAndSaysSo) {
    struct Row {
        int64_t health;
        int64_t amount;
        bool mended;
        int64_t after;
    };
    // Repair works only from a health above 0 and below the full 120. Within that range it answers
    // true even when the health does not move: 110 + 25 stops at 120, and -10 leaves 60 as it was.
    const Row rows[] = {
        {120, 25, false, 120},                        // at full health: nothing, not a sound
        {0, 25, false, 0},                            // wrecked
        {-5, 25, false, -5},   {110, 25, true, 120},  // capped, but the text shows what was asked
        {60, 25, true, 85},    {119, 1, true, 120},  {60, -10, true, 60},  // a negative amount mends nothing
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.health << " + " << row.amount);
        // A new fence for each row, because the bar made by one repair stays with its structure.
        Structure* s = place(Blueprint::FENCE, Vector2(40, 80));
        s->health = row.health;
        session->mirrored.clear();
        EXPECT_EQ(s->repair(row.amount), row.mended);
        EXPECT_EQ(s->health, row.after);
        // A refused repair leaves no trace: no effect is sent and the bar, which a structure does
        // not have until its first repair, is not made.
        if (!row.mended) {
            EXPECT_TRUE(session->mirrored.empty());
            EXPECT_EQ(s->get_bar_holder(), nullptr);
        } else {
            const auto sounds = made("sfx");
            ASSERT_EQ(sounds.size(), 1u);
            EXPECT_EQ(sounds[0].args, (Array{StringName("hammer"), Vector2(40, 80), -6.0, 1.3, 0.05}));
            const auto texts = made("float_text");
            // The fence stands at y = 80, so the text starts at 80 - 56 - 12 = 12.
            ASSERT_EQ(texts.size(), 1u);
            // Above the fence's bar (-56) by 12.
            EXPECT_EQ(texts[0].args, (Array{Vector2(40, 12), String("+" + std::to_string(row.amount)),
                                            UiStyle::GOOD, 12, 18.0}));
            ASSERT_NE(s->get_bar(), nullptr);
            EXPECT_DOUBLE_EQ(s->get_bar()->get_value(), static_cast<double>(row.after));
            EXPECT_DOUBLE_EQ(s->get_bar()->get_max(), 120.0);
            // The bar hangs at the height its kind gives, -56 for a fence, and starts 19 px left
            // of the centre.
            EXPECT_EQ(s->get_bar_holder()->get_position(), Vector2(-19, -56));
        }
        s->free();
    }
}

// The worn tint: white toward WORN by the missing share, 75 % of the way at 30 of 120.
TEST_F(StructureTest, AStructureAtAQuarterOfItsHealthIsThreeQuartersWorn) {
    Structure* s = place(Blueprint::FENCE, Vector2(0, 0));
    EXPECT_EQ(s->get_modulate(), Color(1, 1, 1));
    s->health = 30;
    // The health is written directly, so the tint is brought up to date by a call of its own.
    s->apply_worn_tint();
    const Color tint = s->get_modulate();
    // The missing share is 1 - 30 / 120 = 0.75, so each channel goes three quarters of the way
    // from 1 to WORN.
    EXPECT_NEAR(tint.r, 1.0 - 0.75 * (1.0 - Structure::WORN.r), 1e-5);
    EXPECT_NEAR(tint.g, 1.0 - 0.75 * (1.0 - Structure::WORN.g), 1e-5);
    EXPECT_NEAR(tint.b, 1.0 - 0.75 * (1.0 - Structure::WORN.b), 1e-5);
    // worn_tint() answers the colour without applying it; with no health left the missing share is
    // 1 and the colour is WORN itself.
    s->health = 0;
    EXPECT_NEAR(s->worn_tint().b, Structure::WORN.b, 1e-6);
}

TEST_F(StructureTest, TheBarShowsOpaqueOnEveryRepairHoldsAndThenFades) {
    Structure* s = place(Blueprint::NIGHT_WATCH, Vector2(0, 0));
    s->health = 10;
    ASSERT_TRUE(s->repair(5));
    Node2D* holder = s->get_bar_holder();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->get_position(), Vector2(-19, -90));
    EXPECT_EQ(holder->get_z_index(), 1);
    EXPECT_FLOAT_EQ(holder->get_modulate().a, 1.0f);
    // Two seconds fall inside the hold, so the bar has not begun to fade when the second repair
    // comes.
    run(2.0);
    EXPECT_FLOAT_EQ(holder->get_modulate().a, 1.0f);
    // Mended again before it fades: opaque again, and the hold starts over.
    ASSERT_TRUE(s->repair(5));
    EXPECT_EQ(s->get_bar_holder(), holder);
    EXPECT_DOUBLE_EQ(s->get_bar()->get_value(), 20.0);
    // This is 4.45 s after the first repair, by when a bar that had not started over would be
    // gone. Still opaque, it shows that the hold counts from the latest repair.
    run(2.45);
    EXPECT_FLOAT_EQ(holder->get_modulate().a, 1.0f);
    // At 2.8 s after the repair the bar is about half faded, and by 3.15 s it is gone. The wide
    // bounds leave room for where a tick falls.
    run(0.35);
    EXPECT_GT(holder->get_modulate().a, 0.3f);
    EXPECT_LT(holder->get_modulate().a, 0.7f);
    run(0.35);
    EXPECT_FLOAT_EQ(holder->get_modulate().a, 0.0f);
    // The faded bar stays with the structure and is shown again, so the same holder turns opaque.
    ASSERT_TRUE(s->repair(5));
    EXPECT_FLOAT_EQ(holder->get_modulate().a, 1.0f);
}

TEST_F(StructureTest, DismantlingTakesItDownOnceWithAHammerAndLeavesInStages) {
    Structure* s = place(Blueprint::FENCE, Vector2(0, 0));
    tick();
    // Turns null once the structure is freed, so it can be asked after the tick, when the plain
    // pointer must no longer be used.
    ObjectRef<Structure> ref(s);
    auto* hook = new TickHook();
    tree.get_root()->add_child(hook);
    auto* frame = new FrameHook();
    tree.get_root()->add_child(frame);
    // Every starting value is the opposite of what is expected below, so a hook that never ran
    // fails the test instead of passing it.
    bool in_group = true, queued = false;
    uint32_t layer_in_step = 0, layer_in_frame = 8;
    std::vector<Node*> met_in_step;
    bool dismantled = false, looked = false;
    hook->on_tick = [&] {
        // Takes the structure down once only; in a later step the pointer would lead to a freed
        // structure.
        if (dismantled) return;
        dismantled = true;
        session->mirrored.clear();
        s->dismantle();
        in_group = s->is_in_group(StringName("structures"));
        queued = s->is_queued_for_deletion();
        layer_in_step = s->get_collision_layer();
        // Asked within the same step, right after dismantle(), to show that queries still find the
        // body although it has left its group.
        met_in_step = met(entities, Vector2(0, 0), Structure::LAYER_STRUCTURES);
        // Set from inside the step so that it runs in the same frame, when the step is over but
        // the structure is not yet freed. That is the only moment at which the cleared layer can
        // be seen.
        frame->on_frame = [&] {
            if (looked) return;
            looked = true;
            layer_in_frame = s->get_collision_layer();
        };
    };
    tick();
    EXPECT_FALSE(in_group) << "out of the group at once";
    EXPECT_TRUE(queued);
    EXPECT_EQ(layer_in_step, Structure::LAYER_STRUCTURES) << "still met for the rest of the step";
    EXPECT_EQ(met_in_step, std::vector<Node*>{s});
    EXPECT_EQ(layer_in_frame, 0u) << "off its layer once the step ended";
    EXPECT_EQ(ref.get(), nullptr) << "freed at the end of the frame";
    const auto sounds = made("sfx");
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].args, (Array{StringName("hammer"), Vector2(0, 0), -4.0, 0.8, 0.05}));
    EXPECT_EQ(made("dust").size(), 1u) << "the debris";

    // Already at 0: nothing at all.
    Structure* gone = place(Blueprint::TRAP, Vector2(50, 0));
    // The refusal depends on health alone: this trap was never dismantled, yet at 0 it stays in
    // its group and is not queued.
    gone->health = 0;
    session->mirrored.clear();
    gone->dismantle();
    EXPECT_FALSE(gone->is_queued_for_deletion());
    EXPECT_TRUE(gone->is_in_group(StringName("structures")));
    EXPECT_TRUE(session->mirrored.empty());
}

TEST_F(StructureTest, TheBuiltEffectIsAHammerAndDust) {
    Structure* s = place(Blueprint::SPIKES, Vector2(16, 32));
    session->mirrored.clear();
    s->play_built();
    const auto sounds = made("sfx");
    ASSERT_EQ(sounds.size(), 1u);
    // Building, repairing and dismantling share the hammer cue and differ in the third and fourth
    // arguments: -2 and 1.0 here, -6 and 1.3 for a repair, -4 and 0.8 for dismantling.
    EXPECT_EQ(sounds[0].args, (Array{StringName("hammer"), Vector2(16, 32), -2.0, 1.0, 0.05}));
    const auto dust = made("dust");
    ASSERT_EQ(dust.size(), 1u);
    EXPECT_EQ(dust[0].position, Vector2(16, 32));
}

class StructureRoutesTest : public RouteGridFixture {
protected:
    // Uses what find() answers without a test, so the id has to be a known blueprint. The facing
    // is fixed at 0.
    Structure* place(const StringName& id, Vector2 at, bool ghost) {
        Structure* s = Blueprint::find(id)->create(0, ghost);
        s->set_position(at);
        entities->add_child(s);
        return s;
    }
};

// Only a real fence is a wall to the wave's routes: not its preview, nor anything on the traps' layer.
TEST_F(StructureRoutesTest, OnlyARealFenceIsSolidToTheRoutes) {
    struct Row {
        const char* id;
        bool ghost;
        bool solid;
    };
    // The ghost fence has no body, and the trap and the watch stand on layer 16 where the fence is
    // on 8, so one row alone is solid.
    const Row rows[] = {{"fence", false, true},
                        {"fence", true, false},
                        {"trap", false, false},
                        {"night_watch", false, false}};
    const NightmareWave::Cell cell{10, 10};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.id << (row.ghost ? " ghost" : ""));
        // The structure stands at the point of the very cell that is asked about, so no neighbour
        // can decide the answer.
        Structure* s = place(StringName(row.id), NightmareWave::cell_point(cell), row.ghost);
        tick();
        // Rebuilt by hand for each row, so that the answer is about the structure standing now.
        wave->_build_grid();
        EXPECT_EQ(wave->is_solid(cell), row.solid);
        // Freed at once, or the first row's fence would keep the cell solid for the rows after it.
        s->free();
    }
}
