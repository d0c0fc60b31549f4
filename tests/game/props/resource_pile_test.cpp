/*
 * Exercises resource piles from creation to the end of their flight: their sprites, the prompt,
 * taking with and without room in the pack, and the sparkle. Taking needs a fixed order: a tick
 * lets the player focus the pile in reach, then interact_with_focus moves items into the
 * inventory. What does not fit stays in the pile, while an emptied pile flies to its taker and is
 * freed afterwards. Time moves only when a test advances the tree, so positions along the flight
 * can be checked at chosen moments.
 */
#include "game/props/resource_pile.h"

#include <gtest/gtest.h>

#include "engine/scene/sprite2d.h"
#include "game/items/items.h"
#include "game/items/player_class.h"
#include "tests/game/actors/player_input_fixture.h"
#include "tests/support/warning_capture.h"

namespace {

using ResourcePileTest = PlayerInputTest;

// Fills every slot but the last with full stacks of mushrooms, and the last with `candles` candles.
void pack_with_room_for_candles(Inventory& pack, int candles) {
    // With every other slot full of another item, candles can only go on top of the last stack, so
    // the free room is the stack size less the candles given.
    for (int i = 0; i + 1 < pack.size(); ++i)
        pack.slots[i] = {Items::MUSHROOM, Items::stack_size(Items::MUSHROOM)};
    pack.slots[pack.size() - 1] = {Items::CANDLE, candles};
}

}  // namespace

TEST_F(ResourcePileTest, APileIsMadeOfItsItemWithAShadowBeneathTheIcon) {
    WarningCapture warnings;
    struct Row {
        StringName item;
        const char* title;
        float width;
    };
    const Row rows[] = {{Items::WOOD, "wood", 28},
                        {Items::MUSHROOM, "mushroom", 32},
                        {Items::STONESKIN_POTION, "stoneskin tonic", 28}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.title);
        ResourcePile* p = ResourcePile::of(r.item, 4);
        EXPECT_EQ(p->resource, r.item);
        EXPECT_EQ(p->amount, 4);
        EXPECT_EQ(p->title, r.title);
        EXPECT_FALSE(p->glints);
        EXPECT_FALSE(p->gathered);
        ASSERT_EQ(p->get_child_count(), 2);
        auto* shadow = dynamic_cast<Sprite2D*>(p->get_child(0));
        auto* icon = dynamic_cast<Sprite2D*>(p->get_child(1));
        ASSERT_NE(shadow, nullptr);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(shadow->get_name(), StringName("Shadow"));
        // The shadow ellipse is 100 px wide, so a scale of 0.26 draws it 26 units across.
        EXPECT_NEAR(shadow->get_scale().x, 0.26f, 1e-5);
        EXPECT_FLOAT_EQ(shadow->get_modulate().a, 0.6f);
        // Three quarters of the icon spans the display width, standing at 0.82 of its height.
        const float w = static_cast<float>(icon->get_texture()->get_width());
        const float h = static_cast<float>(icon->get_texture()->get_height());
        // For example, a 64 px wide icon shown at width 28 is scaled by 28 / 48, about 0.583.
        EXPECT_NEAR(icon->get_scale().x, r.width / (0.75f * w), 1e-5);
        EXPECT_EQ(icon->get_offset(), Vector2(-0.5f * w, -0.82f * h));
        // The pile was never added to a tree, so the test deletes it itself.
        delete p;
    }
    EXPECT_TRUE(warnings.lines().empty());
}

TEST_F(ResourcePileTest, ThePromptCountsWhatTheLocalPlayerWouldReceive) {
    spawn();
    // Both piles lie far from the player, since the prompt must not depend on being in focus.
    ResourcePile* wood = pile(Items::WOOD, 3, Vector2(500, 0));
    ResourcePile* potion = pile(Items::FURY_POTION, 1, Vector2(600, 0));
    potion->title = "fury draught";
    EXPECT_EQ(wood->interact_text(), "Gather wood   +3 Wood");
    player->take_role(PlayerClass::RANGER);
    // The prompt is worked out when asked, so a change of role shows at once: a ranger's 3 wood
    // become 6.
    EXPECT_EQ(wood->interact_text(), "Gather wood   +6 Wood");
    EXPECT_EQ(
        potion->interact_text(),
        "Take fury draught: +50% damage dealt, +25% damage taken for 15s. Select and press R to drink.");
    // With nobody to receive it the bare amount is promised.
    player->free();
    // Cleared along with the node so that nothing later reaches for a freed player.
    player = nullptr;
    EXPECT_EQ(wood->interact_text(), "Gather wood   +3 Wood");
}

TEST_F(ResourcePileTest, AFullPackLeavesTheProportionalRest) {
    spawn();
    pack_with_room_for_candles(*player->inventory, 6);
    ResourcePile* candles = pile(Items::CANDLE, 5, Vector2(10, 0));
    // Focus is picked during the tick; without it interact_with_focus would have no pile to act
    // on.
    tick();
    ASSERT_EQ(player->focus.get(), candles);
    player->interact_with_focus();
    // Six candles were packed and two of the pile's five fit, giving 8 in the pack and 3 on the
    // ground.
    EXPECT_EQ(player->inventory->count(Items::CANDLE), 8);
    EXPECT_EQ(candles->amount, 3);
    EXPECT_FALSE(candles->gathered);
    EXPECT_TRUE(candles->can_interact());
    EXPECT_EQ(player->focus.get(), candles);
    // Now nothing fits: nothing changes.
    player->interact_with_focus();
    EXPECT_EQ(player->inventory->count(Items::CANDLE), 8);
    EXPECT_EQ(candles->amount, 3);
    EXPECT_TRUE(candles->is_in_group("interactables"));
    // Each attempt shows one text, and the first names the 2 candles received rather than the 5
    // offered.
    EXPECT_EQ(floating_texts(), (std::vector<String>{"+2 Candle", "Your pack is full"}));
}

TEST_F(ResourcePileTest, TheRestIsCountedInThePilesOwnUnits) {
    struct Row {
        // amount is the pile's own count, yielded what the taker would receive for it, left the
        // part of yielded that found no room, and rest the count the pile keeps.
        int64_t amount, yielded, left, rest;
    };
    const Row rows[] = {
        {5, 5, 3, 3},    // five candles, room for two
        {3, 6, 1, 1},    // a ranger's doubled wood, one short: rounded up
        {3, 6, 5, 3},    // only one fitted: still the whole pile
        {10, 10, 1, 1},  // never less than one
        {4, 9, 4, 2},    // a bonus on top: ceil(4 x 4 / 9)
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.amount << " " << r.yielded << " " << r.left);
        // The rest is amount x left / yielded rounded up, so 3 x 5 / 6 = 2.5 leaves 3. Rounding up
        // means a partly taken pile never drops to zero while something is still owed.
        EXPECT_EQ(ResourcePile::rest_after(r.amount, r.yielded, r.left), r.rest);
    }
}

TEST_F(ResourcePileTest, ASpentPileFliesToItsTakerAndIsFreed) {
    spawn(Vector2(0, 0));
    ResourcePile* potion = pile(Items::MENDING_POTION, 1, Vector2(40, 0));
    EXPECT_TRUE(potion->is_in_group("loose_potions"));
    // The reference turns false once the pile is freed, so the end of the flight can be tested
    // without touching a dangling pointer.
    ObjectRef<ResourcePile> ref(potion);
    tick();
    player->interact_with_focus();
    ASSERT_TRUE(potion->gathered);
    // The node lives on during its flight, so it must leave both groups and refuse interaction at
    // once or it could be taken a second time.
    EXPECT_FALSE(potion->is_in_group("interactables"));
    EXPECT_FALSE(potion->is_in_group("loose_potions"));
    EXPECT_FALSE(potion->can_interact());
    EXPECT_FALSE(potion->is_physics_interpolated());
    EXPECT_EQ(player->inventory->count(Items::MENDING_POTION), 1);
    // Halfway: a quarter of the way along (p squared), lifted by the full arc, at 62.5% of its size.
    tree.advance(0.16);
    ASSERT_TRUE(ref);
    // At p = 0.5 the squared progress is 0.25, so x goes from 40 a quarter of the way to 0, which
    // is 30. The height is a quarter of the way to the hands, -6, less the lift of 26.
    EXPECT_NEAR(potion->get_global_position().x, 30.0f, 1.0f);
    EXPECT_NEAR(potion->get_global_position().y, -6.0f - 26.0f, 1.0f);
    EXPECT_NEAR(potion->get_scale().x, 0.625f, 0.03f);
    EXPECT_FLOAT_EQ(potion->get_modulate().a, 1.0f);
    // At 0.30 s, shortly before the 0.32 s flight ends, the pile has begun to fade; the next step
    // to 0.40 s goes past the end.
    tree.advance(0.14);
    EXPECT_LT(potion->get_modulate().a, 1.0f);
    tree.advance(0.1);
    EXPECT_FALSE(ref);
}

TEST_F(ResourcePileTest, APileWhoseTakerLeftStopsWhereItIs) {
    spawn();
    ResourcePile* wood = pile(Items::WOOD, 1, Vector2(30, 0));
    ObjectRef<ResourcePile> ref(wood);
    tick();
    player->interact_with_focus();
    tree.advance(0.1);
    const Vector2 at = wood->get_global_position();
    player->free();
    player = nullptr;
    tree.advance(0.1);
    // Compared exactly, because a pile without a taker must not drift at all.
    EXPECT_EQ(wood->get_global_position(), at);
    // This brings the total to 0.4 s, longer than a whole flight: losing the taker stops the
    // movement but not the freeing.
    tree.advance(0.2);
    EXPECT_FALSE(ref);
}

TEST_F(ResourcePileTest, AGlintingPileSparklesAndAPlainOneRestsItsFrames) {
    ResourcePile* plain = pile(Items::BONE, 1, Vector2());
    EXPECT_EQ(plain->get_glint(), nullptr);
    // A pile without a glint has nothing to animate, so it must not ask for frame updates.
    EXPECT_FALSE(plain->is_processing());
    EXPECT_TRUE(plain->net_local_visuals().empty());

    ResourcePile* shiny = ResourcePile::of(Items::MUSHROOM, 1);
    // Set before the pile joins the tree, and the glint sprite is expected as soon as it has
    // joined.
    shiny->glints = true;
    tree.get_root()->add_child(shiny);
    Sprite2D* glint = shiny->get_glint();
    ASSERT_NE(glint, nullptr);
    EXPECT_EQ(shiny->net_local_visuals(), std::vector<Node*>{glint});
    EXPECT_EQ(glint->get_modulate(), ResourcePile::GLINT_TINT);
    EXPECT_EQ(glint->get_position(), Vector2(0, -8));
    const double first = shiny->get_glint_wait();
    EXPECT_GE(first, 0.5);
    EXPECT_LE(first, 3.0);
    // Run until the first sparkle: the glint flares within its box and a new wait is drawn.
    double waited = 0.0;
    // The extra 0.02 s is a little more than one frame, so the loop surely passes the first wait.
    // It overshoots by less than 0.04 s, which is why the new wait may read up to 0.05 below its
    // minimum of 2.0.
    while (waited < first + 0.02) {
        tree.advance(1.0 / 60.0);
        waited += 1.0 / 60.0;
    }
    EXPECT_GE(shiny->get_glint_wait(), 2.0 - 0.05);
    EXPECT_LE(shiny->get_glint_wait(), 4.5);
    const Vector2 at = glint->get_position();
    // The box reaches 10 units to either side and 4 up and down around the starting place (0, -8).
    EXPECT_GE(at.x, -10.0f);
    EXPECT_LE(at.x, 10.0f);
    EXPECT_GE(at.y, -12.0f);
    EXPECT_LE(at.y, -4.0f);
    EXPECT_GT(glint->get_modulate().a, 0.0f);
    // Half a second outlasts the flare but not the new wait, so the glint is caught at rest, fully
    // transparent and shrunk to a tenth.
    tree.advance(0.5);
    EXPECT_NEAR(glint->get_modulate().a, 0.0f, 1e-4);
    EXPECT_NEAR(glint->get_scale().x, 0.1f, 1e-4);
}
