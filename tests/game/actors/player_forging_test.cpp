/*
 * Forges weapons on a real player scene through upgrade_weapon and checks both the answer and what
 * the pack holds afterwards. SetUp installs the services and registers the scenes before it
 * creates the player, makes it an engineer, empties the pack and loads that calling's upgrades,
 * which the tests pick by index. An empty answer means the forging went through; a text is the
 * reason for a refusal, which has to leave the pack untouched. upgrade_recipe covers the way from
 * an item name back to a recipe.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "game/actors/player.h"
#include "game/actors/player_weapon.h"
#include "game/game_scenes.h"
#include "game/items/items.h"
#include "game/services/services.h"

namespace {

class PlayerForgingTest : public testing::Test {
protected:
    SceneTree tree;
    Player* player = nullptr;
    std::vector<Items::Recipe> recipes;

    void SetUp() override {
        Services::install(tree);
        register_game_scenes();
        player = dynamic_cast<Player*>(SceneRegistry::instantiate(Player::SCENE));
        tree.get_root()->add_child(player);
        player->take_role("engineer");
        // Each case packs what it needs; the calling's own starting kit would only blur the counts.
        player->inventory->slots.assign(player->inventory->size(), Inventory::Slot{});
        // Materials are kept apart from the slots, so clearing the slots alone would leave them
        // behind.
        player->inventory->materials = Cost();
        recipes = Items::upgrades_for(StringName("engineer"));
        // The tests index into this list. A fatal failure in SetUp keeps the test body from
        // running, so a shorter list is not read past its end.
        ASSERT_EQ(recipes.size(), 6u);
    }
    void give(const Cost& cost) {
        for (const Cost::Entry& e : cost) player->inventory->add(e.id, e.count);
    }
};

TEST_F(PlayerForgingTest, ForgingPaysTheCostAndPutsTheNewWeaponInTheOldOnesSlot) {
    const Items::Recipe& first = recipes[0];  // tier 2, level 3: 9 wood, 6 bone, 6 stone
    // The bandage goes in ahead of the weapon, so the weapon's slot has to be looked up and is not
    // simply the first.
    player->inventory->add(StringName("bandage"), 1);
    player->inventory->add(first.replaces, 1);
    give(first.cost);
    // Two more than the price: 9 + 2 - 9 leaves 2, which shows that the cost is taken and not the
    // whole stock.
    player->inventory->add(Items::WOOD, 2);
    player->level = first.level;
    const int slot = [&] {
        for (int i = 0; i < player->inventory->size(); ++i)
            if (player->inventory->item_at(i) == first.replaces) return i;
        return -1;
    }();
    ASSERT_GE(slot, 0);
    EXPECT_EQ(player->upgrade_weapon(first), "");
    EXPECT_EQ(player->inventory->item_at(slot), first.item);
    EXPECT_EQ(player->inventory->count_at(slot), 1);
    EXPECT_EQ(player->inventory->count(first.replaces), 0);
    EXPECT_EQ(player->inventory->count(Items::WOOD), 2);
    EXPECT_EQ(player->inventory->count(Items::BONE), 0);
    EXPECT_EQ(player->inventory->count(Items::STONE), 0);
}

TEST_F(PlayerForgingTest, EachRefusalNamesWhyInItsOrderAndChangesNothing) {
    const Items::Recipe& first = recipes[0];
    const Items::Recipe& third = recipes[2];  // tier 4, level 10: 9 bone, 27 stone
    // The item is right and only the price differs, so the refusal shows that the whole recipe is
    // compared, cost included.
    Items::Recipe cheaper = first;
    cheaper.cost = Cost{{Items::WOOD, 1}};
    const Items::Recipe foreign = Items::upgrades_for(StringName("ranger"))[0];
    struct Row {
        const char* label;
        std::function<void()> setup;
        Items::Recipe recipe;
        std::string answer;
    };
    // Rows can fail several checks at once, and the answer shows which comes first: a weapon
    // already held is named before the low level, and a missing old weapon before the missing
    // materials. In the last row level 10 is just enough, and the text lists only the shortfall: 9
    // - 0 bone and 27 - 20 stone.
    const std::vector<Row> rows = {
        {"another calling's recipe", [&] { player->inventory->add(foreign.replaces, 1); }, foreign,
         "Not your calling's weapon"},
        {"this calling's weapon at a price of the sender's own", [&] { player->inventory->add(first.replaces, 1); },
         cheaper, "Not your calling's weapon"},
        {"held already, even below the level",
         [&] {
             player->inventory->add(first.item, 1);
             player->inventory->add(first.replaces, 1);
             player->level = 1;
         },
         first, "Already yours"},
        {"without the weapon it replaces", [&] { player->level = 20; }, first,
         "Needs your " + Items::display_name(first.replaces)},
        {"below the level",
         [&] {
             player->inventory->add(third.replaces, 1);
             give(third.cost);
             player->level = 9;
         },
         third, "Reach level 10 first"},
        {"short of materials",
         [&] {
             player->inventory->add(third.replaces, 1);
             player->inventory->add(Items::STONE, 20);
             player->level = 10;
         },
         third, "Needs 9 Bone, 7 Stone"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        player->inventory->slots.assign(player->inventory->size(), Inventory::Slot{});
        player->inventory->materials = Cost();
        player->level = 1;
        // Has to follow the reset, or the goods and the level left by the row before would decide
        // the answer.
        row.setup();
        const std::vector<Inventory::Slot> slots = player->inventory->slots;
        const Cost materials = player->inventory->materials;
        EXPECT_EQ(player->upgrade_weapon(row.recipe), row.answer);
        EXPECT_TRUE(player->inventory->slots == slots);
        for (const StringName& m : Items::MATERIALS) EXPECT_EQ(player->inventory->count(m), materials.get(m));
    }
}

TEST_F(PlayerForgingTest, AGuestsRequestIsMatchedToThisCallingsRecipeByItemAlone) {
    // Only the item name goes in. What comes back is this calling's own recipe, so the price is
    // not up to whoever asks.
    const std::optional<Items::Recipe> found = player->upgrade_recipe(recipes[1].item);
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(*found == recipes[1]);
    EXPECT_FALSE(player->upgrade_recipe(Items::upgrades_for(StringName("ranger"))[1].item).has_value());
    EXPECT_FALSE(player->upgrade_recipe(recipes[0].replaces).has_value()) << "the first weapon is never forged";
    EXPECT_FALSE(player->upgrade_recipe(StringName("no_such_thing")).has_value());
}

}  // namespace
