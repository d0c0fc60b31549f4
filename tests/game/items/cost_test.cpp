/*
 * Pins Cost as a map from item id to count that remembers insertion order. The helper lists a
 * cost's ids, since equality ignores order and can't reveal a moved entry.
 */
#include "game/items/cost.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/items/items.h"

namespace {

std::vector<StringName> ids_of(const Cost& cost) {
    std::vector<StringName> ids;
    for (const Cost::Entry& entry : cost) ids.push_back(entry.id);
    return ids;
}

}  // namespace

TEST(Cost, KeepsTheOrderInWhichIdsWereFirstSet) {
    Cost cost{{Items::STONE, 3}, {Items::BONE, 2}};
    cost.set(Items::WOOD, 1);
    cost.set(Items::STONE, 9);  // a new count keeps its place
    EXPECT_EQ(ids_of(cost), (std::vector<StringName>{Items::STONE, Items::BONE, Items::WOOD}));
    EXPECT_EQ(cost.get(Items::STONE), 9);
    EXPECT_EQ(cost.size(), 3);
}

TEST(Cost, RepeatedIdInALiteralSetsTheCountInItsFirstPlace) {
    // Ends as if set one by one: BONE 2, WOOD 4, then BONE 5 overwrites the 2 without moving
    // behind WOOD.
    Cost cost{{Items::BONE, 2}, {Items::WOOD, 4}, {Items::BONE, 5}};
    EXPECT_EQ(ids_of(cost), (std::vector<StringName>{Items::BONE, Items::WOOD}));
    EXPECT_EQ(cost.get(Items::BONE), 5);
}

TEST(Cost, AnUnnamedIdCountsZeroAndIsNotAdded) {
    Cost cost{{Items::WOOD, 4}};
    EXPECT_EQ(cost.get(Items::MUSHROOM), 0);
    EXPECT_FALSE(cost.has(Items::MUSHROOM));
    EXPECT_EQ(cost.size(), 1);
    EXPECT_TRUE(Cost().empty());
}

TEST(Cost, EqualityIgnoresOrderButNotCounts) {
    Cost a{{Items::STONE, 27}, {Items::BONE, 9}};
    Cost b{{Items::BONE, 9}, {Items::STONE, 27}};
    EXPECT_EQ(a, b);
    EXPECT_NE(a, (Cost{{Items::BONE, 9}, {Items::STONE, 26}}));
    EXPECT_NE(a, (Cost{{Items::BONE, 9}}));
    // An entry of zero is still an entry, so it breaks equality although get() reads 0 with or
    // without it.
    EXPECT_NE(a, (Cost{{Items::BONE, 9}, {Items::STONE, 27}, {Items::WOOD, 0}}));
    EXPECT_EQ(Cost(), Cost());
}
