/*
 * Pins down the catalogue of things that can be built: the fields of each record, what comes back
 * for taking one down, and the structures the records make. The expected values are written out as
 * tables, so a change to a price, an icon or a health value has to be made here too. Records are
 * shared and compared by address, while a structure made from one belongs to the test, which
 * deletes it.
 */
#include "game/building/blueprint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "game/building/fence.h"
#include "game/building/night_watch.h"
#include "game/building/spike_trap.h"
#include "game/building/tar_pot.h"
#include "game/building/trap.h"
#include "game/items/items.h"

namespace {

const StringName WOOD = Items::WOOD;
const StringName BONE = Items::BONE;
const StringName STONE = Items::STONE;

}  // namespace

// Rows and records are compared by index, so a record that moves fails even when its values are
// right. Only the fence has more than one orientation, and only the night watch is unique.
TEST(Blueprint, TheCatalogueHoldsTheSixRecordsInTheBuildBarsOrder) {
    struct Row {
        const char* id;
        const char* title;
        std::vector<Cost::Entry> cost;
        const char* icon;
        int64_t orientations;
        double snap;
        bool unique;
        const char* summary;
    };
    const Row rows[] = {
        {"fence",
         "Fence",
         {{WOOD, 4}, {BONE, 2}},
         "assets/generated/pixel/fence_icon.png",
         4,
         32.0,
         false,
         "Spiders must tear through it. Drag to build a line."},
        {"trap",
         "Bear trap",
         {{STONE, 2}},
         "assets/items/structures/bear_trap.png",
         1,
         16.0,
         false,
         "Snaps shut on a creature, wounding it and holding it fast. Three uses."},
        {"spikes",
         "Caltrops",
         {{WOOD, 2}, {STONE, 2}},
         "assets/items/structures/caltrops.png",
         1,
         16.0,
         false,
         "Iron spikes that stab creatures crossing them. Wear out."},
        {"tar",
         "Tar pot",
         {{WOOD, 1}, {BONE, 2}, {STONE, 1}},
         "assets/items/structures/tar_pot.png",
         1,
         16.0,
         false,
         "A sticky pool that slows creatures wading through it. Thins with use."},
        {"night_watch",
         "Night watch",
         {{WOOD, 6}, {BONE, 3}, {STONE, 2}},
         "assets/items/structures/night_watch.png",
         1,
         16.0,
         true,
         "A watch post and bell. While it stands the whole party can see the nights that remain and how long "
         "until dawn. One per camp."},
        {"dismantle",
         "Dismantle",
         {},
         "assets/items/weapons/Axes_wood_axe.png",
         1,
         1.0,
         false,
         "Take down something you built and recover half its cost."},
    };
    const std::vector<const Blueprint*>& records = Blueprint::catalog();
    // Stops the test on a different count, because the loop below uses the record's index to read
    // the rows.
    ASSERT_EQ(records.size(), std::size(rows));
    for (size_t i = 0; i < records.size(); ++i) {
        const Row& row = rows[i];
        const Blueprint* b = records[i];
        SCOPED_TRACE(row.id);
        EXPECT_EQ(b->id, StringName(row.id));
        EXPECT_EQ(b->title, row.title);
        EXPECT_EQ(b->summary, row.summary);
        // Held in wood, bone, stone order: texts and refunds list them so.
        EXPECT_EQ(b->cost.entries(), row.cost);
        EXPECT_EQ(b->icon, row.icon);
        EXPECT_EQ(b->orientations, row.orientations);
        EXPECT_DOUBLE_EQ(b->snap, row.snap);
        EXPECT_EQ(b->unique, row.unique);
        // The dismantle entry shares the list with the structures but is a tool: it costs nothing
        // and builds nothing.
        EXPECT_EQ(b->is_tool(), std::string(row.id) == "dismantle");
    }
}

// The list is copied on purpose, so the comparison sets the pointers of one call against those of
// a later one. Structures keep such a pointer, so the records must stay where they are. An id has
// to match exactly: another case, a trailing space or the title in place of the id finds nothing.
TEST(Blueprint, EveryCallHandsOutTheSameRecordsAndAnUnknownIdFindsNone) {
    const std::vector<const Blueprint*> first = Blueprint::catalog();
    EXPECT_EQ(Blueprint::catalog(), first);
    for (const Blueprint* b : first) EXPECT_EQ(Blueprint::find(b->id), b);
    for (const char* id : {"", "Fence", "walls", "fence ", "night watch"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Blueprint::find(StringName(id)), nullptr);
    }
}

// Each material is halved and rounded up by itself, so 3 bone gives back 2, and the tar pot's
// single wood and single stone come back whole.
TEST(Blueprint, SalvageIsHalfTheBaseCostRoundedUp) {
    struct Row {
        const char* id;
        std::vector<Cost::Entry> back;
    };
    const Row rows[] = {
        {"fence", {{WOOD, 2}, {BONE, 1}}},
        {"trap", {{STONE, 1}}},
        {"spikes", {{WOOD, 1}, {STONE, 1}}},
        {"tar", {{WOOD, 1}, {BONE, 1}, {STONE, 1}}},
        {"night_watch", {{WOOD, 3}, {BONE, 2}, {STONE, 1}}},
        {"dismantle", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(Blueprint::find(StringName(row.id))->salvage().entries(), row.back);
    }
}

// The facing wraps around the number of orientations, also from below: for the fence's four, 5
// becomes 1, -1 becomes 3 and -6 becomes 2. The % of C++ alone would leave -1 negative. With a
// single orientation every facing ends as 0.
TEST(Blueprint, CreateMakesTheKindWithItsRecordAndAFacingThatIsNeverNegative) {
    // The two ends of the range catch a wrap that negates or adds before it reduces, which would
    // overflow. The lowest value is a multiple of 4 and gives 0; the highest is one less than a
    // multiple of 4 and gives 3.
    constexpr int64_t LOWEST = std::numeric_limits<int64_t>::min();
    constexpr int64_t HIGHEST = std::numeric_limits<int64_t>::max();
    struct Row {
        const char* id;
        int64_t facing;
        int64_t kept;
    };
    const Row rows[] = {
        {"fence", 0, 0},       {"fence", 3, 3},      {"fence", 5, 1},          {"fence", -1, 3},
        {"fence", -6, 2},      {"fence", LOWEST, 0}, {"fence", LOWEST + 1, 1}, {"fence", HIGHEST, 3},
        {"spikes", 2, 0},      {"spikes", -1, 0},    {"trap", LOWEST, 0},      {"tar", 7, 0},
        {"night_watch", 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.id << " " << row.facing);
        const Blueprint* record = Blueprint::find(StringName(row.id));
        // A ghost takes the same record and the same wrapped facing as a real structure; only its
        // flag differs.
        for (bool ghost : {false, true}) {
            Structure* made = record->create(row.facing, ghost);
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(made->blueprint, record);
            EXPECT_EQ(made->facing, row.kept);
            EXPECT_EQ(made->ghost, ghost);
            // The structure comes back without a parent, so no tree will free it and the caller
            // has to.
            EXPECT_FALSE(made->is_inside_tree());
            delete made;
        }
    }
    EXPECT_EQ(Blueprint::find(Blueprint::DISMANTLE)->create(0), nullptr);
}

// The kind is asked for by class name, which catches two records that are swapped but otherwise
// make valid structures. The trap's health of 1 is separate from the three uses its summary speaks
// of.
TEST(Blueprint, EachRecordMakesItsOwnKindWithItsOwnHealth) {
    struct Row {
        const char* id;
        const char* kind;
        int64_t max_health;
    };
    const Row rows[] = {
        {"fence", "Fence", 120},           {"trap", "Trap", 1},
        {"spikes", "SpikeTrap", 40},       {"tar", "TarPot", 40},
        {"night_watch", "NightWatch", 60},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        Structure* made = Blueprint::find(StringName(row.id))->create(0);
        EXPECT_TRUE(made->is_class(StringName(row.kind)));
        EXPECT_EQ(made->max_health, row.max_health);
        delete made;
    }
}
