/*
 * Opens chests beside a live player and checks what they give: materials that scale with the
 * rarity, backpacks, mushrooms, and candles in a co-op run. A test places a chest, seeds the
 * shared random generator where the loot matters and calls interact, then reads the result from
 * the inventory, the floating words or the spilled piles. The loot is handed over inside that
 * call, while the chest's body, look and removal change over later ticks, so tests of those must
 * advance the tree.
 */
#include "game/props/chest.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/core/random.h"
#include "engine/scene/sprite2d.h"
#include "game/items/items.h"
#include "game/props/resource_pile.h"
#include "tests/game/actors/player_input_fixture.h"

namespace {

class ChestTest : public PlayerInputTest {
protected:
    Chest* chest(Vector2 at, int64_t rarity) {
        auto* c = new Chest();
        c->set_position(at);
        c->set_rarity(rarity);
        tree.get_root()->add_child(c);
        return c;
    }
    // A snapshot to subtract later, since the inventory keeps what earlier chests gave. The player
    // must have been spawned before.
    std::map<StringName, int> materials() const {
        std::map<StringName, int> counts;
        for (const StringName& m : Items::MATERIALS) counts[m] = player->inventory->count(m);
        return counts;
    }
    std::vector<ResourcePile*> piles() const {
        std::vector<ResourcePile*> found;
        for (Node* child : tree.get_root()->get_children())
            if (auto* p = dynamic_cast<ResourcePile*>(child)) found.push_back(p);
        return found;
    }
    void run(double seconds) {
        // The small margin keeps rounding in the summed sixtieths from adding a tick: 0.9 s is 54
        // steps, not 55.
        for (double t = 0.0; t < seconds - 1e-9; t += 1.0 / 60.0) tree.advance(1.0 / 60.0);
    }
    // Every slot, backpacks' included, holds a full stack: nothing but materials fits.
    void fill_pack() {
        // Backpacks go in first, until no more is accepted; one taken later would bring empty
        // slots that a mushroom or candle could fill.
        Inventory& pack = *player->inventory;
        while (pack.add_backpack()) {
        }
        for (int i = 0; i < pack.size(); ++i)
            pack.slots[i] = {Items::MENDING_POTION, Items::stack_size(Items::MENDING_POTION)};
    }
};

}  // namespace

TEST_F(ChestTest, TheRarityFollowsFromThePositionInSinglePrecision) {
    struct Row {
        Vector2 at;
        int64_t rarity;
    };
    // Rolls worked out with the products and their sum in single precision; taken in double precision
    // most of these would land elsewhere.
    const Row rows[] = {
        {{0, 0}, 0},       {{100, -200}, 5},  {{1234.5f, -876.25f}, 2}, {{64, 64}, 1},
        {{-3954, -26}, 0}, {{-3973, 2}, 1},   {{-3952, -12}, 1},        {{-3606, -40}, 2},
        {{-3700, -12}, 2}, {{-3829, -26}, 3}, {{-3819, -40}, 3},        {{-3697, -12}, 4},
        {{-3948, 16}, 4},  {{-3910, -33}, 5}, {{-3902, 30}, 5},         {{-3872, 30}, 6},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.at.x << ", " << r.at.y);
        EXPECT_EQ(Chest::rarity_at(r.at), r.rarity);
        // A pure function of the position: asked again, the same.
        EXPECT_EQ(Chest::rarity_at(r.at), r.rarity);
    }
}

// The limits are tried on both paths: the setter before the chest enters the tree, where 9 becomes
// 6, and the property by name afterwards, where -3 becomes 0. The second must also change the
// prompt and texture of a chest already standing.
TEST_F(ChestTest, TheRarityIsClampedAndNamesThePromptAndTheArt) {
    Chest* c = chest(Vector2(), 9);
    EXPECT_EQ(c->get_rarity(), 6);
    EXPECT_EQ(c->get("rarity"), Variant(int64_t{6}));
    EXPECT_EQ(c->interact_text(), "Open Legendary chest");
    EXPECT_EQ(c->get_art()->get_texture()->get_path(), "assets/items/chests/tier_6.png");
    c->set("rarity", Variant(int64_t{-3}));
    EXPECT_EQ(c->get_rarity(), 0);
    EXPECT_EQ(c->interact_text(), "Open Common chest");
    EXPECT_EQ(c->get_art()->get_texture()->get_path(), "assets/items/chests/tier_0.png");
    EXPECT_TRUE(c->is_in_group("interactables"));
    EXPECT_EQ(c->get_collision_layer(), 1u);
    EXPECT_EQ(c->get_collision_mask(), 2u);
    EXPECT_EQ(c->get_art()->get_light_mask(), 2);
}

TEST_F(ChestTest, MaterialsScaleWithTheRarity) {
    struct Row {
        int64_t rarity;
        size_t kinds;
        int least, most, bone_most;
    };
    // An amount is a base roll times the rarity plus one, the roll being 1 to 3, or 1 to 2 for
    // bone. At rarity 6 the factor is 7: 7 to 21, and at most 14 bones.
    const Row rows[] = {{0, 2, 1, 3, 2}, {1, 3, 2, 6, 4}, {6, 3, 7, 21, 14}};
    spawn();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.rarity);
        std::map<StringName, int> seen_most;
        for (uint64_t seed = 1; seed <= 40; ++seed) {
            Random::seed_shared(seed);
            const std::map<StringName, int> before = materials();
            chest(Vector2(500, 0), r.rarity)->interact(player);
            size_t kinds = 0;
            for (const StringName& m : Items::MATERIALS) {
                const int got = player->inventory->count(m) - before.at(m);
                if (got == 0) continue;
                ++kinds;
                EXPECT_GE(got, r.least);
                EXPECT_LE(got, m == Items::BONE ? r.bone_most : r.most);
                // Shows that the roll is multiplied, not drawn from a wider range: at rarity 6
                // only 7, 14 and 21 can come up.
                EXPECT_EQ(got % (r.rarity + 1), 0);
                seen_most[m] = std::max(seen_most[m], got);
            }
            EXPECT_EQ(kinds, r.kinds);
        }
        // Over forty chests every material came up at its top count at least once.
        EXPECT_EQ(seen_most[Items::WOOD], r.most);
        EXPECT_EQ(seen_most[Items::BONE], r.bone_most);
    }
    // A solo run never finds candles.
    EXPECT_EQ(player->inventory->count(Items::CANDLE), 0);
}

TEST_F(ChestTest, TheWordsStackUpwardsFromAboveTheChest) {
    RecordingSession* recording = record_session();
    spawn();
    // Walks the seeds until a chest's words begin with a backpack and then a mushroom; the limit
    // turns a search without end into a failure.
    for (uint64_t seed = 1;; ++seed) {
        ASSERT_LT(seed, 200u) << "no chest gave a backpack and a mushroom";
        Random::seed_shared(seed);
        recording->mirrored.clear();
        // Frees the room for a backpack that earlier seeds may have used up, so that each seed can
        // show the backpack's line.
        player->inventory->backpacks = 0;
        chest(Vector2(300, 200), 6)->interact(player);
        std::vector<const RecordingSession::Mirrored*> words;
        for (const auto& m : recording->mirrored)
            if (m.kind == StringName("float_text")) words.push_back(&m);
        ASSERT_GE(words.size(), 4u);
        if (words[0]->args[1] != Variant("Backpack!  +6 slots") ||
            words[1]->args[1] != Variant("+1 Mushroom"))
            continue;
        // 46 px above, then 16 px higher after the backpack's line, 15 after every other.
        EXPECT_EQ(words[0]->position, Vector2(300, 154));
        EXPECT_EQ(words[1]->position, Vector2(300, 138));
        EXPECT_EQ(words[2]->position, Vector2(300, 123));
        EXPECT_EQ(words[3]->position, Vector2(300, 108));
        break;
    }
}

TEST_F(ChestTest, AFullCoopPackSpillsTheCandlesBesideTheChestAndLosesTheMushroom) {
    host_a_run();
    spawn();
    fill_pack();
    bool spilled = false;
    for (uint64_t seed = 1; seed <= 80 && !spilled; ++seed) {
        SCOPED_TRACE(seed);
        Random::seed_shared(seed);
        Chest* c = chest(Vector2(100, 50), 3);
        c->interact(player);
        for (const String& t : floating_texts()) {
            EXPECT_NE(t, "+1 Mushroom");
            EXPECT_EQ(t.find("Candle"), String::npos);
        }
        // Clears the labels so that the next seed reads only its own words. The list is a copy,
        // because freeing a child takes it out of the root's children.
        const std::vector<Node*> children = tree.get_root()->get_children();
        for (Node* child : children)
            if (dynamic_cast<Label*>(child)) child->free();
        for (ResourcePile* p : piles()) {
            // Materials always fit and a mushroom that does not is lost: only candles lie beside the
            // chest, as its first spilled pile.
            ASSERT_EQ(p->resource, Items::CANDLE);
            EXPECT_GE(p->amount, 1);
            EXPECT_LE(p->amount, 2);
            // The pile lands 34 px left of the chest and 22 px below it: (100 - 34, 50 + 22).
            EXPECT_EQ(p->get_global_position(), Vector2(66, 72));
            spilled = true;
        }
    }
    EXPECT_TRUE(spilled) << "no chest rolled candles";
    EXPECT_EQ(player->inventory->count(Items::MUSHROOM), 0);
    EXPECT_EQ(player->inventory->count(Items::CANDLE), 0);
}

// No tick passes between the two calls, so the first must shut out the second by itself: opened is
// set and the group left at once, while the node still stands in the tree.
TEST_F(ChestTest, ASecondOpeningInTheTickDoesNothing) {
    spawn();
    Player* other = PlayerFixture::spawn(Vector2(20, 0));
    Chest* c = chest(Vector2(30, 0), 2);
    c->interact(player);
    ASSERT_TRUE(c->opened);
    EXPECT_FALSE(c->is_in_group("interactables"));
    EXPECT_FALSE(c->can_interact());
    const size_t texts = floating_texts().size();
    c->interact(other);
    EXPECT_EQ(floating_texts().size(), texts);
    for (const StringName& m : Items::MATERIALS) EXPECT_EQ(other->inventory->count(m), 0);
    EXPECT_EQ(other->inventory->backpacks, 0);
}

// The stages follow each other: after about 0.9 s the pop has settled and the art is dark but the
// chest still opaque, by 1.7 s the whole chest is fading, and by 2.1 s it is freed. The reference
// notices that, where the raw pointer would dangle.
TEST_F(ChestTest, AnOpenedChestPopsDarkensLingersAndCrumbles) {
    spawn();
    Chest* c = chest(Vector2(30, 0), 4);
    ObjectRef<Chest> ref(c);
    const Vector2 rest = c->get_rest_scale();
    c->interact(player);
    EXPECT_NEAR(c->get_art()->get_scale().x, rest.x * 1.12f, 1e-5);
    EXPECT_NEAR(c->get_art()->get_scale().y, rest.y * 0.86f, 1e-5);
    tick();
    // The body no longer stops anyone once the step is over.
    EXPECT_EQ(c->get_collision_layer(), 0u);
    run(0.9);
    EXPECT_NEAR(c->get_art()->get_scale().x, rest.x, 1e-4);
    EXPECT_NEAR(c->get_art()->get_modulate().r, Chest::OPENED.r, 1e-3);
    EXPECT_FLOAT_EQ(c->get_modulate().a, 1.0f);
    run(0.8);
    ASSERT_TRUE(ref);
    EXPECT_LT(c->get_modulate().a, 1.0f);
    run(0.4);
    EXPECT_FALSE(ref);
}
