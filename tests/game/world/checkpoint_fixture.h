/*
 * Builds one complete checkpoint as nested dictionaries and arrays, and gives tests the means to
 * alter, compare and serialise it. A test starts from the snapshot, reaches into it through a path
 * to replace a single value, then either encodes it as file bytes or compares it with another
 * snapshot. Comparison and file building go through the same codec, so both depend on how it
 * encodes a value. Nothing is shared between calls: each snapshot is assembled afresh from
 * literals and the run number.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "engine/core/variant.h"
#include "engine/core/variant_codec.h"
#include "engine/io/crypto.h"

// A checkpoint of a small solo run that passes every rule, built by hand as the world would save it: one
// record of every entity kind, one regrowth site and the quest log's three sites with a guard. `run`
// tells two runs apart (the night and the wood carried).
inline Dictionary checkpoint_snapshot(int64_t run = 1) {
    Array slots;
    slots.push_back(Dictionary{{"id", StringName("wood_axe")}, {"count", int64_t(1)}});
    slots.push_back(Dictionary{{"id", StringName("mushroom")}, {"count", int64_t(20)}});
    // Fills indices 2 to 11 with empty records, so the list has twelve slots of which only the
    // first two hold an item.
    for (int i = 2; i < 12; ++i) slots.push_back(Dictionary());
    Dictionary player{
        {"position", Vector2(120.0f, -80.0f)},
        {"role", StringName("ranger")},
        {"health", int64_t(90)},
        {"experience", int64_t(35)},
        {"selected_slot", int64_t(0)},
        {"boons", Array{String("woodpile")}},
        {"kills", int64_t(4)},
        {"credited_level", int64_t(2)},
        {"cheated", false},
        {"speed_potion_remaining", 0.0},
        {"speed_potion_drain", 0.0},
        {"stoneskin_remaining", 0.0},
        {"mending_remaining", 0.0},
        {"fury_remaining", 0.0},
        {"slots", slots},
        {"materials", Dictionary{{StringName("wood"), int64_t(10 * run)}, {StringName("stone"), int64_t(1)}}},
        {"backpacks", int64_t(0)},
    };
    // Two values here follow the run: run 1 gives night 1 and nightmare night 3, run 2 gives 2 and
    // 4. With the player's wood (10, then 20) they are all that differs between two runs.
    Dictionary clock{
        {"night", int64_t(run)},
        {"hours", 3.5},
        {"nightmares_defeated", int64_t(0)},
        {"nightmare_night", int64_t(run + 2)},
        {"_hours_struck", int64_t(3)},
        {"_warned", false},
        {"_modifiers", Dictionary{{StringName("nightmares"), 0.15}}},
        {"speed", 1.15},
        {"difficulty", int64_t(0)},
        {"aubrel", false},
    };
    Dictionary fire{
        {"fed", int64_t(3)}, {"level", int64_t(1)}, {"life", 42.5}, {"max_life", 100.0}, {"out", false}};
    // The fog buffer is 512 * 336 * 4 = 688128 zero bytes, which makes it by far the largest value
    // in the encoded payload.
    Dictionary map{{"fog", PackedByteArray(512 * 336 * 4, 0)}, {"explored", int64_t(1200)}};
    // NaN compares unequal even to itself, so a snapshot holding it can't be checked field by
    // field with ordinary equality.
    Dictionary wave{{"approach", std::numeric_limits<double>::quiet_NaN()}, {"experience_total", int64_t(0)}};
    Array sites;
    // The guard list is declared inside the loop, so every site gets its own single guard; only
    // site 0 is raised.
    for (int i = 0; i < 3; ++i) {
        Array guards;
        guards.push_back(Dictionary{{"breed", int64_t(1)},
                                    {"variant", int64_t(0)},
                                    {"health", int64_t(40)},
                                    {"position", Vector2(1700.0f, -990.0f)},
                                    {"destination", Vector2(1720.0f, -980.0f)}});
        sites.push_back(Dictionary{{"raised", i == 0}, {"done", false}, {"guards", guards}});
    }
    Dictionary quests{
        {"dog_found", false},
        {"cabin_known", false},
        {"laboratory_known", false},
        {"carrying_research", false},
        {"recipes_learned", int64_t(0)},
        {"recipe_known", false},
        {"carrying_recipe", false},
        {"cursed", false},
        {"notes", Array{false, true, false}},
        {"station", false},
        {"barricade", int64_t(6)},
        {"dog",
         Dictionary{
             {"state", int64_t(0)}, {"position", Vector2(-600.0f, 300.0f)}, {"guards_cleared", false}}},
        {"alchemist", Dictionary{{"state", int64_t(0)}, {"position", Vector2(1950.0f, 775.0f)}}},
        {"sites", sites},
    };
    // Wraps the three keys common to all entity records. Keys that only some kinds carry are set
    // on the returned record afterwards, beside "values" and not inside it.
    auto entity = [](const char* kind, Vector2 at, Dictionary values) {
        return Dictionary{{"kind", String(kind)}, {"position", at}, {"values", values}};
    };
    Dictionary pine =
        entity("pine", Vector2(300.0f, 200.0f), {{"hits", int64_t(1)}, {"progress", int64_t(0)}});
    pine.set("tint", Color(0.8f, 0.85f, 0.8f, 1.0f));
    pine.set("flip", true);
    Dictionary oak =
        entity("oak", Vector2(-300.0f, 200.0f), {{"hits", int64_t(0)}, {"progress", int64_t(2)}});
    oak.set("tint", Color(1.0f, 1.0f, 1.0f, 1.0f));
    oak.set("flip", false);
    Dictionary fence =
        entity("structure", Vector2(64.0f, 64.0f), {{"health", int64_t(30)}, {"facing", int64_t(1)}});
    fence.set("blueprint", StringName("fence"));
    fence.set("uses", int64_t(2));
    Dictionary pile_values{{"resource", StringName("stone")},
                           {"amount", int64_t(3)},
                           {"title", String("crushed stone")},
                           {"glints", false}};
    Dictionary log_values{{"resource", StringName("wood")},
                          {"amount", int64_t(5)},
                          {"title", String("fallen logs")},
                          {"glints", true}};
    // The order matters to paths that pick an entity by index: pine is 0, oak is 1 and the fence
    // is 8.
    Array entities{
        pine,
        oak,
        entity("logs", Vector2(10.0f, 400.0f), log_values),
        entity("pile", Vector2(-10.0f, 400.0f), pile_values),
        entity("boulder", Vector2(500.0f, -500.0f), {{"hits", int64_t(2)}, {"form", int64_t(1)}}),
        entity("bush", Vector2(-500.0f, -500.0f), {{"ripe", false}, {"_regrow", 12.5}}),
        entity("chest", Vector2(900.0f, 900.0f), {{"rarity", int64_t(3)}}),
        entity("backpack", Vector2(-900.0f, 900.0f), {}),
        fence,
    };
    // The site's position is the same as the pine's above, in keeping with its being marked
    // occupied.
    Array regrowth{
        Dictionary{{"position", Vector2(300.0f, 200.0f)}, {"emptied", int64_t(-1)}, {"occupied", true}}};
    return Dictionary{
        {"version", int64_t(1)},
        {"saved_at", String("2026-12-31T09:05:00")},
        {"player", player},
        {"clock", clock},
        {"fire", fire},
        {"map", map},
        {"entity_encounters", int64_t(0)},
        {"wave", wave},
        {"quests", quests},
        {"entities", entities},
        {"regrowth", regrowth},
    };
}

// Two checkpoints are the same run when they encode to the same bytes (NaN and key order included).
inline bool same_run(const Dictionary& a, const Dictionary& b) {
    // Comparing bytes lets a NaN match a NaN of the same encoding.
    return VariantCodec::encode(Variant(a)) == VariantCodec::encode(Variant(b));
}

// The record at a path of keys and list indices inside a checkpoint, for a row to change one field.
inline Variant& field(Dictionary& root, const std::vector<Variant>& path) {
    // At most one of `record` and `list` is set at a time, and it tells how the next step is read.
    // The path needs at least one step.
    Variant* at = nullptr;
    Dictionary* record = &root;
    Array* list = nullptr;
    for (const Variant& step : path) {
        // A list step is read as an integer index, a dictionary step as a key. For {"quests",
        // "sites", 0, "raised"} the walk goes dictionary, dictionary, list, dictionary and ends on
        // the first site's flag.
        if (list) {
            at = &(*list)[step.to_int()];
        } else {
            at = &(*record)[step];
        }
        // Both are refreshed after each step. A plain value leaves both null, so it can only be
        // the path's last step.
        record = at->get_if<Dictionary>();
        list = at->get_if<Array>();
    }
    // The reference points into `root` itself, so assigning to it edits the checkpoint in place,
    // and it must not outlive that dictionary.
    return *at;
}

// A checkpoint file as the game writes it: the magic, the payload's digest and the payload.
inline PackedByteArray checkpoint_file(const Dictionary& snapshot) {
    const PackedByteArray payload = VariantCodec::encode(Variant(snapshot));
    PackedByteArray bytes{'Q', 'V', 'R', '1'};
    // The digest covers the payload alone, not the four magic bytes. SHA-256 gives 32 bytes, so
    // the payload starts at offset 36.
    const PackedByteArray digest = Crypto::sha256(payload);
    bytes.insert(bytes.end(), digest.begin(), digest.end());
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}
