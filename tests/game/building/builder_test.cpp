/*
 * Drives build mode through pushed keys, clicks and pointer moves as well as direct calls, and
 * checks what it then reports, builds, charges and refunds. A typical test stocks a player, calls
 * open_with to aim, open and select, and then reads the status or clicks. The aim is snapped to
 * the selected blueprint's grid before it is judged, so expected spots are grid points. Pointer
 * moves are followed by a tick before the target, pick or drag is read. Players, obstacles and
 * structures hang under the fixture's entities node, which is also where built() looks for
 * results.
 */
#include "game/building/builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/physics/area2d.h"
#include "engine/physics/circle_shape2d.h"
#include "engine/physics/collision_shape2d.h"
#include "engine/physics/static_body2d.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player_animation.h"
#include "game/building/fence.h"
#include "game/world/map_area.h"
#include "tests/game/building/builder_fixture.h"

namespace {

const StringName FENCE = Blueprint::FENCE;
const StringName TRAP = Blueprint::TRAP;
const StringName WATCH = Blueprint::NIGHT_WATCH;

}  // namespace

// Adds two nodes that differ in what they do to a placement: a solid body that blocks it and an
// area that must not. Both are children of entities, so a caller can free the returned pointer
// early or leave it to the tree.
class BuilderTest : public BuilderFixture {
protected:
    StaticBody2D* trunk(Vector2 at) {
        auto* body = new StaticBody2D();
        body->set_position(at);
        // Layer 1 makes the body findable as an obstacle, while mask 0 means it looks for nothing
        // itself.
        body->set_collision_layer(1);
        body->set_collision_mask(0);
        auto* shape = new CollisionShape2D();
        shape->set_shape(std::make_shared<CircleShape2D>(10.0f));
        body->add_child(shape);
        entities->add_child(body);
        return body;
    }
    Area2D* trigger(Vector2 at) {
        auto* area = new Area2D();
        area->set_position(at);
        // The area shares layer bit 1 with the trunk and has a wider circle, 30 px against 10. A
        // placement that passes here therefore shows that areas are left out by kind, not by layer
        // or by distance.
        area->set_collision_layer(1 | 4 | 16);
        area->set_collision_mask(4);
        auto* shape = new CollisionShape2D();
        shape->set_shape(std::make_shared<CircleShape2D>(30.0f));
        area->add_child(shape);
        entities->add_child(area);
        return area;
    }
};

// The first failing rule is the status: price, uniqueness, range, edge, then what stands in the way.
TEST_F(BuilderTest, TheFirstFailingRuleIsTheStatus) {
    // NONE leaves the aim free. WATCH_STANDS puts a structure far from the aim, so it can break
    // only the uniqueness rule, while the other values put something at (96, 0), right on the spot
    // aimed at.
    enum Blocker { NONE, TRUNK, PLAYER, CREATURE, FENCE_THERE, TRAP_THERE, TRIGGER, WATCH_STANDS };
    struct Row {
        const char* why;
        const char* id;
        const char* calling;
        std::vector<int> materials;
        Vector2 player;
        Vector2 aim;
        Blocker blocker;
        const char* status;
    };
    // A fence costs 4 wood and 2 bone, so {3, 2, 0} lacks 1 wood, and the first row reports that
    // although its aim at 400 is also out of range. The range is 176 px, itself a multiple of the
    // trap's 16 px grid, so snapping doesn't move that aim and a player at -0.1 is 176.1 px away.
    // In the edge rows the player stands about 105 to 115 px from the aim, so range can't be what
    // refuses them.
    const Row rows[] = {
        {"short of wood, and too far too",
         "fence",
         "ranger",
         {3, 2, 0},
         {0, 0},
         {400, 0},
         NONE,
         "Needs 1 Wood"},
        {"an engineer pays a wood less", "fence", "engineer", {3, 2, 0}, {0, 0}, {64, 0}, NONE, ""},
        {"short of two things",
         "night_watch",
         "ranger",
         {6, 1, 0},
         {0, 0},
         {48, 0},
         NONE,
         "Needs 2 Bone, 2 Stone"},
        {"one stands already",
         "night_watch",
         "ranger",
         {9, 9, 9},
         {0, 0},
         {48, 0},
         WATCH_STANDS,
         "The camp already has one"},
        {"exactly at the range", "trap", "ranger", {0, 0, 2}, {0, 0}, {176, 0}, NONE, ""},
        {"a tenth beyond it", "trap", "ranger", {0, 0, 2}, {-0.1f, 0}, {176, 0}, NONE, "Too far away"},
        {"64 px inside the left edge", "fence", "ranger", {9, 9, 0}, {-4000, 100}, {-4032, 0}, NONE, ""},
        {"32 px inside the left edge",
         "fence",
         "ranger",
         {9, 9, 0},
         {-4000, 100},
         {-4064, 0},
         NONE,
         "Too close to the edge of the woods"},
        {"64 px inside the right edge", "fence", "ranger", {9, 9, 0}, {4000, 100}, {4032, 0}, NONE, ""},
        {"32 px inside the right edge",
         "fence",
         "ranger",
         {9, 9, 0},
         {4000, 100},
         {4064, 0},
         NONE,
         "Too close to the edge of the woods"},
        {"32 px inside the bottom edge",
         "fence",
         "ranger",
         {9, 9, 0},
         {100, 2600},
         {0, 2656},
         NONE,
         "Too close to the edge of the woods"},
        {"a trunk", "trap", "ranger", {0, 0, 2}, {0, 0}, {96, 0}, TRUNK, "Something is in the way"},
        {"another player", "trap", "ranger", {0, 0, 2}, {0, 0}, {96, 0}, PLAYER, "Something is in the way"},
        {"a creature", "trap", "ranger", {0, 0, 2}, {0, 0}, {96, 0}, CREATURE, "Something is in the way"},
        {"a fence", "trap", "ranger", {0, 0, 2}, {0, 0}, {96, 0}, FENCE_THERE, "Something is in the way"},
        {"a trap", "fence", "ranger", {9, 9, 0}, {0, 0}, {96, 0}, TRAP_THERE, "Something is in the way"},
        {"never a trigger", "trap", "ranger", {0, 0, 2}, {0, 0}, {96, 0}, TRIGGER, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        Player* p = player_at(row.player);
        // The role comes before the materials, because give() then sets exact counts over whatever
        // the calling brought along.
        p->take_role(StringName(row.calling));
        give(p, row.materials[0], row.materials[1], row.materials[2]);
        Node* blocker = nullptr;
        switch (row.blocker) {
            case TRUNK:
                blocker = trunk(Vector2(96, 0));
                break;
            case PLAYER:
                blocker = player_at(Vector2(96, 0));
                break;
            case CREATURE: {
                auto* s = new NightmareSpider();
                s->set_breed(NightmareSpider::WEAVER);
                s->set_variant(NightmareSpider::NORMAL);
                s->set_position(Vector2(96, 0));
                entities->add_child(s);
                blocker = s;
                break;
            }
            case FENCE_THERE:
                // Facing 2 also shows that a turned fence still blocks the spot it stands on.
                blocker = stand(FENCE, Vector2(96, 0), 2);
                break;
            case TRAP_THERE:
                blocker = stand(TRAP, Vector2(96, 0));
                break;
            case TRIGGER:
                blocker = trigger(Vector2(96, 0));
                break;
            case WATCH_STANDS:
                // At x = -200 the watch is nowhere near the aim at 48, so only the rule of one per
                // camp can refuse the second one.
                blocker = stand(WATCH, Vector2(-200, 0));
                break;
            case NONE:
                break;
        }
        // Points the shared build mode at this row's player, whose pack, role and position the
        // rules are to judge, in place of the fixture's own.
        builder->setup(p, entities);
        open_with(StringName(row.id), row.aim);
        EXPECT_EQ(builder->get_target(), builder->snapped(row.aim));
        EXPECT_EQ(builder->status, row.status);
        // Build mode is closed while its player still exists. Blocker and player then go before
        // the next row, since a leftover at (96, 0) would refuse later rows that expect a free
        // spot there.
        builder->close();
        if (blocker) blocker->free();
        p->free();
        tick();
    }
}

// The bounds end 42 px inside the world; their right and bottom edges are already outside.
TEST_F(BuilderTest, TheRightAndBottomEdgesOfTheBoundsAreOutside) {
    // The rectangle is given as position and size: -4054 + 8108 puts the right edge at 4054, and
    // -2646 + 5292 puts the bottom at 2646.
    const Rect2 b = Builder::bounds();
    EXPECT_EQ(b, Rect2(-4054, -2646, 8108, 5292));
    player->set_position(Vector2(4000, 2600));
    builder->open();
    builder->select(Blueprint::find(TRAP));
    // The price is the first rule checked, so without materials the calls below would report a
    // shortage instead of the edge.
    stock(player);
    // check() judges the point as given and doesn't snap it: 4053.9 is on no grid, and snapped to
    // 16 px it would become 4048 and miss the boundary under test. The player is less than 55 px
    // away, well within range.
    EXPECT_EQ(builder->check(Vector2(4053.9f, 2600)), "");
    EXPECT_EQ(builder->check(Vector2(4054, 2600)), Builder::AT_THE_EDGE);
    EXPECT_EQ(builder->check(Vector2(4000, 2645.9f)), "");
    EXPECT_EQ(builder->check(Vector2(4000, 2646)), Builder::AT_THE_EDGE);
}

// Halves go away from zero, on either side of it; a point of any size snaps without fault.
TEST_F(BuilderTest, SnappingRoundsHalvesAwayFromZeroAndTakesAnyFinitePoint) {
    struct Row {
        const char* id;
        Vector2 aim;
        Vector2 spot;
    };
    // The fence's grid is 32 px, the trap's 16 px and the dismantling tool's 1 px. For example, 47
    // / 32 = 1.47 rounds to 1 and gives 32, while 47 / 16 = 2.94 rounds to 3 and gives 48. The
    // half -16 / 32 = -0.5 goes to -1 and gives -32, and 7.9 / 16 stays just under a half and
    // gives 0.
    const Row rows[] = {
        {"fence", {47, 15}, {32, 0}},          {"trap", {47, 15}, {48, 16}}, {"fence", {16, -16}, {32, -32}},
        {"fence", {-16, 16}, {-32, 32}},       {"trap", {-8, 8}, {-16, 16}}, {"trap", {7.9f, -7.9f}, {0, 0}},
        {"dismantle", {3.5f, -2.5f}, {4, -3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.id << " " << row.aim.x << "," << row.aim.y);
        builder->open();
        builder->select(Blueprint::find(StringName(row.id)));
        EXPECT_EQ(builder->snapped(row.aim), row.spot);
        builder->close();
    }
    builder->open();
    builder->select(Blueprint::find(TRAP));
    stock(player);
    // 1e30 is far beyond what a 64-bit integer can hold, so the snapping must not rely on the grid
    // index fitting into one.
    const float huge = 1e30f;
    const Vector2 far = builder->snapped(Vector2(huge, -huge));
    EXPECT_TRUE(std::isfinite(far.x) && std::isfinite(far.y));
    // The point is also outside the bounds, but range is checked before the edge and decides the
    // message.
    EXPECT_EQ(builder->check(far), Builder::TOO_FAR);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Ordered comparisons with NaN are false, so a test of the form "distance > range" would let
    // this point through. The expected refusal holds the range rule to a form that rejects it.
    EXPECT_EQ(builder->check(Vector2(nan, 0)), Builder::TOO_FAR);
}

// Sweeping a held click along a fence line lays a fence at every second grid point, each sharing its end
// post with the last.
TEST_F(BuilderTest, DraggingAFenceLineLaysEverySecondGridPoint) {
    // From (96, 40) both ends of the line, x = 0 and x = 192, are about 104 px away, so the whole
    // sweep stays in range. The 40 px offset keeps the player off the line being fenced.
    player->set_position(Vector2(96, 40));
    stock(player);
    open_with(FENCE, Vector2(0, 0));
    mouse(MOUSE_BUTTON_LEFT, true, Vector2(0, 0));
    // Steps of 4 px with a tick after each let the drag see every 32 px grid point. The target
    // jumps at the halves: x = 16 already aims at 32, where the fence at 0 leaves no room, and x =
    // 48 aims at 64, where the next one goes.
    for (float x = 0; x <= 192; x += 4) {
        point_at(Vector2(x, 0));
        tick();
    }
    EXPECT_TRUE(builder->is_dragging());
    mouse(MOUSE_BUTTON_LEFT, false, Vector2(192, 0));
    EXPECT_FALSE(builder->is_dragging());
    std::vector<float> xs;
    for (Structure* s : built()) {
        xs.push_back(s->get_position().x);
        EXPECT_EQ(s->get_position().y, 0.0f);
        EXPECT_EQ(s->builder.get(), player);
    }
    EXPECT_EQ(xs, (std::vector<float>{0, 64, 128, 192}));
    // Four fences paid, each 4 wood and 2 bone.
    EXPECT_EQ(pack(player), (std::vector<int>{184, 192, 200}));
    // Moving on after the release lays nothing more.
    point_at(Vector2(64, 64));
    tick(3);
    EXPECT_EQ(built().size(), 4u);
}

// A held click stays active after a refusal: it reports the refusal once, keeps trying as ticks
// pass, and builds when the obstacle is gone. The button is never released in this test.
TEST_F(BuilderTest, ARefusedFirstClickBuildsOnceTheSpotClears) {
    stock(player);
    StaticBody2D* in_the_way = trunk(Vector2(64, 0));
    open_with(TRAP, Vector2(64, 0));
    std::vector<String> refusals;
    builder->denied.connect([&](String reason, Cost) { refusals.push_back(reason); });
    mouse(MOUSE_BUTTON_LEFT, true, Vector2(64, 0));
    tick(2);
    // One entry after the press and two ticks shows that the retries of a held click are silent.
    EXPECT_EQ(refusals, std::vector<String>{Builder::IN_THE_WAY});
    EXPECT_TRUE(built().empty());
    in_the_way->queue_free();
    // queue_free() only marks the trunk, so ticks have to pass before it is gone and the held
    // click can succeed without a new press.
    tick(2);
    ASSERT_EQ(built().size(), 1u);
    EXPECT_EQ(built()[0]->get_position(), Vector2(64, 0));
    tick(3);
    EXPECT_EQ(built().size(), 1u) << "one spot, one trap";
}

// The signal carries both a text and a cost, and the two must agree. A watch costs 6 wood, 3 bone
// and 2 stone, so a pack with 1 wood lacks 5, 3 and 2.
TEST_F(BuilderTest, DeniedCarriesTheShortfallOfTheSelectedPrice) {
    give(player, 1, 0, 0);
    open_with(WATCH, Vector2(48, 0));
    std::vector<std::pair<String, Cost>> refusals;
    builder->denied.connect([&](String reason, Cost missing) { refusals.push_back({reason, missing}); });
    mouse(MOUSE_BUTTON_LEFT, true, Vector2(48, 0));
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0].first, "Needs 5 Wood, 3 Bone, 2 Stone");
    EXPECT_EQ(refusals[0].second.entries(),
              (std::vector<Cost::Entry>{{Items::WOOD, 5}, {Items::BONE, 3}, {Items::STONE, 2}}));
    // Nothing selected: nothing is refused, and nothing is missing.
    builder->deselect();
    mouse(MOUSE_BUTTON_LEFT, true, Vector2(48, 0));
    EXPECT_EQ(refusals.size(), 1u);
    EXPECT_EQ(pack(player), (std::vector<int>{1, 0, 0}));
}

// The price depends on the role but the refund doesn't. The engineer pays 3 wood and 2 bone for a
// fence whose base cost is 4 and 2, and gets back half of that base, 2 and 1. The pack goes from
// {4, 2, 0} to {1, 0, 0} and then to {3, 1, 0}.
TEST_F(BuilderTest, DismantlingRefundsHalfTheBaseCostAlsoToAnEngineer) {
    player->take_role(StringName("engineer"));
    give(player, 4, 2, 0);
    open_with(FENCE, Vector2(64, 0));
    ASSERT_NE(builder->place(), nullptr);
    EXPECT_EQ(pack(player), (std::vector<int>{1, 0, 0})) << "the engineer pays 3 wood, 2 bone";
    builder->select(Blueprint::find(Blueprint::DISMANTLE));
    // The pointer is 18.4 px above the fence's position, on its raised part, and must still pick
    // it. The tick brings the pick up to date before it is read.
    point_at(Vector2(64, -18.4f));
    tick();
    ASSERT_NE(builder->get_hovered(), nullptr);
    // Drops what placing the fence mirrored, so the text found below can come only from the
    // dismantling.
    recorded->mirrored.clear();
    mouse(MOUSE_BUTTON_LEFT, true, Vector2(64, -18.4f));
    EXPECT_EQ(pack(player), (std::vector<int>{3, 1, 0})) << "2 wood and 1 bone back";
    tick();
    EXPECT_TRUE(built().empty());
    bool told = false;
    for (const auto& m : recorded->mirrored)
        if (m.kind == StringName("float_text") && m.args[1] == Variant(String("+2 Wood, 1 Bone")))
            told = true;
    EXPECT_TRUE(told);
    // Nothing left to pick: refused with the status.
    std::vector<String> refusals;
    builder->denied.connect([&](String reason, Cost) { refusals.push_back(reason); });
    // The same place is empty now, so the click has nothing to take down and is refused.
    mouse(MOUSE_BUTTON_LEFT, true, Vector2(64, 0));
    EXPECT_EQ(refusals, std::vector<String>{Builder::POINT_AT_SOMETHING});
}

// The pick: the nearest under the pointer, the earlier on a tie, none beyond the range; the picked one is
// shaded and given back its own worn tint when the pick moves on.
TEST_F(BuilderTest, ThePickTakesTheNearestTheEarlierOnATieAndGivesBackEachTint) {
    // The traps at 40 and 60 are each 10 px from the pointer at 50, which makes the tie exact; the
    // one added first must win.
    Structure* first = stand(TRAP, Vector2(40, 0));
    Structure* second = stand(TRAP, Vector2(60, 0));
    Structure* worn = stand(FENCE, Vector2(0, 96), 0);
    worn->health = 30;
    worn->apply_worn_tint();
    Structure* far = stand(TRAP, Vector2(300, 0));
    open_with(Blueprint::DISMANTLE, Vector2(50, 0));
    EXPECT_EQ(builder->get_hovered(), first) << "a tie goes to the earlier";
    EXPECT_EQ(builder->status, "");
    // The tint is multiplied onto the structure's own colour, which is plain white for an
    // undamaged trap.
    EXPECT_EQ(first->get_modulate(), Color(1, 1, 1) * Builder::DISMANTLE_TINT);
    point_at(Vector2(0, 96 - 18.4f));
    tick();
    EXPECT_EQ(builder->get_hovered(), worn);
    EXPECT_EQ(first->get_modulate(), Color(1, 1, 1));
    // For a damaged fence the shade goes on top of the worn tint, so wear stays visible while it
    // is picked.
    EXPECT_EQ(worn->get_modulate(), worn->worn_tint() * Builder::DISMANTLE_TINT);
    point_at(Vector2(300, 0));
    tick();
    // A structure under the pointer but 300 px from the player is not picked, yet the status says
    // it is too far rather than that nothing is there.
    EXPECT_EQ(builder->get_hovered(), nullptr);
    EXPECT_EQ(builder->status, Builder::TOO_FAR);
    // The worn tint must come back even when the pick moves on to nothing. Resetting to white here
    // would hide the damage.
    EXPECT_EQ(worn->get_modulate(), worn->worn_tint());
    point_at(Vector2(200, 200));
    tick();
    EXPECT_EQ(builder->status, Builder::POINT_AT_SOMETHING);
    (void)second;
    (void)far;
}

// The four ways of closing must leave the same state: player free, no selection, no preview, and
// one notice each for opening and closing.
TEST_F(BuilderTest, OpeningMakesThePlayerBusyAndClosingEveryWayGivesThePlayerBack) {
    struct Row {
        const char* how;
        std::function<void()> close;
    };
    const Row rows[] = {
        {"right click", [&] { mouse(MOUSE_BUTTON_RIGHT, true, Vector2()); }},
        {"Esc", [&] { key(KEY_ESCAPE); }},
        {"the build key", [&] { key(KEY_B); }},
        {"by name, as another overlay opens", [&] { builder->call("close"); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.how);
        std::vector<bool> told;
        // The handler writes to a vector local to this pass of the loop, so it is disconnected at
        // the end; left connected, it would write to a destroyed vector on the next opening.
        const ConnectionId id = builder->opened_changed.connect([&](bool open) { told.push_back(open); });
        key(KEY_B);
        EXPECT_TRUE(builder->is_open);
        EXPECT_TRUE(player->is_busy());
        EXPECT_EQ(builder->selected, Blueprint::find(FENCE));
        ASSERT_NE(builder->get_ghost(), nullptr);
        row.close();
        EXPECT_FALSE(builder->is_open);
        EXPECT_FALSE(player->is_busy());
        EXPECT_EQ(builder->selected, nullptr);
        EXPECT_EQ(builder->get_ghost(), nullptr);
        // Exact equality also rules out repeated notices, such as a second false from closing
        // twice.
        EXPECT_EQ(told, (std::vector<bool>{true, false}));
        builder->opened_changed.disconnect(id);
    }
}

// The last choice comes back on the next opening while it is offered; a standing watch leaves the offer.
TEST_F(BuilderTest, TheNumberKeysAddressTheOffersLeftWithAWatchStanding) {
    open_with(TRAP, Vector2(64, 0));
    builder->close();
    builder->open();
    EXPECT_EQ(builder->selected, Blueprint::find(TRAP));
    // Number keys count positions in the current offer, not fixed blueprints. With no watch
    // standing the fifth is the watch; once one stands it drops out, and the same key reaches the
    // dismantling tool.
    key(KEY_5);
    EXPECT_EQ(builder->selected, Blueprint::find(WATCH));
    stand(WATCH, Vector2(-100, 0));
    std::vector<StringName> offered;
    for (const Blueprint* b : builder->options()) offered.push_back(b->id);
    EXPECT_EQ(offered, (std::vector<StringName>{FENCE, TRAP, Blueprint::SPIKES, Blueprint::TAR,
                                                Blueprint::DISMANTLE}));
    key(KEY_5);
    EXPECT_EQ(builder->selected, Blueprint::find(Blueprint::DISMANTLE));
    key(KEY_1);
    EXPECT_EQ(builder->selected, Blueprint::find(FENCE));
    // Beyond the offer: nothing chosen, and the key is still taken.
    for (Key k : {KEY_6, KEY_7, KEY_9}) {
        // Only the press is pushed, so that the handled flag is read straight after it and not
        // after a release.
        push(InputEventKey::make(k, true));
        EXPECT_TRUE(tree.is_input_handled());
        EXPECT_EQ(builder->selected, Blueprint::find(FENCE));
    }
    builder->close();
    builder->open();
    EXPECT_EQ(builder->selected, Blueprint::find(FENCE));
    // The watch chosen last, then standing: the opening falls back to the first offer.
    builder->select(Blueprint::find(WATCH));
    builder->close();
    builder->open();
    EXPECT_EQ(builder->selected, Blueprint::find(FENCE));
}

// Facings and offers are both rings that wrap at either end. A fence has four facings, so R and
// wheel down go 1, 2, 3, 0, while wheel up goes from 0 straight to 3.
TEST_F(BuilderTest, CycleRotateAndTheWheelStepThroughTheirRings) {
    stock(player);
    open_with(FENCE, Vector2(64, 0));
    std::vector<int64_t> facings;
    for (int i = 0; i < 4; ++i) {
        key(KEY_R);
        facings.push_back(builder->get_ghost()->facing);
    }
    EXPECT_EQ(facings, (std::vector<int64_t>{1, 2, 3, 0}));
    facings.clear();
    for (int i = 0; i < 4; ++i) {
        mouse(MOUSE_BUTTON_WHEEL_DOWN, true, Vector2(64, 0));
        facings.push_back(builder->facing);
    }
    EXPECT_EQ(facings, (std::vector<int64_t>{1, 2, 3, 0}));
    facings.clear();
    for (int i = 0; i < 4; ++i) {
        mouse(MOUSE_BUTTON_WHEEL_UP, true, Vector2(64, 0));
        facings.push_back(builder->facing);
    }
    EXPECT_EQ(facings, (std::vector<int64_t>{3, 2, 1, 0}));
    // One facing: turning does nothing; the fence's facing waits for it, reduced on the next selection.
    builder->rotate_by(3);
    // The trap has a single facing, so selecting it reduces 3 to 0, and turning keeps it there.
    builder->select(Blueprint::find(TRAP));
    EXPECT_EQ(builder->facing, 0);
    builder->rotate_by(1);
    EXPECT_EQ(builder->facing, 0);
    // Sets a value outside the fence's ring directly; the next selection reduces it, 7 mod 4 = 3.
    builder->facing = 7;
    builder->select(Blueprint::find(FENCE));
    EXPECT_EQ(builder->facing, 3);
    std::vector<StringName> chosen;
    // Six blueprints are on offer, so the seventh step shows the wrap: it passes the fence and
    // reaches the trap again.
    for (int i = 0; i < 7; ++i) {
        key(KEY_Q);
        chosen.push_back(builder->selected->id);
    }
    EXPECT_EQ(chosen, (std::vector<StringName>{TRAP, Blueprint::SPIKES, Blueprint::TAR, WATCH,
                                               Blueprint::DISMANTLE, FENCE, TRAP}));
    builder->deselect();
    builder->cycle(1);
    EXPECT_EQ(builder->selected, Blueprint::find(FENCE))
        << "from no selection, a step of one gives the first";
}

TEST_F(BuilderTest, AimFollowsThePointerOrThePlayersFacingByTheLastDevice) {
    open_with(TRAP, Vector2(100, 20));
    EXPECT_TRUE(builder->is_aiming_with_pointer());
    // The aim is the raw pointer position. On the trap's 16 px grid (100, 20) would become (96,
    // 16), so snapping comes after this step.
    EXPECT_EQ(builder->aim_point(), Vector2(100, 20));
    // Any button will do to make the pad the last device used; what matters is that the pointer's
    // old position no longer counts.
    push(InputEventJoypadButton::make(JOY_BUTTON_DPAD_UP, true));
    EXPECT_FALSE(builder->is_aiming_with_pointer());
    const int octant = player->animation()->get_octant();
    // One octant is 45 degrees, and the aim lies 64 px from the player that way: octant 0 gives
    // (64, 0) and octant 2 gives (0, 64). The player stands at the origin, so no offset has to be
    // added.
    const double angle = octant * M_PI / 4.0;
    EXPECT_NEAR(builder->aim_point().x, 64.0 * std::cos(angle), 1e-3);
    EXPECT_NEAR(builder->aim_point().y, 64.0 * std::sin(angle), 1e-3);
    point_at(Vector2(10, 10));
    EXPECT_TRUE(builder->is_aiming_with_pointer());
}
