/*
 * These tests play a run in a real world, save it, load it into a freshly built world and compare.
 * SaveGame::snapshot turns the world into a dictionary and apply_snapshot puts one into a world; a
 * second snapshot of the restored world then shows what was lost on the way. The other tests fix
 * the order and types of the saved keys, what must be left out of a save, and that a refused
 * checkpoint changes nothing. Any comparison of two snapshots first has to level their saving
 * time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/variant_codec.h"
#include "game/building/fence.h"
#include "game/props/canopy_fade.h"
#include "game/quests/alchemist.h"
#include "game/quests/barricade.h"
#include "game/ui/aubrel_show.h"
#include "game/world/save_game.h"
#include "tests/game/world/checkpoint_fixture.h"
#include "tests/game/world/late_run.h"
#include "tests/game/world/world_fixture.h"
#include "tests/support/signal_recorder.h"

namespace {

// The record or list under a key, read in place.
const Dictionary& sub(const Dictionary& record, const char* key) {
    // Neither the lookup nor the type is checked before the dereference, so the key must exist and
    // hold a dictionary. The reference points into the record and is good only as long as the
    // record lives.
    return *record.find(key)->get_if<Dictionary>();
}
const Array& list(const Dictionary& record, const char* key) {
    return *record.find(key)->get_if<Array>();
}

// Where two checkpoints first differ, as a path of keys and indices, to say what a round trip lost.
std::string first_difference(const Variant& a, const Variant& b, const std::string& at = "") {
    // Walks both values side by side and adds to the path on the way down, so a differing count in
    // a slot comes back as "/player/slots[1]/count". An empty result means that no difference was
    // found.
    if (a.get_type() != b.get_type()) return at + " (kind)";
    if (const Dictionary* da = a.get_if<Dictionary>()) {
        const Dictionary& db = *b.get_if<Dictionary>();
        if (da->size() != db.size()) return at + " (keys)";
        for (int64_t i = 0; i < da->size(); ++i) {
            // Keys are compared by position, so the same keys in another order count as a
            // difference too.
            if (!(da->key_at(i) == db.key_at(i))) return at + "/" + da->key_at(i).to_string() + " (order)";
            std::string inner =
                first_difference(da->value_at(i), db.value_at(i), at + "/" + da->key_at(i).to_string());
            if (!inner.empty()) return inner;
        }
        return "";
    }
    if (const Array* la = a.get_if<Array>()) {
        const Array& lb = *b.get_if<Array>();
        if (la->size() != lb.size()) return at + " (length)";
        for (int64_t i = 0; i < la->size(); ++i) {
            std::string inner = first_difference((*la)[i], lb[i], at + "[" + std::to_string(i) + "]");
            if (!inner.empty()) return inner;
        }
        return "";
    }
    // Single values are compared by their encoded bytes and not with ==, because a NaN never
    // equals itself and an unplanned wave approach is saved as NaN.
    return VariantCodec::encode(a) == VariantCodec::encode(b) ? "" : at;
}

class CheckpointWorld : public WorldTest {
protected:
    void TearDown() override {
        // last_error is static and outlives the test, so a text left there would be seen by the
        // next one.
        SaveGame::last_error.clear();
        WorldTest::TearDown();
    }

    // A new world scene in place of the old one, built from its seeds and not played.
    World* fresh_world() {
        EXPECT_EQ(tree.change_scene(World::SCENE), OK);
        tree.advance(SceneTree::PHYSICS_STEP);
        return dynamic_cast<World*>(tree.get_current_scene());
    }

    // Takes a second snapshot and gives it the saving time of the first. The two are taken at
    // different moments, and saved_at would otherwise differ without any change in the run.
    static Dictionary again(World* world, const Dictionary& first) {
        Dictionary second = SaveGame::snapshot(world);
        second.set("saved_at", first.get("saved_at"));
        return second;
    }

    template <class T>
    static T* at(World* world, Vector2 spot) {
        // Positions are compared exactly, which works because the tests look for the very
        // coordinates that were placed or saved. Without a match the result is null, which the
        // tests also use to show that something is gone.
        for (T* node : late_run::all<T>(world->get_node("Entities")))
            if (node->get_position() == spot) return node;
        return nullptr;
    }
};

TEST_F(CheckpointWorld, ALateRunComesBackByteForByte) {
    World* played = start_playing("engineer");
    ASSERT_NE(played, nullptr);
    late_run::play(played, tree);
    const Dictionary first = SaveGame::snapshot(played);
    // _valid may migrate its argument in place, so it gets a copy and the snapshot stays as it was
    // taken.
    Dictionary checked = first;
    ASSERT_TRUE(SaveGame::_valid(checked));
    // 12 slots and 6 more for each of two backpacks make 24, so the run being saved is one with
    // the larger bag.
    ASSERT_EQ(list(sub(first, "player"), "slots").size(), 24);

    World* restored = fresh_world();
    ASSERT_NE(restored, played);
    ASSERT_EQ(SaveGame::apply_snapshot(restored, first), OK);
    const Dictionary second = again(restored, first);
    // Comes before the plain yes or no of same_run so that a failure names the place where the two
    // differ.
    EXPECT_EQ(first_difference(Variant(first), Variant(second)), "");
    EXPECT_TRUE(same_run(first, second));
}

TEST_F(CheckpointWorld, TheRecordsHoldTheirKeysInOrderAndOfTheirKinds) {
    World* world = start_playing("ranger");
    late_run::play(world, tree);
    const Dictionary data = SaveGame::snapshot(world);
    const auto keys = [](const Variant& record) {
        std::vector<std::string> names;
        for (const Variant& key : record.get_if<Dictionary>()->keys()) names.push_back(key.to_string());
        return names;
    };
    EXPECT_EQ(keys(data),
              (std::vector<std::string>{"version", "saved_at", "player", "clock", "fire", "map",
                                        "entity_encounters", "wave", "quests", "entities", "regrowth"}));
    const Dictionary& player = sub(data, "player");
    EXPECT_EQ(keys(player),
              (std::vector<std::string>{"position", "role", "health", "experience", "selected_slot", "boons",
                                        "kills", "credited_level", "cheated", "speed_potion_remaining",
                                        "speed_potion_drain", "stoneskin_remaining", "mending_remaining",
                                        "fury_remaining", "slots", "materials", "backpacks"}));
    EXPECT_EQ(
        keys(data.get("clock")),
        (std::vector<std::string>{"night", "hours", "nightmares_defeated", "nightmare_night", "_hours_struck",
                                  "_warned", "_modifiers", "speed", "difficulty", "aubrel"}));
    EXPECT_EQ(keys(data.get("quests")),
              (std::vector<std::string>{"dog_found", "cabin_known", "laboratory_known", "carrying_research",
                                        "recipes_learned", "recipe_known", "carrying_recipe", "cursed",
                                        "notes", "station", "barricade", "dog", "alchemist", "sites"}));
    // Ids travel as names; the kind, the title, the boons and the date as texts.
    EXPECT_EQ(player.get("role").get_type(), Variant::STRING_NAME);
    EXPECT_EQ(player.get("position").get_type(), Variant::VECTOR2);
    EXPECT_EQ(data.get("saved_at").get_type(), Variant::STRING);
    // The time itself changes from run to run, so only the length of the text is compared.
    EXPECT_EQ(data.get("saved_at").to_string().size(), std::string("2026-12-31T09:05:00").size());
    EXPECT_TRUE(std::isnan(sub(data, "wave").get("approach").to_float()));
    const Dictionary& materials = sub(player, "materials");
    for (const Variant& key : materials.keys()) EXPECT_EQ(key.get_type(), Variant::STRING_NAME);
    // The type checks in the loop apply only to entities of certain kinds and would pass unnoticed
    // if there were none. The flags record that a fence and an oak were really met.
    bool fence = false, logs = false, oak = false;
    for (const Variant& item : list(data, "entities")) {
        const Dictionary& entity = *item.get_if<Dictionary>();
        EXPECT_EQ(entity.get("kind").get_type(), Variant::STRING);
        const String kind = entity.get("kind").to_string();
        if (kind == "structure") {
            EXPECT_EQ(entity.get("blueprint").get_type(), Variant::STRING_NAME);
            fence = fence || entity.get("blueprint").to_string() == "fence";
        }
        if (kind == "pile" || kind == "logs") {
            const Dictionary& values = sub(entity, "values");
            EXPECT_EQ(values.get("resource").get_type(), Variant::STRING_NAME);
            EXPECT_EQ(values.get("title").get_type(), Variant::STRING);
        }
        logs = logs || kind == "logs";
        oak = oak || kind == "oak";
        if (kind == "oak" || kind == "pine") {
            EXPECT_EQ(keys(item), (std::vector<std::string>{"kind", "position", "values", "tint", "flip"}));
        }
    }
    EXPECT_TRUE(fence);
    EXPECT_TRUE(oak);
    // A snapshot changes nothing: a second one is the same run.
    EXPECT_TRUE(same_run(data, again(world, data)));
}

// Every object here is gone in its own way: gathered, opened, taken, worn out, only a preview,
// queued for deletion or dead. Positions are noted before the objects go, as they are the only
// means of finding them in the save and in the restored world.
TEST_F(CheckpointWorld, WhatIsGoneIsNotSavedAndDoesNotComeBack) {
    World* world = start_playing("ranger");
    Node* entities = world->get_node("Entities");
    auto* player = world->get_node_as<Player>("Entities/Player");
    ResourcePile* gathered = ResourcePile::of(Items::BONE, 2);
    gathered->set_position(Vector2(111.0f, 11.0f));
    gathered->gathered = true;
    entities->add_child(gathered);
    Chest* opened = late_run::all<Chest>(entities)[0];
    opened->opened = true;
    const Vector2 opened_at = opened->get_position();
    BackpackPickup* taken = late_run::all<BackpackPickup>(entities)[0];
    const Vector2 taken_at = taken->get_position();
    taken->interact(player);
    auto* spent =
        object_cast<Trap>(late_run::build(entities, player, Blueprint::TRAP, Vector2(96.0f, 96.0f)));
    spent->uses_left = 0;
    Structure* preview = Blueprint::find(Blueprint::FENCE)->create(0, true);
    preview->set_position(Vector2(128.0f, 128.0f));
    entities->add_child(preview);
    ChoppableTree* leaving = late_run::all<ChoppableTree>(entities)[5];
    const Vector2 leaving_at = leaving->get_position();
    // Nothing advances the tree between this call and the snapshot, so the save has to leave out a
    // node that is merely marked for deletion.
    leaving->queue_free();
    auto* log = world->get_node_as<QuestLog>("Quests");
    NightmareSpider* fallen = log->_guard(NightmareSpider::WEAVER, Vector2(1700.0f, -990.0f), NightmareSpider::NORMAL);
    fallen->dead = true;
    log->_sites[1].raised = true;
    // The dead guard is still in the list of its site, so the empty list expected below shows that
    // the save filters by the dead flag.
    log->_sites[1].guards.emplace_back(fallen);
    Chest* shut = late_run::all<Chest>(entities)[1];
    const Vector2 shut_at = shut->get_position();

    Dictionary data = SaveGame::snapshot(world);
    for (const Variant& item : list(data, "entities")) {
        const Vector2 spot = item.get_if<Dictionary>()->get("position").to_vector2();
        for (Vector2 gone : {Vector2(111.0f, 11.0f), opened_at, taken_at, Vector2(96.0f, 96.0f),
                             Vector2(128.0f, 128.0f), leaving_at})
            EXPECT_NE(spot, gone);
    }
    EXPECT_EQ(list(*list(sub(data, "quests"), "sites")[1].get_if<Dictionary>(), "guards").size(), 0);
    // An unopened chest saved without its rarity takes the one its place gives.
    for (Variant& item : *data.find("entities")->get_if<Array>()) {
        Dictionary& entity = *item.get_if<Dictionary>();
        if (entity.get("position").to_vector2() == shut_at)
            entity.find("values")->get_if<Dictionary>()->erase("rarity");
    }
    // Done after the snapshot, so the saved data is not affected. The modulo keeps the value in
    // range, with MAX_RARITY going to 0, and always gives another rarity than the place does. A
    // value carried over from this chest would fail the last check.
    shut->set_rarity((Chest::rarity_at(shut_at) + 1) % (Chest::MAX_RARITY + 1));
    World* restored = fresh_world();
    ASSERT_EQ(SaveGame::apply_snapshot(restored, data), OK);
    EXPECT_EQ(at<ResourcePile>(restored, Vector2(111.0f, 11.0f)), nullptr);
    // A world built from its seeds starts with its own chests, packs and trees, so loading must
    // also remove those that the save no longer lists.
    EXPECT_EQ(at<Chest>(restored, opened_at), nullptr);
    EXPECT_EQ(at<BackpackPickup>(restored, taken_at), nullptr);
    EXPECT_EQ(at<Trap>(restored, Vector2(96.0f, 96.0f)), nullptr);
    EXPECT_EQ(at<ChoppableTree>(restored, leaving_at), nullptr);
    EXPECT_TRUE(late_run::all<NightmareSpider>(restored->get_node("Entities")).empty());
    ASSERT_NE(at<Chest>(restored, shut_at), nullptr);
    EXPECT_EQ(at<Chest>(restored, shut_at)->get_rarity(), Chest::rarity_at(shut_at));
}

TEST_F(CheckpointWorld, AnInvalidCheckpointLeavesTheWorldAsItWas) {
    World* world = start_playing("ranger");
    late_run::play(world, tree);
    const Dictionary before = SaveGame::snapshot(world);
    // The number of children is compared as well as the snapshots, because nodes that a snapshot
    // leaves out would show only here.
    const size_t children = world->get_node("Entities")->get_children().size();
    Dictionary broken = checkpoint_snapshot();
    field(broken, {"fire", "level"}) = int64_t(9);
    // A marker text: the refusal is reported by the return value alone, and last_error has to stay
    // untouched.
    SaveGame::last_error = "kept";
    EXPECT_EQ(SaveGame::apply_snapshot(world, broken), ERR_INVALID_DATA);
    EXPECT_EQ(SaveGame::last_error, "kept");
    EXPECT_EQ(world->get_node("Entities")->get_children().size(), children);
    EXPECT_TRUE(same_run(before, again(world, before)));
}

}  // namespace
