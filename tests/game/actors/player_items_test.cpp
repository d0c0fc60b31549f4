/*
 * Checks what a player does with the pack: choosing and using hotbar slots, drinking potions,
 * dropping stacks, taking a calling and gathering. Tests write straight into `inventory->slots`
 * and the timers, act through a key or a direct call such as `use_slot`, then compare counts,
 * timers and health. Refusals matter as much as effects, since a refused use must leave the stack
 * alone. Timed effects run on ticks of a sixtieth of a second, so 30 ticks take half a second off
 * a timer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "game/actors/player_animation.h"
#include "game/items/items.h"
#include "game/items/player_class.h"
#include "game/services/dimension_manager.h"
#include "game/services/services.h"
#include "tests/game/actors/player_input_fixture.h"

namespace {

using PlayerItemsTest = PlayerInputTest;

// A pack whose hotbar holds, in order: a sword, an axe, a mushroom, a speed potion, nothing, a bow.
void fill_hotbar(Inventory& pack) {
    // Keys count from one and slots from zero, so key 3 reaches `slots[2]`. Index 4 stays empty,
    // which the key 5 row relies on.
    pack.slots[0] = {Items::WOOD_SWORD, 1};
    pack.slots[1] = {Items::WOOD_AXE, 1};
    pack.slots[2] = {Items::MUSHROOM, 2};
    pack.slots[3] = {Items::SPEED_POTION, 1};
    pack.slots[5] = {Items::BOW, 1};
}

}  // namespace

// A key on equipment selects its slot, while a key on a consumable uses it at once and leaves the
// selection alone. The shoulders only move the selection, and Y uses what is chosen, or the first
// consumable when equipment is chosen. The step left from slot 0 lands on 5, so the hotbar has six
// slots.
TEST_F(PlayerItemsTest, HotbarKeysAndShouldersChooseAndUse) {
    struct Row {
        const char* what;
        std::vector<std::function<void()>> inputs;
        int64_t selected;
        int64_t health;
        int mushrooms;
        bool haste;
    };
    const Row rows[] = {
        {"key 2 takes the axe in hand", {[] { key(KEY_2); }}, 1, 60, 2, false},
        {"key 6 takes the bow", {[] { key(KEY_6); }}, 5, 60, 2, false},
        {"key 3 eats a mushroom and keeps the sword", {[] { key(KEY_3); }}, 0, 100, 1, false},
        {"key 4 drinks haste", {[] { key(KEY_4); }}, 0, 60, 2, true},
        {"key 5 on an empty slot does nothing", {[] { key(KEY_5); }}, 0, 60, 2, false},
        {"RB steps right", {[] { pad(JOY_BUTTON_RIGHT_SHOULDER); }}, 1, 60, 2, false},
        {"LB wraps to the last slot", {[] { pad(JOY_BUTTON_LEFT_SHOULDER); }}, 5, 60, 2, false},
        {"RB twice, then Y eats the chosen mushroom",
         {[] { pad(JOY_BUTTON_RIGHT_SHOULDER); }, [] { pad(JOY_BUTTON_RIGHT_SHOULDER); },
          [] { pad(JOY_BUTTON_Y); }},
         2,
         100,
         1,
         false},
        {"Y with equipment chosen uses the first consumable", {[] { pad(JOY_BUTTON_Y); }}, 0, 100, 1, false},
        {"RB three times, then Y drinks the chosen potion",
         {[] { pad(JOY_BUTTON_RIGHT_SHOULDER); }, [] { pad(JOY_BUTTON_RIGHT_SHOULDER); },
          [] { pad(JOY_BUTTON_RIGHT_SHOULDER); }, [] { pad(JOY_BUTTON_Y); }},
         3,
         60,
         2,
         true},
        {"a key held down repeats nothing",
         {[] {
             // A held key arrives as a press, then presses marked as echo, then a release. The
             // three events together may eat one mushroom at most.
             send(InputEventKey::make(KEY_3, true));
             auto repeat = InputEventKey::make(KEY_3, true);
             repeat->echo = true;
             send(repeat);
             send(InputEventKey::make(KEY_3, false));
         }},
         0,
         100,
         1,
         false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        spawn();
        fill_hotbar(*player->inventory);
        // At full health a mushroom is refused, so the player starts hurt. From 60 one mushroom
        // reaches the maximum of 100, which makes eating visible in both health and count.
        player->health = 60;
        std::vector<int64_t> announced;
        player->selected_changed.connect([&](int64_t s) { announced.push_back(s); });
        tick();
        // A tick follows each input, so a row of several presses is played out over several frames
        // rather than handled in one.
        for (const auto& input : r.inputs) {
            input();
            tick();
        }
        EXPECT_EQ(player->selected_slot, r.selected);
        EXPECT_EQ(player->health, r.health);
        EXPECT_EQ(player->inventory->count(Items::MUSHROOM), r.mushrooms);
        EXPECT_EQ(player->timed().speed_potion_remaining > 0.0, r.haste);
        // Every change of the selection is announced once, with the new slot.
        if (r.selected != 0) {
            ASSERT_FALSE(announced.empty());
            EXPECT_EQ(announced.back(), r.selected);
        }
        player->free();
        player = nullptr;
    }
}

// Each potion has its own timer. A second of the same kind is refused while the first runs, so
// that it is not wasted, but different kinds run side by side.
TEST_F(PlayerItemsTest, ARunningPotionRefusesItsTwinButNotAnother) {
    spawn();
    Inventory& pack = *player->inventory;
    pack.slots[0] = {Items::STONESKIN_POTION, 2};
    pack.slots[1] = {Items::FURY_POTION, 1};
    pack.slots[2] = {Items::MENDING_POTION, 1};
    pack.slots[3] = {Items::SPEED_POTION, 2};
    EXPECT_TRUE(player->use_slot(0));
    EXPECT_DOUBLE_EQ(player->timed().stoneskin_remaining, 20.0);
    EXPECT_EQ(floating_texts(), std::vector<String>{"Stoneskin: half damage taken"});
    // Half a second passes before the second attempt: 20 − 0.5 = 19.5. A refusal that still
    // restarted the timer would show 20 here, and one that still used up the potion would leave
    // none of the two.
    tick(30);
    EXPECT_FALSE(player->use_slot(0));
    EXPECT_EQ(pack.count(Items::STONESKIN_POTION), 1);
    EXPECT_NEAR(player->timed().stoneskin_remaining, 19.5, 1e-9);
    EXPECT_TRUE(player->use_slot(1));
    EXPECT_DOUBLE_EQ(player->timed().fury_remaining, 15.0);
    EXPECT_TRUE(player->use_slot(2));
    EXPECT_DOUBLE_EQ(player->timed().mending_remaining, 10.0);
    EXPECT_TRUE(player->use_slot(3));
    EXPECT_FALSE(player->use_slot(3));
    EXPECT_EQ(pack.count(Items::SPEED_POTION), 1);
    // Nothing is drunk by a player who cannot act.
    pack.slots[4] = {Items::MUSHROOM, 1};
    // Health is lowered so that the mushroom would be of use. Each refusal below can then come
    // only from the block set just before it: busy, locked or dead.
    player->health = 50;
    player->set_busy(true);
    EXPECT_FALSE(player->use_slot(4));
    player->set_busy(false);
    player->set_controls_locked(true);
    EXPECT_FALSE(player->use_slot(4));
    player->set_controls_locked(false);
    player->dead = true;
    EXPECT_FALSE(player->use_slot(4));
    EXPECT_EQ(pack.count(Items::MUSHROOM), 1);
    EXPECT_EQ(player->health, 50);
}

// Both presses come without a tick between them, so the second must already see the health the
// first one gave.
TEST_F(PlayerItemsTest, TwoHastyBitesHealTenThenKeepTheMushroom) {
    spawn();
    player->inventory->slots[0] = {Items::MUSHROOM, 2};
    player->health = 90;
    std::vector<int64_t> healths;
    player->health_changed.connect([&](int64_t h, int64_t) { healths.push_back(h); });
    key(KEY_1);
    key(KEY_1);
    EXPECT_EQ(player->health, 100);
    EXPECT_EQ(player->inventory->count(Items::MUSHROOM), 1);
    // A single announcement: the refused bite changes no health and must not signal any. The text
    // reads +10, the health really gained from 90 to 100, not what the mushroom could have given
    // at most.
    EXPECT_EQ(healths, std::vector<int64_t>{100});
    EXPECT_EQ(floating_texts(), (std::vector<String>{"+10", "Already at full health"}));
}

// Health is a whole number while the drain is a fraction per step, so the fraction is carried in
// `speed_potion_drain` and whole points are taken from it. The total cost must not depend on the
// frame rate.
TEST_F(PlayerItemsTest, HasteCostsTenHealthWhateverTheStepAndCanKill) {
    spawn();
    for (double step : {1.0 / 60.0, 1.0 / 144.0, 0.1, 0.37, 5.0}) {
        SCOPED_TRACE(step);
        player->health = 100;
        PlayerTestAccess::timed(*player).speed_potion_remaining = Player::SPEED_POTION_DURATION;
        // A fraction left from the previous step size would add to this run and could tip the cost
        // to 11.
        PlayerTestAccess::timed(*player).speed_potion_drain = 0.0;
        // The count is a stop for a timer that never ends. With the smallest step, 2000 rounds
        // still cover about 13.9 seconds.
        for (int i = 0; i < 2000 && player->timed().speed_potion_remaining > 0.0; ++i)
            PlayerInputTestAccess::tick_potions(*player, step);
        // Even the step of 5.0 must cost exactly ten: a long step may be charged for no more haste
        // than was left.
        EXPECT_EQ(player->health, 90);
        EXPECT_LT(player->timed().speed_potion_drain, 1.0);
    }
    // A haste that the wild knight's shift grants costs nothing.
    PlayerTestAccess::timed(*player).speed_potion_remaining = Player::SPEED_POTION_DURATION;
    PlayerTestAccess::timed(*player).free_haste = true;
    // Only for the haste's own length: once it ends, the health starts coming back.
    tick(300);
    EXPECT_EQ(player->health, 90);
    PlayerTestAccess::timed(*player).free_haste = false;
    // Seven is less than the ten a full haste costs, so the drain kills before the potion runs
    // out. Health stops at 0 instead of going negative, and the death is put down to the potion.
    player->health = 7;
    PlayerTestAccess::timed(*player).speed_potion_remaining = Player::SPEED_POTION_DURATION;
    PlayerTestAccess::timed(*player).speed_potion_drain = 0.0;
    tick(300);
    EXPECT_EQ(player->health, 0);
    EXPECT_TRUE(player->dead);
    EXPECT_EQ(player->killed_by, StringName("potion"));
}

// Follows one mending over its whole length: 60 + 240 + 300 ticks are 600, or 10 seconds, which is
// why the timer reads zero at the end.
TEST_F(PlayerItemsTest, MendingGivesFiveASecondUpToTheMaximum) {
    spawn();
    // In the Nightmare, where mending still works, nothing else gives health back.
    Services::dimension_manager(&tree)->set_realm(DimensionManager::NIGHTMARE);
    player->health = 20;
    PlayerTestAccess::timed(*player).mending_remaining = 10.0;
    tick(60);
    EXPECT_EQ(player->health, 25);
    // Four more seconds at five a second add 20, from 25 to 45.
    tick(240);
    EXPECT_EQ(player->health, 45);
    // Five seconds remain, worth 25, but there is room for 5, so the gain stops at 100 while the
    // timer runs on.
    player->health = 95;
    tick(300);
    EXPECT_EQ(player->health, 100);
    EXPECT_DOUBLE_EQ(player->timed().mending_remaining, 0.0);
    EXPECT_GE(PlayerInputTestAccess::mended(*player), 0.0);
}

// A whole stack becomes a single pile carrying its item and amount. The pile lies `DROP_DISTANCE`
// along the facing, here straight down, so y grows and x stays.
TEST_F(PlayerItemsTest, DroppingAStackLaysItAheadOfTheFigure) {
    spawn(Vector2(100, 50));
    player->animation()->face(Vector2(0, 1));
    player->inventory->slots[7] = {Items::CANDLE, 5};
    player->drop_slot(7);
    EXPECT_TRUE(player->inventory->slots[7].empty());
    std::vector<Node*> piles = tree.get_nodes_in_group("interactables");
    ASSERT_EQ(piles.size(), 1u);
    auto* dropped = dynamic_cast<ResourcePile*>(piles[0]);
    ASSERT_NE(dropped, nullptr);
    // The pile is a sibling of the player; as a child it would be carried along by every step.
    EXPECT_EQ(dropped->get_parent(), player->get_parent());
    EXPECT_EQ(dropped->resource, Items::CANDLE);
    EXPECT_EQ(dropped->amount, 5);
    EXPECT_EQ(dropped->title, "candle");
    EXPECT_NEAR(dropped->get_global_position().x, 100.0f, 1e-3);
    EXPECT_NEAR(dropped->get_global_position().y, 50.0f + Player::DROP_DISTANCE, 1e-3);
    // An empty slot, an index outside the pack and a fallen player drop nothing.
    player->drop_slot(7);
    player->drop_slot(-1);
    player->drop_slot(99);
    // This slot is full and its index valid, so being dead is the only reason left to refuse. The
    // mushroom must still be in the pack afterwards.
    player->inventory->slots[8] = {Items::MUSHROOM, 1};
    player->dead = true;
    player->drop_slot(8);
    EXPECT_EQ(tree.get_nodes_in_group("interactables").size(), 1u);
    EXPECT_EQ(player->inventory->count(Items::MUSHROOM), 1);
}

// The name given may differ from the role stored: "orlisk" becomes sword_slinger and "dark_cleric"
// becomes cleric. Kits are looked up by the stored role, so anything that reads `DATA` has to use
// `player->role`, not the name passed in.
TEST_F(PlayerItemsTest, TakingACallingArmsItAndChoosesItsWeapon) {
    struct Row {
        const char* given;
        const char* role;
        StringName weapon;
    };
    const Row rows[] = {
        {"ranger", "ranger", Items::BOW},
        {"orlisk", "sword_slinger", Items::SQUIRES_SWORD},
        {"dark_cleric", "cleric", Items::PRAYER_BOOK},
        {"engineer", "engineer", Items::FORGE_HAMMER},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.given);
        spawn();
        int announced = 0;
        player->selected_changed.connect([&](int64_t) { ++announced; });
        // Set beforehand because the wolf form would hide the weapon: in it the held tool is the
        // fangs.
        player->set_wolf_form(true);
        player->take_role(StringName(r.given));
        EXPECT_EQ(player->role, StringName(r.role));
        EXPECT_FALSE(player->is_wolf_form());
        EXPECT_EQ(player->inventory->count(r.weapon), 1);
        // `find` is dereferenced unchecked, so a stored role missing from `DATA` would crash the
        // test here rather than fail it. The counts are lower bounds.
        for (const PlayerClass::Kit& kit : PlayerClass::DATA.find(player->role)->loadout)
            EXPECT_GE(player->inventory->count(kit.item), kit.count);
        // The weapon went to the first slot, which was chosen afresh though it was chosen already.
        EXPECT_EQ(player->selected_slot, 0);
        EXPECT_EQ(announced, 1);
        EXPECT_EQ(player->held_tool(), r.weapon);
        player->free();
        player = nullptr;
    }
}

// Walks up the order of precedence. The wolf form comes first, then equipment in the selected
// slot, then the best weapon of the calling's line anywhere in the pack, and fists when there is
// none.
TEST_F(PlayerItemsTest, TheHeldToolFollowsTheSelectionTheLineAndTheForm) {
    spawn();
    // Setting the role directly skips `take_role` and its kit, so the pack is still empty for the
    // fists check.
    player->role = PlayerClass::RANGER;
    Inventory& pack = *player->inventory;
    EXPECT_EQ(player->held_tool(), Items::FISTS);
    pack.slots[2] = {Items::MUSHROOM, 1};
    pack.slots[7] = {Items::YEW_LONGBOW, 1};
    pack.slots[8] = {Items::BOW, 1};
    player->select_slot(2);
    // Not equipment in hand: the best bow of the line in the pack, whatever its slot.
    EXPECT_EQ(player->held_tool(), Items::YEW_LONGBOW);
    // An axe is equipment, so once selected it beats the better bow in the pack, although it is
    // not of the ranger's line.
    pack.slots[3] = {Items::WOOD_AXE, 1};
    player->select_slot(3);
    EXPECT_EQ(player->held_tool(), Items::WOOD_AXE);
    player->set_wolf_form(true);
    EXPECT_EQ(player->held_tool(), Items::FANGS);
}

// The calling's rule comes first, then the flat bonus: a ranger with bonus 1 gets 3 × 2 + 1 = 7
// wood, and a cleric with bonus 2 gets 1 + 2 = 3 bone. Stone and candles get neither.
TEST_F(PlayerItemsTest, GatheringYieldsTheCallingsRuleAndTheBoonsBonus) {
    spawn();
    struct Row {
        StringName role;
        int gather;
        StringName item;
        int64_t amount, yielded;
    };
    const Row rows[] = {
        {PlayerClass::RANGER, 0, Items::WOOD, 3, 6},  {PlayerClass::RANGER, 0, Items::BONE, 2, 4},
        {PlayerClass::RANGER, 0, Items::STONE, 3, 3}, {PlayerClass::CLERIC, 0, Items::WOOD, 3, 3},
        {PlayerClass::RANGER, 1, Items::WOOD, 3, 7},  {PlayerClass::CLERIC, 2, Items::BONE, 1, 3},
        {PlayerClass::CLERIC, 2, Items::STONE, 3, 3}, {PlayerClass::CLERIC, 2, Items::CANDLE, 1, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.role.c_str() << " " << r.item.c_str() << " " << r.gather);
        player->role = r.role;
        // One player serves every row, so the stats are reset before the row's bonus is written
        // straight into them, without going through any boon.
        player->boon_stats = Boons::Stats{};
        player->boon_stats.gather = r.gather;
        EXPECT_EQ(player->gathered(r.item, r.amount), r.yielded);
    }
}
