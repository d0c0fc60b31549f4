/*
 * These tests pin down which checkpoints SaveGame::_valid accepts and how it brings older ones up
 * to date. Each table row takes a fresh checkpoint_snapshot(), edits it through a Change and hands
 * it to _valid, which migrates the dictionary in place before it judges it. The edits reach nested
 * fields by a path of keys and indices, so the rows depend on the layout of the fixture: entity 8
 * is its structure and slot 1 holds a stack. A change to the fixture can therefore alter what a
 * row tests without any row being touched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/core/variant_codec.h"
#include "game/world/save_game.h"
#include "tests/game/world/checkpoint_fixture.h"

namespace {

using Change = std::function<void(Dictionary&)>;

// Hands out the dictionary inside the checkpoint, not a copy, so writes through the reference
// change the checkpoint itself. The pointer is dereferenced unchecked: the path must lead to a
// dictionary.
Dictionary& record(Dictionary& root, const std::vector<Variant>& path) {
    return *field(root, path).get_if<Dictionary>();
}

// Works as record() does, for arrays. A reference into an array should not be kept across an
// insertion into that same array, since its elements may move.
Array& list(Dictionary& root, const std::vector<Variant>& path) {
    return *field(root, path).get_if<Array>();
}

// Sets one field of a checkpoint.
Change set(std::vector<Variant> path, Variant value) {
    // The path and the value are captured by copy because the Change runs long after the arguments
    // of set() are gone, when the test loop reaches its row.
    return [path, value](Dictionary& d) { field(d, path) = value; };
}

// Removes one key of a record of a checkpoint (of the root for an empty path).
Change drop(std::vector<Variant> path, const char* key) {
    // An empty path is handled apart, since there is no field to look up for the root itself. The
    // key is kept as a bare pointer, so it has to outlive the Change; the string literals in the
    // tables do.
    return
        [path, key](Dictionary& d) { (path.empty() ? d : *field(d, path).get_if<Dictionary>()).erase(key); };
}

// Runs a first and b second on the same dictionary, so b sees what a did. It serves rows where one
// edit alone would break a second rule and hide the one under test.
Change both(Change a, Change b) {
    return [a, b](Dictionary& d) {
        a(d);
        b(d);
    };
}

// NaN makes every ordered comparison false, so a check written as "below 0 or above the cap" would
// let it pass. The rows with NaN make sure that such values are refused as well.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// Infinity passes a test for "greater than 0", so fields without an upper cap of their own, such
// as the clock's speed, need a separate check that the value is finite.
constexpr double INF = std::numeric_limits<double>::infinity();

}  // namespace

// The baseline for the other tests: if the fixture were invalid, the rows that expect false would
// pass for the wrong reason.
TEST(CheckpointRules, TheFixturePassesUnchanged) {
    Dictionary data = checkpoint_snapshot();
    EXPECT_TRUE(SaveGame::_valid(data));
    // _valid may rewrite its argument while migrating, so the data is compared with a second,
    // untouched snapshot. A checkpoint that is already current must come through without a change.
    EXPECT_TRUE(same_run(data, checkpoint_snapshot()));
}

// Everything but the edited field stays as in the valid fixture, so a verdict of false can be put
// down to that edit. Many rows keep the number and change only its type, for instance 1.0 for 1:
// the rules look at the stored type and do not convert.
TEST(CheckpointRules, OneChangedFieldDecidesTheWholeCheckpoint) {
    struct Row {
        const char* name;
        Change change;
        // The verdict expected after the change. Rows with true matter as much as the others: they
        // show which keys may be missing and which limits still belong to the allowed range.
        bool valid;
    };
    // Limits come in pairs, one value on each side: slot 5 passes and 6 fails, position -4096
    // passes and 4096 fails, so the right and bottom edges lie outside. Fog fails at 688127 bytes,
    // one short of 172032 pixels x 4 = 688128. Where two fields depend on each other, both move:
    // night 30 comes with nightmare_night 32, which is later than 30 and not past 33, so only the
    // night itself can make that row fail.
    const Row rows[] = {
        // The root.
        {"version 2", set({"version"}, int64_t(2)), false},
        {"no version", drop({}, "version"), false},
        {"version as a real", set({"version"}, 1.0), false},
        {"player no dictionary", set({"player"}, Array()), false},
        {"no wave", drop({}, "wave"), false},
        {"entities no array", set({"entities"}, Dictionary()), false},
        {"4001 regrowth sites",
         [](Dictionary& d) {
             Array sites;
             // The same site is repeated, which is enough because the number of sites decides
             // here. The row with 4000 equal sites passes, so duplicates are no reason to refuse a
             // checkpoint.
             for (int i = 0; i < 4001; ++i) sites.push_back(list(d, {"regrowth"})[0]);
             d["regrowth"] = sites;
         },
         false},
        {"4000 regrowth sites",
         [](Dictionary& d) {
             Array sites;
             // The accepted side of the limit: together with the row above it fixes the largest
             // number of sites at exactly 4000.
             for (int i = 0; i < 4000; ++i) sites.push_back(list(d, {"regrowth"})[0]);
             d["regrowth"] = sites;
         },
         true},
        {"saved_at as a name", set({"saved_at"}, StringName("2026-12-31T09:05:00")), false},
        {"no entity_encounters", drop({}, "entity_encounters"), false},
        {"approach as an integer", set({"wave", "approach"}, int64_t(0)), false},
        {"approach planned", set({"wave", "approach"}, 12.0), true},
        // The player.
        {"health 0", set({"player", "health"}, int64_t(0)), false},
        {"health as a real", set({"player", "health"}, 90.0), false},
        {"experience -1", set({"player", "experience"}, int64_t(-1)), false},
        {"selected slot 5", set({"player", "selected_slot"}, int64_t(5)), true},
        {"selected slot 6", set({"player", "selected_slot"}, int64_t(6)), false},
        {"stoneskin at its cap", set({"player", "stoneskin_remaining"}, 20.0), true},
        {"stoneskin past its cap", set({"player", "stoneskin_remaining"}, 20.5), false},
        {"fury negative", set({"player", "fury_remaining"}, -0.5), false},
        {"mending NaN", set({"player", "mending_remaining"}, NaN), false},
        {"drain as an integer", set({"player", "speed_potion_drain"}, int64_t(0)), false},
        {"potion timers absent", drop({"player"}, "speed_potion_remaining"), true},
        {"boons absent", drop({"player"}, "boons"), true},
        {"boons as names", set({"player", "boons"}, Array{StringName("woodpile")}), true},
        {"four boons", set({"player", "boons"}, Array{"woodpile", "woodpile", "woodpile", "woodpile"}), false},
        {"an unknown boon", set({"player", "boons"}, Array{"wishes"}), false},
        {"kills -1", set({"player", "kills"}, int64_t(-1)), false},
        {"credited level absent", drop({"player"}, "credited_level"), true},
        {"credited level as a real", set({"player", "credited_level"}, 2.0), false},
        {"cheated as 1", set({"player", "cheated"}, int64_t(1)), false},
        {"on the left edge", set({"player", "position"}, Vector2(-4096.0f, 0.0f)), true},
        {"on the top edge", set({"player", "position"}, Vector2(0.0f, -2688.0f)), true},
        {"on the right edge", set({"player", "position"}, Vector2(4096.0f, 0.0f)), false},
        {"on the bottom edge", set({"player", "position"}, Vector2(0.0f, 2688.0f)), false},
        {"position NaN", set({"player", "position"}, Vector2(std::nanf(""), 0.0f)), false},
        {"role as a text", set({"player", "role"}, String("cleric")), true},
        {"no calling yet", set({"player", "role"}, StringName()), true},
        {"an unknown calling", set({"player", "role"}, StringName("wizard")), false},
        {"role absent", drop({"player"}, "role"), false},
        {"12 slots with a backpack", set({"player", "backpacks"}, int64_t(1)), false},
        {"backpacks 3", set({"player", "backpacks"}, int64_t(3)), false},
        {"18 slots with a backpack",
         both(set({"player", "backpacks"}, int64_t(1)),
              [](Dictionary& d) {
                  // One backpack adds six slots to the twelve of the fixture, 12 + 6 = 18, and an
                  // empty dictionary is an empty slot. The slot count has to match the backpacks
                  // exactly: the earlier row with one backpack and still 12 slots is refused.
                  for (int i = 0; i < 6; ++i) list(d, {"player", "slots"}).push_back(Dictionary());
              }),
         true},
        {"materials absent", drop({"player"}, "materials"), true},
        {"a material keyed by a text", set({"player", "materials"}, Dictionary{{"bone", int64_t(2)}}), true},
        {"gold among materials", set({"player", "materials", "gold"}, int64_t(1)), false},
        {"a negative counter", set({"player", "materials", "wood"}, int64_t(-1)), false},
        {"a counter as a real", set({"player", "materials", "wood"}, 1.0), false},
        {"a full stack", set({"player", "slots", 1, "count"}, int64_t(20)), true},
        {"past the stack size", set({"player", "slots", 1, "count"}, int64_t(21)), false},
        {"a count of 0", set({"player", "slots", 1, "count"}, int64_t(0)), false},
        {"an unknown item", set({"player", "slots", 1, "id"}, StringName("gold_bar")), false},
        {"a slot that is no dictionary", set({"player", "slots", 3}, int64_t(0)), false},
        // The clock.
        {"hours as the integer 3", set({"clock", "hours"}, int64_t(3)), false},
        {"hours 12", set({"clock", "hours"}, 12.0), false},
        {"hours just below 12", set({"clock", "hours"}, 11.999), true},
        {"night 0", set({"clock", "night"}, int64_t(0)), false},
        {"night 29",
         both(set({"clock", "night"}, int64_t(29)), set({"clock", "nightmare_night"}, int64_t(33))), true},
        {"night 30",
         both(set({"clock", "night"}, int64_t(30)), set({"clock", "nightmare_night"}, int64_t(32))), false},
        {"speed 0", set({"clock", "speed"}, 0.0), false},
        {"speed infinite", set({"clock", "speed"}, INF), false},
        {"next Nightmare tonight", set({"clock", "nightmare_night"}, int64_t(1)), false},
        {"next Nightmare past 33", set({"clock", "nightmare_night"}, int64_t(34)), false},
        {"next Nightmare tonight after the last dawn",
         both(set({"clock", "aubrel"}, true), set({"clock", "nightmare_night"}, int64_t(1))), true},
        {"aubrel as 1", set({"clock", "aubrel"}, int64_t(1)), false},
        {"a modifier NaN", set({"clock", "_modifiers", "nightmares"}, NaN), false},
        {"a modifier as an integer", set({"clock", "_modifiers", "nightmares"}, int64_t(0)), false},
        {"_warned absent", drop({"clock"}, "_warned"), false},
        // The fire.
        {"level 0", set({"fire", "level"}, int64_t(0)), false},
        {"level 5", set({"fire", "level"}, int64_t(5)), true},
        {"level 6", set({"fire", "level"}, int64_t(6)), false},
        {"fed -1", set({"fire", "fed"}, int64_t(-1)), false},
        {"life past its most", set({"fire", "life"}, 100.5), false},
        {"life 0 yet burning", set({"fire", "life"}, 0.0), false},
        {"life 0 and out", both(set({"fire", "life"}, 0.0), set({"fire", "out"}, true)), true},
        {"life 0 without out", both(set({"fire", "life"}, 0.0), drop({"fire"}, "out")), false},
        {"max life infinite", set({"fire", "max_life"}, INF), false},
        // The atlas.
        {"fog one byte short", set({"map", "fog"}, PackedByteArray(688127, 0)), false},
        {"fog as an array", set({"map", "fog"}, Array()), false},
        {"every pixel explored", set({"map", "explored"}, int64_t(172032)), true},
        {"more explored than there is", set({"map", "explored"}, int64_t(172033)), false},
        // Entities and regrowth.
        {"an unknown kind", set({"entities", 7, "kind"}, String("rock")), false},
        {"a kind as a name", set({"entities", 7, "kind"}, StringName("backpack")), true},
        {"an entity without values", drop({"entities", 7}, "values"), false},
        {"an entity off in infinity", set({"entities", 7, "position"}, Vector2(INFINITY, 0.0f)), false},
        {"a tree's tint among its values",
         both(drop({"entities", 0}, "tint"), set({"entities", 0, "values", "tint"}, Color(1, 1, 1, 1))), false},
        {"a tree's flip as 1", set({"entities", 0, "flip"}, int64_t(1)), false},
        {"a tree's hits as a real", set({"entities", 1, "values", "hits"}, 0.0), false},
        {"a chest without rarity", drop({"entities", 6, "values"}, "rarity"), true},
        {"a chest of rarity 7", set({"entities", 6, "values", "rarity"}, int64_t(7)), false},
        {"a boulder of form 2", set({"entities", 4, "values", "form"}, int64_t(2)), false},
        {"a bush's regrowth as an integer", set({"entities", 5, "values", "_regrow"}, int64_t(12)), false},
        {"a pile of 0", set({"entities", 3, "values", "amount"}, int64_t(0)), false},
        {"a pile's title as a name", set({"entities", 3, "values", "title"}, StringName("crushed stone")), false},
        {"a pile of an unknown resource", set({"entities", 3, "values", "resource"}, StringName("gold")), false},
        {"logs without glints", drop({"entities", 2, "values"}, "glints"), false},
        {"a structure with no uses left", set({"entities", 8, "uses"}, int64_t(0)), false},
        {"a structure that counts no uses", drop({"entities", 8}, "uses"), true},
        {"a structure of the dismantle tool", set({"entities", 8, "blueprint"}, StringName("dismantle")), false},
        {"a structure without blueprint", drop({"entities", 8}, "blueprint"), false},
        {"a structure of no blueprint", set({"entities", 8, "blueprint"}, StringName("catapult")), false},
        {"a structure's blueprint as a text", set({"entities", 8, "blueprint"}, String("night_watch")), true},
        {"a structure's facing as a real", set({"entities", 8, "values", "facing"}, 1.0), false},
        {"a site emptied at a real hour", set({"regrowth", 0, "emptied"}, 1.0), false},
        {"a site without occupied", drop({"regrowth", 0}, "occupied"), false},
        // The quest log.
        {"cursed", set({"quests", "cursed"}, true), true},
        {"cursed as 1", set({"quests", "cursed"}, int64_t(1)), false},
        {"no station", drop({"quests"}, "station"), false},
        {"two notes", set({"quests", "notes"}, Array{true, true}), false},
        {"a note as 1", set({"quests", "notes", 1}, int64_t(1)), false},
        {"four recipes learned", set({"quests", "recipes_learned"}, int64_t(4)), true},
        {"five recipes learned", set({"quests", "recipes_learned"}, int64_t(5)), false},
        {"recipe flags absent", both(drop({"quests"}, "recipe_known"), drop({"quests"}, "carrying_recipe")), true},
        {"a dog gone home", set({"quests", "dog", "state"}, int64_t(2)), true},
        {"a dog in state 3", set({"quests", "dog", "state"}, int64_t(3)), false},
        {"the alchemist nowhere", set({"quests", "alchemist", "position"}, Vector2(0.0f, NAN)), false},
        {"the dog's guards unknown", drop({"quests", "dog"}, "guards_cleared"), false},
        {"a site without done", drop({"quests", "sites", 1}, "done"), false},
        {"101 guards",
         [](Dictionary& d) {
             // The reference lets the loop grow the list inside the checkpoint. The fixture must
             // have at least one guard at this site, because guard 0 is the one that gets copied.
             // At 101 the list is one past what is allowed.
             Array& guards = list(d, {"quests", "sites", 0, "guards"});
             while (guards.size() < 101) guards.push_back(guards[0]);
         },
         false},
        {"100 guards",
         [](Dictionary& d) {
             // Stops at 100, the largest list that passes. Like the regrowth sites, the guards may
             // all be equal.
             Array& guards = list(d, {"quests", "sites", 0, "guards"});
             while (guards.size() < 100) guards.push_back(guards[0]);
         },
         true},
        {"a guard of breed 4", set({"quests", "sites", 0, "guards", 0, "breed"}, int64_t(4)), false},
        {"a guard of variant 3", set({"quests", "sites", 0, "guards", 0, "variant"}, int64_t(3)), false},
        {"a dead guard", set({"quests", "sites", 0, "guards", 0, "health"}, int64_t(0)), false},
        {"a guard going nowhere", set({"quests", "sites", 0, "guards", 0, "destination"}, Vector2(NAN, 0)), false},
    };
    // The checks in this loop are EXPECT and not ASSERT, so a wrong verdict in one row does not
    // keep the rows after it from running.
    for (const Row& row : rows) {
        // Adds the name of the row to a failure message, which otherwise would point to the same
        // line for every row.
        SCOPED_TRACE(row.name);
        // Each row needs its own snapshot: both the change and _valid may write to the dictionary,
        // and a leftover edit would spill into the next verdict.
        Dictionary data = checkpoint_snapshot();
        row.change(data);
        EXPECT_EQ(SaveGame::_valid(data), row.valid);
    }
}

// Each row first makes the current fixture older by putting back retired keys, names or entities,
// then states what it must look like after _valid has migrated it. The sums include what the
// fixture already holds, one stone for example.
TEST(CheckpointMigrations, OlderCheckpointsReadAsCurrentOnesOnceAndForAll) {
    struct Row {
        const char* name;
        Change older;
        // Takes the dictionary as mutable only because record(), list() and field() do; it is
        // there to inspect the migrated data, not to edit it.
        std::function<void(Dictionary&)> expect;
    };
    // Wraps a record with an old id in the given number of arrays: nested(2) gives [[{id:
    // twine}]]. Whether the id has been renamed afterwards tells whether the migration got down to
    // that depth.
    auto nested = [](int depth) {
        Variant value = Dictionary{{"id", String("twine")}};
        for (int i = 0; i < depth; ++i) value = Array{value};
        return value;
    };
    const Row rows[] = {
        {"grey and brown stone fold into stone",
         [](Dictionary& d) {
             Dictionary& materials = record(d, {"player", "materials"});
             materials["grey_stone"] = int64_t(3);
             materials["brown_stone"] = int64_t(2);
         },
         [](Dictionary& d) {
             Dictionary& materials = record(d, {"player", "materials"});
             // 3 grey and 2 brown join the one stone of the fixture: 1 + 3 + 2 = 6. Both old
             // counters must be gone, or a later pass would add them again.
             EXPECT_EQ(materials.get("stone"), Variant(int64_t(6)));
             EXPECT_FALSE(materials.has("grey_stone"));
             EXPECT_FALSE(materials.has("brown_stone"));
         }},
        {"an older clock plans its next Nightmare two nights on",
         both(both(drop({"clock"}, "nightmare_night"), set({"clock", "_next_nightmare"}, 99.0)),
              set({"clock", "night"}, int64_t(5))),
         [](Dictionary& d) {
             // The new plan counts from the current night, 5 + 2 = 7. The old value 99.0 has no
             // part in it and is dropped with its key.
             EXPECT_EQ(record(d, {"clock"}).get("nightmare_night"), Variant(int64_t(7)));
             EXPECT_FALSE(record(d, {"clock"}).has("_next_nightmare"));
         }},
        {"removed blueprints are gone",
         [](Dictionary& d) {
             // Both removed structures start from the valid one of the fixture, so nothing but the
             // blueprint sets them apart. One names it as a text and the other as a name, since
             // both spellings have to be recognised.
             Dictionary spikes = list(d, {"entities"})[8].to_dictionary();
             spikes["blueprint"] = String("impaler");
             Dictionary keg = spikes;
             keg["blueprint"] = StringName("keg");
             // One goes to the front and one to the back, which tests removal at both ends of the
             // list. The insertion moves every other entity up by one until the migration takes it
             // out again.
             list(d, {"entities"}).insert(0, spikes);
             list(d, {"entities"}).push_back(keg);
         },
         [](Dictionary& d) {
             // Nine entities, plus two added, minus two removed. The check after it makes sure
             // that the fixture's first entity is back at index 0, so the right ones went.
             EXPECT_EQ(list(d, {"entities"}).size(), 9);
             EXPECT_TRUE(same_run(list(d, {"entities"})[0].to_dictionary(),
                                  checkpoint_snapshot().get("entities").to_array()[0].to_dictionary()));
         }},
        {"twine and medkits become bone and mushrooms, but not in a list of texts",
         [](Dictionary& d) {
             field(d, {"player", "slots", 1, "id"}) = String("medkit");
             list(d, {"player", "slots"})[2] = Dictionary{{"id", StringName("twine")}, {"count", int64_t(4)}};
             record(d, {"player", "materials"})["twine"] = int64_t(4);
             // These are bare entries of a list and not ids in a record, so the migration has to
             // leave them alone although they spell old item names.
             d["mementos"] = Array{String("twine"), StringName("medkit")};
         },
         [](Dictionary& d) {
             EXPECT_EQ(field(d, {"player", "slots", 1, "id"}), Variant(StringName("mushroom")));
             // The old id was written as a text; the renamed one has to be stored as a name.
             EXPECT_EQ(field(d, {"player", "slots", 1, "id"}).get_type(), Variant::STRING_NAME);
             EXPECT_EQ(field(d, {"player", "slots", 2, "id"}), Variant(StringName("bone")));
             // The fixture adds no bone of its own, so the 4 twine turn into exactly 4 bone. The
             // next row covers the case where both counters are filled.
             EXPECT_EQ(record(d, {"player", "materials"}).get("bone"), Variant(int64_t(4)));
             EXPECT_FALSE(record(d, {"player", "materials"}).has("twine"));
             EXPECT_EQ(d.get("mementos"), Variant(Array{String("twine"), StringName("medkit")}));
         }},
        {"a twine counter joins the bone counter",
         [](Dictionary& d) {
             record(d, {"player", "materials"})["bone"] = int64_t(2);
             record(d, {"player", "materials"})["twine"] = int64_t(5);
         },
         [](Dictionary& d) {
             // The old counter is added to the new one and does not replace it: 2 + 5 = 7.
             EXPECT_EQ(record(d, {"player", "materials"}).get("bone"), Variant(int64_t(7)));
         }},
        {"an old stone in a slot and a pile of it",
         [](Dictionary& d) {
             list(d, {"player", "slots"})[4] =
                 Dictionary{{"id", String("grey_stone")}, {"count", int64_t(9)}};
             // A pile stores its title as text beside its resource, so renaming the resource alone
             // would leave the old wording on the pile. Both are checked below.
             record(d, {"entities", 3, "values"})["resource"] = StringName("brown_stone");
             record(d, {"entities", 3, "values"})["title"] = String("crushed brown stone");
         },
         [](Dictionary& d) {
             EXPECT_EQ(field(d, {"player", "slots", 4, "id"}), Variant(StringName("stone")));
             // Renaming the id must not touch the rest of the stack: the 9 stones stay 9.
             EXPECT_EQ(field(d, {"player", "slots", 4, "count"}), Variant(int64_t(9)));
             EXPECT_EQ(field(d, {"entities", 3, "values", "resource"}), Variant(StringName("stone")));
             EXPECT_EQ(field(d, {"entities", 3, "values", "title"}), Variant(String("crushed stone")));
         }},
        {"scrap becomes stone and its heaps vanish",
         [](Dictionary& d) {
             record(d, {"player", "materials"})["scrap"] = int64_t(5);
             list(d, {"player", "slots"})[5] = Dictionary{{"id", String("scrap")}, {"count", int64_t(2)}};
             // A heap has no successor, unlike the counter and the slot, which turn into stone. It
             // is dropped whole, so the list goes from 10 back to 9 entries.
             list(d, {"entities"})
                 .push_back(Dictionary{
                     {"kind", String("scrap")}, {"position", Vector2(1, 1)}, {"values", Dictionary()}});
         },
         [](Dictionary& d) {
             // The 5 scrap join the fixture's one stone: 1 + 5 = 6. The 2 in the slot stay there
             // and are not counted in.
             EXPECT_EQ(record(d, {"player", "materials"}).get("stone"), Variant(int64_t(6)));
             EXPECT_EQ(field(d, {"player", "slots", 5, "id"}), Variant(StringName("stone")));
             EXPECT_EQ(list(d, {"entities"}).size(), 9);
         }},
        {"the legacy calling", set({"player", "role"}, String("orlisk")),
         [](Dictionary& d) {
             EXPECT_EQ(field(d, {"player", "role"}), Variant(StringName("sword_slinger")));
         }},
        {"renamed quest keys",
         [](Dictionary& d) {
             Dictionary& quests = record(d, {"quests"});
             // The record is copied to its old key before the current key is erased; the other way
             // round there would be nothing left to copy.
             quests["doctor"] = quests.get("alchemist");
             quests.erase("alchemist");
             quests["infirmary_known"] = true;
             quests.erase("laboratory_known");
             quests["carrying_ledger"] = true;
             quests.erase("carrying_research");
         },
         [](Dictionary& d) {
             Dictionary& quests = record(d, {"quests"});
             EXPECT_FALSE(quests.has("doctor") || quests.has("infirmary_known") ||
                          quests.has("carrying_ledger"));
             EXPECT_EQ(quests.get("laboratory_known"), Variant(true));
             EXPECT_EQ(quests.get("carrying_research"), Variant(true));
             // The record has moved under its new key with its contents intact, so it equals the
             // one in an untouched snapshot.
             EXPECT_EQ(quests.get("alchemist"),
                       checkpoint_snapshot().get("quests").to_dictionary().get("alchemist"));
         }},
        {"the walk goes as deep as a payload may nest, and no deeper",
         [nested](Dictionary& d) {
             // Neither key belongs to the checkpoint's own layout, yet the row expects it to be
             // valid, so extra keys are no reason for refusal. One value lies within the depth
             // that the migration walks and the other far beyond it.
             d["shallow"] = nested(10);
             d["deep"] = nested(200);
         },
         [nested](Dictionary& d) {
             // Unwraps the ten arrays one by one until the record inside is reached.
             Variant inner = d.get("shallow");
             while (inner.get_type() == Variant::ARRAY) inner = inner.to_array()[0];
             EXPECT_EQ(inner.to_dictionary().get("id"), Variant(StringName("bone")));
             // Beyond the limit the value stays exactly as it was built, with the id still twine.
             EXPECT_EQ(d.get("deep"), nested(200));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Dictionary data = checkpoint_snapshot();
        row.older(data);
        // Has to come before the expectations, because this call is what migrates the data.
        EXPECT_TRUE(SaveGame::_valid(data));
        row.expect(data);
        // Keeps the encoding after the first migration so that a second one can be compared with
        // it. Had grey_stone and brown_stone been left in place, for example, another pass would
        // raise the stone from 6 to 11 and the bytes would differ.
        const PackedByteArray once = VariantCodec::encode(Variant(data));
        SaveGame::_migrate(data);
        EXPECT_EQ(VariantCodec::encode(Variant(data)), once);
    }
}

// The migration runs before the rules have checked any types, so it meets these records
// unfiltered. It must pass over a value of the wrong kind and leave the refusal to the rules.
TEST(CheckpointMigrations, RecordsOfTheWrongKindAreLeftToTheRules) {
    // Most rows put a wrong type exactly where a migration step looks for old data. The last two
    // put the largest int64_t where a step adds to it: stone + 1 and night + 2 have no int64_t
    // result, and both checkpoints must be refused.
    const Change rows[] = {
        set({"clock"}, Array{String("_next_nightmare")}),
        set({"player", "materials"}, Array{String("grey_stone"), int64_t(3)}),
        set({"player", "materials", "grey_stone"}, String("three")),
        set({"player", "slots"}, Dictionary{{"id", String("scrap")}}),
        set({"entities"}, String("impaler")),
        set({"entities", 0}, Array{String("scrap")}),
        set({"quests"}, int64_t(7)),
        both(set({"player", "materials", "stone"}, int64_t(std::numeric_limits<int64_t>::max())),
             set({"player", "materials", "scrap"}, int64_t(1))),
        both(drop({"clock"}, "nightmare_night"),
             both(set({"clock", "_next_nightmare"}, true),
                  set({"clock", "night"}, int64_t(std::numeric_limits<int64_t>::max())))),
    };
    int row = 0;
    for (const Change& change : rows) {
        // These rows have no names, so the trace shows their position, counted from 0. The
        // increment happens here, once per row.
        SCOPED_TRACE(row++);
        Dictionary data = checkpoint_snapshot();
        change(data);
        EXPECT_FALSE(SaveGame::_valid(data));
    }
}

// The empty string is the answer for whatever is neither text nor name. The number 3 is not turned
// into "3", so a number can never match an item name.
TEST(CheckpointMigrations, NameOfGivesTheCharactersOfTextsAndNamesOnly) {
    EXPECT_EQ(SaveGame::_name_of(String("twine")), "twine");
    EXPECT_EQ(SaveGame::_name_of(StringName("twine")), "twine");
    EXPECT_EQ(SaveGame::_name_of(int64_t(3)), "");
    EXPECT_EQ(SaveGame::_name_of(Variant()), "");
}
