/*
 * Checks a backpack lying in the world: what a take gives the player, what a refused or repeated
 * take leaves unchanged, and when the glint appears. The fixture puts each backpack under the tree
 * root, and a tick lets players focus it before they interact through that focus. After that,
 * tree.advance() plays the lift and the glint.
 */
#include "game/props/backpack_pickup.h"

#include <gtest/gtest.h>

#include "engine/scene/sprite2d.h"
#include "tests/game/actors/player_input_fixture.h"

namespace {

class BackpackPickupTest : public PlayerInputTest {
protected:
    BackpackPickup* backpack(Vector2 at) {
        auto* b = new BackpackPickup();
        b->set_position(at);
        tree.get_root()->add_child(b);
        return b;
    }
};

}  // namespace

// The gain counts at once: size 18 is 12 slots plus the promised 6. The backpack also leaves its
// group in that call, but the node lives on for the animation: rising and fading at 0.15 s, freed
// by 0.35 s.
TEST_F(BackpackPickupTest, ATakenBackpackWidensThePackAndALiftsAway) {
    spawn();
    BackpackPickup* b = backpack(Vector2(20, 0));
    ObjectRef<BackpackPickup> ref(b);
    EXPECT_EQ(b->interact_text(), "Take the backpack   +6 slots");
    tick();
    ASSERT_EQ(player->focus.get(), b);
    player->interact_with_focus();
    EXPECT_EQ(player->inventory->backpacks, 1);
    EXPECT_EQ(player->inventory->size(), 18);
    EXPECT_FALSE(b->is_in_group("interactables"));
    EXPECT_EQ(floating_texts(), (std::vector<String>{"Backpack!  +6 slots"}));
    tree.advance(0.15);
    ASSERT_TRUE(ref);
    EXPECT_LT(b->get_position().y, 0.0f);
    EXPECT_LT(b->get_modulate().a, 1.0f);
    tree.advance(0.2);
    EXPECT_FALSE(ref);
}

TEST_F(BackpackPickupTest, AThirdBackpackIsRefusedAndStays) {
    spawn();
    player->inventory->add_backpack();
    player->inventory->add_backpack();
    BackpackPickup* b = backpack(Vector2(20, 0));
    b->interact(player);
    EXPECT_EQ(player->inventory->backpacks, 2);
    EXPECT_TRUE(b->is_in_group("interactables"));
    EXPECT_TRUE(b->can_interact());
    EXPECT_EQ(floating_texts(), (std::vector<String>{"You can't carry another pack"}));
}

TEST_F(BackpackPickupTest, TwoTakesInOneTickGiveOneBackpack) {
    spawn();
    Player* other = PlayerFixture::spawn(Vector2(30, 0));
    BackpackPickup* b = backpack(Vector2(15, 0));
    tick();
    // Both players' focus still holds it when the first takes it.
    ASSERT_EQ(other->focus.get(), b);
    b->interact(player);
    EXPECT_FALSE(b->can_interact());
    // The stale focus leads to a backpack already taken, so this take must give nothing and raise
    // no second text.
    other->interact_with_focus();
    EXPECT_EQ(player->inventory->backpacks, 1);
    EXPECT_EQ(other->inventory->backpacks, 0);
    EXPECT_EQ(floating_texts().size(), 1u);
}

TEST_F(BackpackPickupTest, ItGlintsFirstAfterASecondOnEveryPeer) {
    BackpackPickup* b = backpack(Vector2());
    ASSERT_NE(b->get_glint(), nullptr);
    EXPECT_EQ(b->net_local_visuals(), (std::vector<Node*>{b->get_glint()}));
    EXPECT_FLOAT_EQ(b->get_glint()->get_modulate().a, 0.0f);
    tree.advance(0.95);
    EXPECT_FLOAT_EQ(b->get_glint()->get_modulate().a, 0.0f);
    // 0.95 s + 0.1 s passes the one-second mark, and 0.04 s more brings the glint into view. Its
    // place is checked as a range, not a fixed point.
    tree.advance(0.1);
    tree.advance(0.04);
    const Vector2 at = b->get_glint()->get_position();
    EXPECT_GE(at.x, -8.0f);
    EXPECT_LE(at.x, 8.0f);
    EXPECT_GE(at.y, -26.0f);
    EXPECT_LE(at.y, -8.0f);
    EXPECT_GT(b->get_glint()->get_modulate().a, 0.3f);
    EXPECT_GT(b->get_glint()->get_scale().x, 0.1f);
}
