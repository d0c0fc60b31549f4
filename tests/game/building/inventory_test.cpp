/*
 * Checks what a pack holds after each operation and which signals it sends on the way. Pack ties
 * an inventory to a recorder that watches its three signals; tests clear the recorder once the
 * pack is prepared, so its entries belong to the operation under test. Items sit in slots and
 * materials in a store of their own, while count() answers for both. Most operations are rows of
 * one table, and the tests after it cover a full pack, backpacks, costs and materials left in
 * slots.
 */
#include "game/building/inventory.h"

#include <gtest/gtest.h>

#include <functional>

#include "game/items/items.h"
#include "tests/support/signal_recorder.h"

namespace {

using Entry = SignalRecorder::Entry;

// The recorder is declared after the inventory and so is destroyed first, while the signals it
// watches still exist.
struct Pack {
    Inventory inv;
    SignalRecorder rec;
    Pack() {
        rec.watch(inv.changed, "changed");
        rec.watch(inv.slots_changed, "slots_changed");
        rec.watch(inv.capacity_changed, "capacity_changed");
    }
    // A sword in every slot leaves none empty and none that a candle or mushroom could join.
    void fill_with_others() {
        for (int i = 0; i < inv.size(); ++i) inv.slots[i] = {Items::WOOD_SWORD, 1};
    }
};

// The total is the count after the change and the delta is signed: 30 added to 25 is (55, 30), 18
// taken from 55 is (37, -18).
Entry changed(const char* id, int total, int delta) {
    return {"changed", Array{StringName(id), total, delta}};
}
// Follows `changed` when a total moves, and comes alone when a swap only rearranges the slots.
const Entry SLOTS{"slots_changed", Array{}};
// Carries the new size, not the growth.
Entry capacity(int n) {
    return {"capacity_changed", Array{n}};
}

}  // namespace

TEST(Inventory, NewPackAndReadsOutsideTheList) {
    Inventory inv;
    EXPECT_EQ(inv.size(), 12);
    EXPECT_EQ(inv.count(Items::WOOD), 0);
    EXPECT_TRUE(inv.item_at(0).empty());
    EXPECT_TRUE(inv.item_at(99).empty());
    EXPECT_EQ(inv.count_at(-1), 0);
    EXPECT_TRUE(inv.take_slot(-1).empty());
    // Reading the count of wood above must not have made an entry for it.
    EXPECT_FALSE(inv.materials.has(Items::WOOD));
}

// Each row runs one operation on a prepared pack and states its result, the slots it leaves and the
// exact signals, in order.
TEST(Inventory, OperationsEmitTheirSignalsInOrder) {
    struct Row {
        const char* what;
        std::function<void(Inventory&)> prepare;
        std::function<int(Inventory&)> op;
        // Some operations fold two facts into one number: the call's answer plus ten times the
        // count, so 20 means nothing left over and 2 held.
        int result;
        // Only the slots listed are compared: an empty list checks none, while {} inside it
        // demands an empty slot.
        std::vector<Inventory::Slot> first_slots;  // slots 0.. as expected afterwards
        std::vector<Entry> signals;
    };
    const StringName M = Items::MUSHROOM;
    // add() answers what did not fit, remove() what it took. A mushroom stack holds 20, so 25
    // become 20 and 5; 30 more put 15 into slot 1 and 15 into slot 2. Taking 18 from 20, 20 and 15
    // empties the last stack and takes 3 from the one before.
    const std::vector<Row> rows = {
        {"add 25 mushrooms",
         [](Inventory&) {},
         [&](Inventory& i) { return i.add(M, 25); },
         0,
         {{M, 20}, {M, 5}, {}},
         {changed("mushroom", 25, 25), SLOTS}},
        {"add 30 more tops up slot 1 then fills slot 2",
         [&](Inventory& i) { i.add(M, 25); },
         [&](Inventory& i) { return i.add(M, 30); },
         0,
         {{M, 20}, {M, 20}, {M, 15}},
         {changed("mushroom", 55, 30), SLOTS}},
        {"remove 18 takes from the highest slots first",
         [&](Inventory& i) { i.add(M, 55); },
         [&](Inventory& i) { return i.remove(M, 18); },
         18,
         {{M, 20}, {M, 17}, {}},
         {changed("mushroom", 37, -18), SLOTS}},
        {"a second weapon takes the next empty slot",
         [](Inventory& i) { i.add(Items::BOW, 1); },
         [](Inventory& i) { return i.add(Items::BOW, 1) + 10 * i.count(Items::BOW); },
         20,
         {{Items::BOW, 1}, {Items::BOW, 1}},
         {changed("bow", 2, 1), SLOTS}},
        {"negative wood removes",
         [](Inventory& i) { i.add(Items::WOOD, 5); },
         [](Inventory& i) { return i.add(Items::WOOD, -3) + 10 * i.count(Items::WOOD); },
         20,
         {},
         {changed("wood", 2, -3), SLOTS}},
        {"adding 0 wood makes no entry",
         [](Inventory&) {},
         [](Inventory& i) { return i.add(Items::WOOD, 0) + (i.materials.has(Items::WOOD) ? 100 : 0); },
         0,
         {},
         {}},
        {"remove more stone than held",
         [](Inventory& i) { i.add(Items::STONE, 4); },
         [](Inventory& i) { return i.remove(Items::STONE, 10) + 10 * i.count(Items::STONE); },
         4,
         {},
         {changed("stone", 0, -4), SLOTS}},
        {"remove a missing item",
         [](Inventory&) {},
         [](Inventory& i) { return i.remove(Items::CANDLE, 3); },
         0,
         {},
         {}},
        {"swap 15 onto 12 merges",
         [&](Inventory& i) {
             // The second slot is the one filled: 12 has room for 8 of the 15, and 7 stay behind.
             i.slots[0] = {M, 15}, i.slots[1] = {M, 12};
         },
         [](Inventory& i) { return i.swap(0, 1), 0; },
         0,
         {{M, 7}, {M, 20}},
         {SLOTS}},
        {"swap 20 onto 5 merges what fits",
         [&](Inventory& i) {
             // Slot 1 has room for 15 of the 20 and 5 stay, which leaves the same slots an
             // exchange would.
             i.slots[0] = {M, 20}, i.slots[1] = {M, 5};
         },
         [](Inventory& i) { return i.swap(0, 1), 0; },
         0,
         {{M, 5}, {M, 20}},
         {SLOTS}},
        {"swap onto a full stack exchanges",
         [&](Inventory& i) {
             // A full target has no room to merge into, so the two stacks change places instead.
             i.slots[0] = {M, 3}, i.slots[1] = {M, 20};
         },
         [](Inventory& i) { return i.swap(0, 1), 0; },
         0,
         {{M, 20}, {M, 3}},
         {SLOTS}},
        {"swap two copies of a weapon exchanges",
         [](Inventory& i) {
             // The slots look the same before and after, so the signal is what shows that the
             // exchange ran.
             i.slots[0] = {Items::BOW, 1}, i.slots[1] = {Items::BOW, 1};
         },
         [](Inventory& i) { return i.swap(0, 1), 0; },
         0,
         {{Items::BOW, 1}, {Items::BOW, 1}},
         {SLOTS}},
        {"swap into an empty slot",
         [&](Inventory& i) {
             i.slots[0] = {M, 3};
         },
         [](Inventory& i) { return i.swap(0, 4), 0; },
         0,
         {{}, {}, {}, {}, {M, 3}},
         {SLOTS}},
        {"swap a slot with itself",
         [&](Inventory& i) {
             // The slot list is empty here, so the row checks only that nothing is signalled.
             i.slots[3] = {M, 3};
         },
         [](Inventory& i) { return i.swap(3, 3), 0; },
         0,
         {},
         {}},
        {"swap out of range does nothing",
         [&](Inventory& i) {
             // 12 is one past the last slot of a new pack; the comma runs both calls before the
             // row's 0 is answered.
             i.slots[0] = {M, 3};
         },
         [](Inventory& i) { return i.swap(0, 12), i.swap(-1, 0), 0; },
         0,
         {{M, 3}},
         {}},
        {"take a slot",
         [&](Inventory& i) {
             // The whole stack of 4 leaves slot 2, and the total of 1 is the mushroom still in
             // slot 5.
             i.slots[2] = {M, 4}, i.slots[5] = {M, 1};
         },
         [](Inventory& i) { return i.take_slot(2).count; },
         4,
         {{}, {}, {}, {}, {}, {M, 1}},
         {changed("mushroom", 1, -4), SLOTS}},
        {"replace keeps the slot of the weapon it forges",
         [](Inventory& i) {
             // Both ids report their own change, the old one first, and the slots are announced
             // once after the two.
             i.slots[2] = {Items::BOW, 1};
         },
         [](Inventory& i) { return i.replace(Items::BOW, Items::YEW_LONGBOW) ? 1 : 0; },
         1,
         {{}, {}, {Items::YEW_LONGBOW, 1}},
         {changed("bow", 0, -1), changed("bow_2", 1, 1), SLOTS}},
        {"replace an id not held",
         [](Inventory&) {},
         [](Inventory& i) { return i.replace(Items::BOW, Items::YEW_LONGBOW) ? 1 : 0; },
         0,
         {},
         {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A new pack for each row, so no row depends on what an earlier one left.
        Pack p;
        r.prepare(p.inv);
        p.rec.clear();
        EXPECT_EQ(r.op(p.inv), r.result);
        for (size_t i = 0; i < r.first_slots.size(); ++i)
            EXPECT_EQ(p.inv.slots[i], r.first_slots[i]) << "slot " << i;
        EXPECT_EQ(p.rec.entries, r.signals);
    }
}

TEST(Inventory, FullPackRefusesItemsButNeverMaterials) {
    Pack p;
    p.fill_with_others();
    p.rec.clear();
    // The answer is the part that did not fit, here all of it, and a refusal sends no signal.
    EXPECT_EQ(p.inv.add(Items::CANDLE, 2), 2);
    EXPECT_TRUE(p.rec.entries.empty());
    EXPECT_EQ(p.inv.add(Items::WOOD, 500), 0);
    EXPECT_EQ(p.inv.count(Items::WOOD), 500);
    // Part of a stack fits: the rest comes back.
    p.inv.slots[11] = {Items::CANDLE, 5};
    // The stack ends at 8, so 3 of the 6 go in and 3 come back.
    EXPECT_EQ(p.inv.add(Items::CANDLE, 6), 3);
    EXPECT_EQ(p.inv.count_at(11), 8);
}

TEST(Inventory, BackpacksGrowThePackTwice) {
    Pack p;
    // The pack grows by 6 each time, 12 to 18 to 24, and a third backpack is refused without a
    // signal.
    EXPECT_TRUE(p.inv.add_backpack());
    EXPECT_TRUE(p.inv.add_backpack());
    EXPECT_EQ(p.inv.size(), 24);
    EXPECT_EQ(p.rec.entries, (std::vector<Entry>{capacity(18), SLOTS, capacity(24), SLOTS}));
    p.rec.clear();
    EXPECT_FALSE(p.inv.add_backpack());
    EXPECT_EQ(p.inv.size(), 24);
    EXPECT_TRUE(p.rec.entries.empty());
    // New stacks still land in the lowest empty slot, hotbar first.
    p.fill_with_others();
    // Slot 20 lies in the part the backpacks added and slot 7 in the first twelve; the lower one
    // must win.
    p.inv.slots[20] = {};
    p.inv.slots[7] = {};
    EXPECT_EQ(p.inv.add(Items::MUSHROOM, 1), 0);
    EXPECT_EQ(p.inv.item_at(7), Items::MUSHROOM);
}

TEST(Inventory, CostsAreAllOrNothing) {
    Pack p;
    p.inv.add(Items::WOOD, 10);
    p.inv.add(Items::BONE, 1);
    // The wood alone could be paid, 4 of 10, but one bone is short. Wood still at 10 afterwards
    // shows that nothing is taken unless the whole cost can be.
    Cost cost{{Items::WOOD, 4}, {Items::BONE, 2}};
    p.rec.clear();
    EXPECT_FALSE(p.inv.can_afford(cost));
    EXPECT_FALSE(p.inv.spend(cost));
    EXPECT_TRUE(p.rec.entries.empty());
    EXPECT_EQ(p.inv.count(Items::WOOD), 10);
    // Only what is lacking is listed: 2 - 1 = 1 bone, and no entry for the wood.
    EXPECT_EQ(p.inv.shortfall(cost), (Cost{{Items::BONE, 1}}));
    EXPECT_TRUE(p.inv.spend(Cost{}));
    EXPECT_TRUE(p.inv.shortfall(Cost{}).empty());
    p.inv.add(Items::BONE, 1);
    p.rec.clear();
    EXPECT_TRUE(p.inv.spend(cost));
    // Each part of a cost sends its own pair of signals, in the order of the cost.
    EXPECT_EQ(p.rec.entries,
              (std::vector<Entry>{changed("wood", 6, -4), SLOTS, changed("bone", 0, -2), SLOTS}));
    // The bone is given first and the wood is still named first, so the text does not follow the
    // order given.
    EXPECT_EQ(Inventory::describe(Cost{{Items::BONE, 2}, {Items::WOOD, 4}}), "4 Wood, 2 Bone");
}

TEST(Inventory, AbsorbMaterialsFromAnOldCheckpoint) {
    Pack p;
    p.inv.slots[4] = {Items::STONE, 30};
    p.inv.materials.set(Items::STONE, 5);
    p.rec.clear();
    // Moves the 30 out of the slot into the store beside the 5 already there, 35 in all, and does
    // so without a signal, unlike add().
    p.inv.absorb_materials();
    EXPECT_TRUE(p.inv.slots[4].empty());
    EXPECT_EQ(p.inv.count(Items::STONE), 35);
    EXPECT_TRUE(p.rec.entries.empty());
}
