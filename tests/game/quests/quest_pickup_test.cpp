/*
 * Checks a page pickup from the outside: when a player may focus and take it, what its `taken`
 * signal reports, and how the node goes away afterwards. The tests add pages to the tree root,
 * then either tick, so that the player picks a focus, or call `interact` and `vanish` directly.
 * Time moves only when a test advances it, so the lift, the removal and the glint are read at
 * known moments.
 */
#include "game/quests/quest_pickup.h"

#include <gtest/gtest.h>

#include "engine/scene/sprite2d.h"
#include "tests/game/actors/player_input_fixture.h"

namespace {

class QuestPickupTest : public PlayerInputTest {
protected:
    // The root holds the page as its child and the page leaves the tree by itself after a take, so
    // a test that outlasts it keeps an `ObjectRef` and not this pointer.
    QuestPickup* page(Vector2 at) {
        auto* p = new QuestPickup();
        p->prompt = "Read the page";
        p->set_position(at);
        tree.get_root()->add_child(p);
        return p;
    }
};

}  // namespace

TEST_F(QuestPickupTest, AHiddenPageCanNeitherBeFocusedNorTakenAndAShownOneCan) {
    spawn();
    QuestPickup* p = page(Vector2(20, 0));
    int taken = 0;
    p->taken.connect([&](Player*) { ++taken; });
    EXPECT_EQ(p->get_picture()->get_rotation(), QuestPickup::PAGE_TURN);
    p->hide();
    tick();
    EXPECT_EQ(player->focus.get(), nullptr);
    // This call goes past the player's focus, so the hidden page itself has to refuse.
    p->interact(player);
    EXPECT_EQ(taken, 0);
    p->show();
    tick();
    ASSERT_EQ(player->focus.get(), p);
    EXPECT_EQ(p->interact_text(), "Read the page");
    player->interact_with_focus();
    EXPECT_EQ(taken, 1);
    EXPECT_TRUE(p->_taken);
    EXPECT_FALSE(p->is_in_group("interactables"));
}

TEST_F(QuestPickupTest, TwoInteractionsInOneFrameGiveOneTakeAndItLiftsAway) {
    spawn();
    Player* other = PlayerFixture::spawn(Vector2(30, 0));
    QuestPickup* p = page(Vector2(15, 0));
    ObjectRef<QuestPickup> ref(p);
    std::vector<Player*> takers;
    p->taken.connect([&](Player* by) { takers.push_back(by); });
    p->interact(player);
    // No time passes between the two calls, so the refusal cannot wait for the page to be removed.
    p->interact(other);
    EXPECT_EQ(takers, (std::vector<Player*>{player}));
    // At 0.15 s the page is still rising and fading; at 0.30 s it is gone.
    tree.advance(0.15);
    ASSERT_TRUE(ref);
    EXPECT_LT(p->get_position().y, 0.0f);
    EXPECT_LT(p->get_modulate().a, 1.0f);
    tree.advance(0.15);
    EXPECT_FALSE(ref);
}

TEST_F(QuestPickupTest, VanishTakesItWithoutATakerAndDoesNothingOnceTaken) {
    spawn();
    QuestPickup* p = page(Vector2(15, 0));
    int taken = 0;
    p->taken.connect([&](Player*) { ++taken; });
    p->interact(player);
    const Vector2 rising = p->get_position();
    p->vanish();
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(p->get_position(), rising);
    QuestPickup* q = page(Vector2(-40, 0));
    ObjectRef<QuestPickup> ref(q);
    q->vanish();
    EXPECT_EQ(taken, 1);
    EXPECT_FALSE(q->can_interact());
    tree.advance(0.3);
    EXPECT_FALSE(ref);
}

TEST_F(QuestPickupTest, GlintsFirstAfterOneSecondThenEveryTwoToFour) {
    QuestPickup* p = page(Vector2());
    ASSERT_EQ(p->net_local_visuals(), (std::vector<Node*>{p->get_glint()}));
    // 0.95 s stops just short of the first glint, 1.05 s is just past it, and the last 0.05 s lets
    // it brighten.
    tree.advance(0.95);
    EXPECT_EQ(p->get_glint()->get_modulate().a, 0.0f);
    tree.advance(0.1);
    tree.advance(0.05);
    EXPECT_GT(p->get_glint()->get_modulate().a, 0.3f);
    // The new wait has been running since the glint began, at most about 0.1 s ago, hence the
    // slack of 0.2 s on the lower bound only.
    EXPECT_GE(p->get_glint_wait(), 2.0 - 0.2);
    EXPECT_LE(p->get_glint_wait(), 4.0);
    const Vector2 at = p->get_glint()->get_position();
    EXPECT_GE(at.x, -10.0f);
    EXPECT_LE(at.x, 10.0f);
    EXPECT_GE(at.y, -46.0f);
    EXPECT_LE(at.y, -34.0f);
}
