/*
 * Plays out a player's fall and rescue in a session of three: companions spend candles at the
 * cross, its lit count rises to four, and the fallen player stands up below it. Each test starts
 * from fall(), which kills the second player with one hit and finds the cross planted under the
 * tree's root. The session's actors and roster, filled in SetUp, steer the cross: they supply the
 * fallen character, the name in the prompt and whether that member is absent. Outcomes are read
 * from the lit count, the inventories, the players' state and the floating texts.
 */
#include "game/props/grave_cross.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/scene/sprite2d.h"
#include "game/items/items.h"
#include "game/world/survival.h"
#include "tests/game/actors/player_fixture.h"

namespace {

const Vector2 EAST(1, 0);

// A co-op run hosted here: the host (peer 1), the player who falls (2) and a third companion (3), each
// registered among the session's actors and named in its roster.
class GraveCrossTest : public PlayerFixture {
protected:
    Player* host = nullptr;
    Player* fallen = nullptr;
    Player* third = nullptr;

    void SetUp() override {
        PlayerFixture::SetUp();
        host_a_run();
        host = spawn(Vector2(0, 0), Session::HOST_PEER);
        fallen = spawn(Vector2(30, 0), 2);
        third = spawn(Vector2(-30, 0), 3);
        Session* s = session();
        // Kept in the order of the peer ids: a later test erases the second entry to make the
        // fallen player's character vanish.
        s->actors = {
            {1, ObjectRef<Player>(host)}, {2, ObjectRef<Player>(fallen)}, {3, ObjectRef<Player>(third)}};
        s->roster.set(Variant(int64_t{1}), Variant(Dictionary{{Variant("name"), Variant("Ann")}}));
        s->roster.set(Variant(int64_t{2}), Variant(Dictionary{{Variant("name"), Variant("Bo")}}));
        s->roster.set(Variant(int64_t{3}), Variant(Dictionary{{Variant("name"), Variant("Cy")}}));
    }

    // The fallen player falls where it stands and leaves its cross there.
    GraveCross* fall() {
        // With one point of health left, a single hit is enough to kill.
        fallen->health = 1;
        EXPECT_TRUE(fallen->receive_hit(EAST, nullptr));
        EXPECT_TRUE(fallen->dead);
        // The cross is looked for among the root's direct children, and the first one found is
        // taken. If there is none, a failure is recorded and the caller gets null.
        for (Node* child : tree.get_root()->get_children())
            if (auto* cross = dynamic_cast<GraveCross*>(child)) return cross;
        ADD_FAILURE() << "no cross was planted";
        return nullptr;
    }
    void set_absent(int64_t peer, bool absent) {
        // Replaces the member's whole entry and always writes the name Bo, so it suits peer 2
        // only.
        Dictionary member{{Variant("name"), Variant("Bo")}, {Variant("absent"), Variant(absent)}};
        session()->roster.set(Variant(peer), Variant(member));
    }
    std::vector<bool> shown(const GraveCross* cross) const {
        std::vector<bool> v;
        for (const Node2D* candle : cross->get_candles()) v.push_back(candle->is_visible());
        return v;
    }
};

}  // namespace

TEST_F(GraveCrossTest, SixCandlesLightFourKeepTwoAndRaiseTheFallenBelowTheCross) {
    GraveCross* cross = fall();
    ASSERT_NE(cross, nullptr);
    // The reference turns false once the cross is freed, which lets the end of the test ask about
    // it without touching the raw pointer.
    ObjectRef<GraveCross> ref(cross);
    EXPECT_EQ(cross->fallen_id, 2);
    EXPECT_EQ(cross->fallen(), fallen);
    EXPECT_EQ(cross->get_global_position(), Vector2(30, 0));
    EXPECT_TRUE(cross->can_interact());
    host->inventory->add(Items::CANDLE, 6);
    EXPECT_EQ(cross->interact_text(), "Light candles to revive Bo   0/4 lit, you carry 6");
    // The focus is worked out during a tick, so one has to pass before the host can interact
    // through it.
    tick();
    ASSERT_EQ(host->focus.get(), cross);
    host->interact_with_focus();
    EXPECT_EQ(cross->get_lit(), 4);
    // Only the missing candles are taken: 6 carried less 4 lit leaves 2.
    EXPECT_EQ(host->inventory->count(Items::CANDLE), 2);
    EXPECT_FALSE(fallen->dead);
    EXPECT_EQ(fallen->get_global_position(), Vector2(30, 26));
    // The cross leaves the group at once, though it stays in the tree while it fades.
    EXPECT_FALSE(cross->is_in_group("interactables"));
    EXPECT_EQ(float_texts(tree.get_root()), (std::vector<String>{"4 / 4 candles", "RISEN"}));
    // Risen, the player is not raised again.
    cross->interact(third);
    EXPECT_EQ(float_texts(tree.get_root()).size(), 2u);
    tree.advance(0.5);
    ASSERT_TRUE(ref);
    EXPECT_LT(cross->get_modulate().a, 1.0f);
    // The cross is still fading 0.5 seconds after the rescue and gone by 0.9.
    tree.advance(0.4);
    EXPECT_FALSE(ref);
}

TEST_F(GraveCrossTest, CandlesFromTwoCompanionsAddUp) {
    GraveCross* cross = fall();
    host->inventory->add(Items::CANDLE, 2);
    third->inventory->add(Items::CANDLE, 2);
    // Calling interact directly bypasses the focus, so the tests choose who lights the candles
    // without moving anyone.
    cross->interact(host);
    // A pack with too few candles still gives all it has, and the count stays for the next
    // companion.
    EXPECT_EQ(cross->get_lit(), 2);
    EXPECT_TRUE(fallen->dead);
    EXPECT_EQ(shown(cross), (std::vector<bool>{true, true, false, false}));
    // On the host's screen the count carried is always the host's own.
    EXPECT_EQ(cross->interact_text(), "Light candles to revive Bo   2/4 lit, you carry 0");
    cross->interact(third);
    EXPECT_EQ(cross->get_lit(), 4);
    EXPECT_FALSE(fallen->dead);
    EXPECT_EQ(third->inventory->count(Items::CANDLE), 0);
    EXPECT_EQ(float_texts(tree.get_root()), (std::vector<String>{"2 / 4 candles", "4 / 4 candles", "RISEN"}));
}

TEST_F(GraveCrossTest, AnEmptyPackIsToldHowManyCandlesAreMissing) {
    struct Row {
        int64_t lit;
        const char* text;
    };
    const Row rows[] = {{0, "Needs 4 more candles"}, {2, "Needs 2 more candles"}, {3, "Needs 1 more candle"}};
    GraveCross* cross = fall();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.lit);
        // The loop walks a copy of the list because freeing a child changes the root's own.
        // Clearing the old labels leaves only this row's text to compare.
        const std::vector<Node*> children = tree.get_root()->get_children();
        for (Node* child : children)
            if (dynamic_cast<Label*>(child)) child->free();
        // The count is set directly and the host carries nothing, so each row sees 4 - lit
        // missing; at 3 lit the text turns to the singular.
        cross->set_lit(r.lit);
        cross->interact(host);
        EXPECT_EQ(cross->get_lit(), r.lit);
        EXPECT_EQ(float_texts(tree.get_root()), (std::vector<String>{r.text}));
    }
}

TEST_F(GraveCrossTest, OnlyALivingCompanionLightsTheCrossOfAFallenPlayer) {
    GraveCross* cross = fall();
    // The fallen's own candles, and a companion who fell too: neither lights anything.
    fallen->inventory->add(Items::CANDLE, 4);
    cross->interact(fallen);
    third->inventory->add(Items::CANDLE, 4);
    third->dead = true;
    cross->interact(third);
    EXPECT_EQ(cross->get_lit(), 0);
    EXPECT_EQ(fallen->inventory->count(Items::CANDLE), 4);
    EXPECT_EQ(third->inventory->count(Items::CANDLE), 4);
    // These refusals are silent, unlike the message for an empty pack.
    EXPECT_TRUE(float_texts(tree.get_root()).empty());
    // A fallen character gone, or already risen by other means: nothing to light for.
    host->inventory->add(Items::CANDLE, 4);
    // Raised far from the cross without candles: what closes the cross is the player's state, not
    // its own count.
    fallen->revive(Vector2(200, 0));
    EXPECT_FALSE(cross->can_interact());
    cross->interact(host);
    // The second entry is peer 2, the fallen player, by the order laid down in SetUp.
    session()->actors.erase(session()->actors.begin() + 1);
    EXPECT_EQ(cross->fallen(), nullptr);
    EXPECT_FALSE(cross->can_interact());
    cross->interact(host);
    EXPECT_EQ(cross->get_lit(), 0);
    EXPECT_EQ(host->inventory->count(Items::CANDLE), 4);
    // Without a roster name the prompt speaks of a companion.
    session()->roster.clear();
    EXPECT_EQ(cross->interact_text(), "Light candles to revive your companion   0/4 lit, you carry 4");
}

TEST_F(GraveCrossTest, AnAbsentMembersCrossWaitsUntilTheyReturn) {
    GraveCross* cross = fall();
    host->inventory->add(Items::CANDLE, 4);
    set_absent(2, true);
    // Gives the focus a chance to settle on the cross, so that the empty focus below is a real
    // refusal.
    tick();
    EXPECT_FALSE(cross->can_interact());
    EXPECT_EQ(host->focus.get(), nullptr);
    cross->interact(host);
    EXPECT_EQ(cross->get_lit(), 0);
    // Nothing is spent while the member is away, so the same four candles can raise them later.
    EXPECT_EQ(host->inventory->count(Items::CANDLE), 4);
    set_absent(2, false);
    tick();
    EXPECT_EQ(host->focus.get(), cross);
    host->interact_with_focus();
    EXPECT_FALSE(fallen->dead);
}

TEST_F(GraveCrossTest, WakingTheFallenFreesTheirCross) {
    GraveCross* cross = fall();
    ObjectRef<GraveCross> ref(cross);
    auto* clock = new Survival();
    tree.get_root()->add_child(clock);
    clock->wake_fallen(0.0);
    EXPECT_FALSE(fallen->dead);
    // Only the distance from the origin is checked, so the direction in which the player wakes is
    // left open.
    EXPECT_NEAR(fallen->get_global_position().length(), 90.0f, 0.01f);
    // One tick is enough here, whereas a cross whose candles are all lit takes time to fade.
    tick();
    EXPECT_FALSE(ref);
}

TEST_F(GraveCrossTest, ASentCountIsClampedBeforeTheCandlesShowAndTheFlamesFlicker) {
    GraveCross* cross = fall();
    ASSERT_EQ(cross->get_candles().size(), 4u);
    // The list must hold exactly the candles, in the same order.
    EXPECT_EQ(cross->net_local_visuals(),
              (std::vector<Node*>(cross->get_candles().begin(), cross->get_candles().end())));
    EXPECT_EQ(shown(cross), (std::vector<bool>{false, false, false, false}));
    // Goes through the property by name rather than set_lit. The count is held between 0 and 4, so
    // 9 lights all four candles and -2 lights none.
    cross->set("lit", Variant(int64_t{9}));
    EXPECT_EQ(cross->get_lit(), 4);
    EXPECT_EQ(shown(cross), (std::vector<bool>{true, true, true, true}));
    cross->set("lit", Variant(int64_t{-2}));
    EXPECT_EQ(cross->get_lit(), 0);
    EXPECT_EQ(shown(cross), (std::vector<bool>{false, false, false, false}));
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(cross->get_candles()[i]->get_position(), GraveCross::CANDLE_SPOTS[i]);
        // A flame's position is relative to its candle, so each sits 19 above its foot.
        EXPECT_EQ(cross->get_flames()[i]->get_position(), Vector2(0, -19));
    }
    const double t = 0.5;
    // The formula below counts time from zero, so no other advance may come earlier in this test.
    // The count is 0 by now, so the flames flicker even while their candles are hidden.
    tree.advance(t);
    for (size_t i = 0; i < 4; ++i) {
        const double n = static_cast<double>(i);
        // The terms with n put the candles out of step. Candle 0 at 0.5 seconds gives 0.55 - 0.196
        // - 0.070, about 0.284, and no candle can leave the range 0.27 to 0.83.
        EXPECT_NEAR(cross->get_flames()[i]->get_modulate().a,
                    0.55 + 0.2 * std::sin(9 * t + 1.7 * n) + 0.08 * std::sin(23 * t + n), 1e-4);
    }
}
