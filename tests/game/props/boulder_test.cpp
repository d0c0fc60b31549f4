/*
 * Checks how boulders take strikes, break into crushed stone, turn away unsuitable tools and are
 * built to their size. A test equips a tool through hold(), places a boulder and calls
 * receive_strike() directly, reading the returned name and the hit count. Breaking has two stages:
 * the last blow marks the boulder broken, and the next tick swaps it for a ResourcePile. The
 * helpers find piles and sparks by scanning the tree root's children.
 */
#include "game/props/boulder.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/cpu_particles2d.h"
#include "engine/scene/sprite2d.h"
#include "game/actors/player_weapon.h"
#include "game/items/items.h"
#include "game/props/resource_pile.h"
#include "tests/game/actors/player_input_fixture.h"

namespace {

const StringName WOOD("wood"), FELL("fell"), DEFLECT("deflect");
const Vector2 EAST(1, 0);

class BoulderTest : public PlayerInputTest {
protected:
    Boulder* boulder(int64_t form, Vector2 at = Vector2(40, 0)) {
        auto* b = new Boulder();
        b->form = form;
        b->set_position(at);
        tree.get_root()->add_child(b);
        return b;
    }
    void hold(const StringName& tool) {
        player->inventory->add(tool, 1);
        player->weapon->equip(tool);
        // A failed ASSERT leaves only this helper, so the calling test still runs on.
        ASSERT_EQ(player->weapon->get_equipped(), tool);
    }
    // A pile queued for deletion is still among the root's children, so it has to be filtered out.
    std::vector<ResourcePile*> piles() const {
        std::vector<ResourcePile*> found;
        for (Node* child : tree.get_root()->get_children())
            if (auto* p = dynamic_cast<ResourcePile*>(child); p && !p->is_queued_for_deletion())
                found.push_back(p);
        return found;
    }
    // The direction of the newest spark burst in the world.
    Vector2 last_sparks() const {
        // Later children overwrite earlier ones, so the last burst with a spread of exactly 70
        // wins. With no such burst the default vector comes back.
        Vector2 direction;
        for (Node* child : tree.get_root()->get_children())
            if (auto* burst = dynamic_cast<CPUParticles2D*>(child); burst && burst->spread == 70.0f)
                direction = burst->direction;
        return direction;
    }
};

}  // namespace

// Hits grow by the tool's mine value, not by the 99 passed to the strike. The wood axe adds 2 a
// blow, so form 0 breaks at 5 x 2 = 10 and form 1 at 7 x 2 = 14. The brown axe adds 4: three blows
// reach only 12, the fourth 16.
TEST_F(BoulderTest, BreaksOnTheBlowThatReachesItsToughnessIntoCrushedStone) {
    struct Row {
        int64_t form;
        StringName tool;
        int blows;
        int64_t stone;
    };
    const Row rows[] = {
        {0, Items::WOOD_AXE, 5, 2},
        {1, Items::WOOD_AXE, 7, 3},  // 14 hits on the seventh blow
        {0, Items::FISTS, 10, 2},
        {1, Items::BROWN_AXE, 4, 3},  // 16 of 14: the excess is lost
    };
    spawn();
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "form " << r.form << ", " << r.tool.c_str());
        hold(r.tool);
        const int64_t mine = Items::tool(r.tool).mine;
        Boulder* b = boulder(r.form);
        ObjectRef<Boulder> ref(b);
        float paler = 1.0f;
        for (int blow = 1; blow < r.blows; ++blow) {
            ASSERT_EQ(b->receive_strike(99, player, EAST), WOOD);
            EXPECT_EQ(b->hits, mine * blow);
            // The rock pales toward its cracked tint as it takes hits.
            const float green = b->get_rock()->get_modulate().g;
            EXPECT_LT(green, paler);
            EXPECT_GE(green, Boulder::CRACKED.g);
            paler = green;
        }
        EXPECT_EQ(b->receive_strike(99, player, EAST), FELL);
        EXPECT_TRUE(b->broken);
        EXPECT_FALSE(b->is_in_group("melee_targets"));
        // The broken boulder stays in the tree until the tick, so a further strike can still
        // arrive; it must not count as a second break.
        EXPECT_EQ(b->receive_strike(99, player, EAST), StringName());
        EXPECT_TRUE(piles().empty()) << "the boulder shatters only after the step";
        tick();
        EXPECT_FALSE(ref);
        const std::vector<ResourcePile*> left = piles();
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0]->resource, Items::STONE);
        EXPECT_EQ(left[0]->amount, r.stone);
        EXPECT_EQ(left[0]->title, "crushed stone");
        EXPECT_EQ(left[0]->get_global_position(), Vector2(40, 0));
        // Freed at once, because the next row expects piles() to be empty until its own boulder
        // shatters.
        left[0]->free();
    }
}

TEST_F(BoulderTest, AToolThatCannotMineGlancesOffAndKeepsTheHits) {
    spawn();
    hold(Items::WOOD_AXE);
    Boulder* b = boulder(0);
    ASSERT_EQ(b->receive_strike(1, player, EAST), WOOD);
    // Chips of a bitten rock fly on along the blow.
    EXPECT_EQ(last_sparks(), EAST);
    hold(Items::WOOD_SWORD);
    // The 2 hits from the axe blow must survive the deflected strike, neither raised nor reset.
    EXPECT_EQ(b->receive_strike(30, player, EAST), DEFLECT);
    EXPECT_EQ(b->hits, 2);
    EXPECT_FALSE(b->broken);
    // A glancing blow throws its sparks back at the striker.
    EXPECT_EQ(last_sparks(), -EAST);
    EXPECT_DOUBLE_EQ(b->get_shake(), Boulder::DEFLECT_JOLT);
    // The jolt shakes the rock and settles it back where it stands.
    tree.advance(0.05);
    EXPECT_NE(b->get_rock()->get_position(), Vector2());
    tree.advance(0.1);
    EXPECT_EQ(b->get_rock()->get_position(), Vector2());
    // Processing runs only while the jolt lasts, so a settled boulder is idle again.
    EXPECT_FALSE(b->is_processing());
}

TEST_F(BoulderTest, EachFormIsBuiltToItsSize) {
    struct Row {
        int64_t form;
        float width;
        int64_t stone;
    };
    const Row rows[] = {{0, 60, 2}, {1, 82, 3}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.form);
        Boulder* b = boulder(r.form);
        EXPECT_TRUE(b->is_in_group("melee_targets"));
        EXPECT_EQ(b->get_collision_layer(), 1u);
        EXPECT_EQ(b->get_collision_mask(), 2u);
        EXPECT_EQ(b->yield_amount(), r.stone);
        // For width 60 the box spans x -33 to 33 and y -45 to 12, reaching further above the
        // origin than below it.
        EXPECT_EQ(b->aim_box(), Rect2(-0.55f * r.width, -0.75f * r.width, 1.1f * r.width, 0.95f * r.width));
        EXPECT_NEAR(b->get_rock()->get_scale().x, r.width / Boulder::FORMS[r.form].span, 1e-5);
        EXPECT_EQ(b->get_rock()->get_light_mask(), 2);
        EXPECT_FALSE(b->is_processing());
    }
}

TEST_F(BoulderTest, RubbleIsCrushedStoneOnItsOwnArt) {
    spawn();
    ResourcePile* r = Boulder::rubble(3);
    r->set_position(Vector2(500, 0));
    tree.get_root()->add_child(r);
    EXPECT_EQ(r->interact_text(), "Gather crushed stone   +3 Stone");
    // The children are read by index, shadow first and art second, so the count is asserted before
    // either is fetched.
    ASSERT_EQ(r->get_child_count(), 2);
    auto* shadow = dynamic_cast<Sprite2D*>(r->get_child(0));
    auto* art = dynamic_cast<Sprite2D*>(r->get_child(1));
    ASSERT_NE(shadow, nullptr);
    ASSERT_NE(art, nullptr);
    EXPECT_NEAR(shadow->get_scale().x, 0.4f, 1e-5);
    EXPECT_FLOAT_EQ(shadow->get_modulate().a, 0.7f);
    EXPECT_NEAR(art->get_scale().x, 40.0f / 112.0f, 1e-5);
    EXPECT_EQ(art->get_offset(), -Boulder::RUBBLE_FOOT);
    EXPECT_EQ(art->get_light_mask(), 2);
}
