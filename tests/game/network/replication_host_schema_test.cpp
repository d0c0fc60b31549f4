/*
 * Checks how the game's objects are described for replication, using bare objects that are never
 * put in a scene tree or sent anywhere. One test compares the schema that NetSchema gives for a
 * fresh object with literal lists of property names and two processing flags. The other two check
 * the row number that Replication::factory_of picks for a node, first against numbers written out
 * by hand and then against the position of the row that made the node. The lists and numbers are
 * sensitive to order, so moving a property or a factory row fails here just as removing one does.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/scene_registry.h"
#include "game/actors/engineer_turret.h"
#include "game/actors/engineer_volley.h"
#include "game/actors/holy_fire_bolt.h"
#include "game/actors/holy_wave.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/actors/ranger_arrow.h"
#include "game/actors/shadow_bolt.h"
#include "game/actors/spike_bomb.h"
#include "game/actors/spitter_projectile.h"
#include "game/actors/the_entity.h"
#include "game/actors/thrown_spear.h"
#include "game/actors/turret_shot.h"
#include "game/building/fence.h"
#include "game/building/night_watch.h"
#include "game/building/spike_trap.h"
#include "game/building/trap.h"
#include "game/game_scenes.h"
#include "game/network/net_schema.h"
#include "game/network/replication.h"
#include "game/props/boulder.h"
#include "game/props/campfire.h"
#include "game/props/chest.h"
#include "game/props/choppable_tree.h"
#include "game/props/grave_cross.h"
#include "game/props/resource_pile.h"
#include "game/props/twine_bush.h"
#include "game/quests/alchemist.h"
#include "game/quests/barricade.h"
#include "game/quests/quest_pickup.h"
#include "game/quests/stray_dog.h"
#include "game/world/nightmare_wave.h"
#include "game/world/survival.h"
#include "game/world/weather.h"

namespace {

// Copies the names out in schema order, so the comparison is between texts and not PropertyInfo
// addresses. Nothing is sorted or merged: a swapped or repeated field makes the vectors differ,
// and a kind with no fields on one side gives an empty vector that matches `{}`. The pointers are
// only read, and none may be null.
std::vector<String> names(const std::vector<const PropertyInfo*>& fields) {
    std::vector<String> out;
    for (const PropertyInfo* f : fields) out.push_back(f->name.str());
    return out;
}

}  // namespace

// Each kind sends exactly these fields, on these sides of the split, inherited ones first and then in
// the order of its own property table.
TEST(ReplicationHostSchema, EveryKindSendsExactlyItsStateAndMotionFields) {
    struct Row {
        const char* kind;
        // Hands over a new object that the caller must free. It is a function and not a ready
        // object because the loop needs two separate objects of the same kind.
        std::function<Object*()> make;
        std::vector<String> state;
        std::vector<String> motion;
        // The steps a copy on a guest still runs for itself. Among these rows only Player and
        // NightmareSpider expect physics, and Player expects physics without the ordinary process
        // step.
        bool local_process;
        bool local_physics;
    };
    // A field has to stand in the right list as well as exist. Trap, for example, expects
    // `facing`, `max_health`, `health`, `uses_left` and `armed` as state but `_reset_left` as
    // motion, so moving `armed` across would fail both comparisons. A property added to a base
    // class can change several rows at once.
    const Row rows[] = {
        {"Player",
         [] { return new Player(); },
         {"net_teleport", "experience", "level", "level_damage_bonus", "max_health", "health", "dead",
          "killed_by", "kills", "role", "selected_slot", "bold_ready", "wolf_form"},
         {"move_input", "travel_velocity", "jump_remaining", "web_remaining", "web_slow_remaining",
          "speed_potion_remaining", "speed_potion_drain", "bold_remaining", "boost_remaining",
          "empowered_remaining", "defensive_forge_remaining", "iron_courage_remaining",
          "last_stand_remaining", "whirl_remaining", "stoneskin_remaining", "mending_remaining",
          "fury_remaining", "_roll_time", "_roll_direction"},
         false,
         true},
        {"NightmareSpider",
         [] { return new NightmareSpider(); },
         {"breed", "variant", "hunter", "max_health", "health", "experience", "dead", "_bitten"},
         {"speed", "strike_time", "_heading", "_strike_direction", "_stagger", "_snared", "_bite_hold"},
         true,
         true},
        {"Fence", [] { return new Fence(); }, {"facing", "max_health", "health"}, {}, false, false},
        {"Trap",
         [] { return new Trap(); },
         {"facing", "max_health", "health", "uses_left", "armed"},
         {"_reset_left"},
         true,
         false},
        {"SpikeTrap",
         [] { return new SpikeTrap(); },
         {"facing", "max_health", "health", "uses_left"},
         {},
         true,
         false},
        {"Campfire",
         [] { return new Campfire(); },
         {"out", "level", "fed"},
         {"max_life", "life"},
         true,
         false},
        // `remaining` is a whole number here and a real in a projectile.
        {"NightmareWave",
         [] { return new NightmareWave(); },
         {"level", "remaining", "experience_total"},
         {},
         false,
         false},
        {"Survival",
         [] { return new Survival(); },
         {"night", "nightmares_defeated", "over", "aubrel"},
         {"hours", "speed"},
         false,
         false},
        {"TheEntity",
         [] { return new TheEntity(); },
         {"active", "hunting", "nightmares_seen"},
         {"hunt_time"},
         true,
         false},
        {"Weather", [] { return new Weather(); }, {"raining", "gusts"}, {}, true, false},
        {"Boulder", [] { return new Boulder(); }, {"form", "hits", "broken"}, {}, false, false},
        {"ChoppableTree",
         [] { return new ChoppableTree(); },
         {"hits", "progress", "felled"},
         {},
         false,
         false},
        {"TwineBush", [] { return new TwineBush(); }, {"ripe"}, {}, false, false},
        {"Chest", [] { return new Chest(); }, {"rarity", "opened"}, {}, false, false},
        {"ResourcePile",
         [] { return new ResourcePile(); },
         {"resource", "amount", "title", "glints", "gathered"},
         {},
         true,
         false},
        {"GraveCross", [] { return new GraveCross(); }, {"fallen_id", "lit"}, {}, true, false},
        // The quest's pieces: the dog walks its figure on guests, a pickup glints there.
        {"StrayDog", [] { return new StrayDog(); }, {"state", "guards_cleared"}, {}, true, false},
        {"Alchemist", [] { return new Alchemist(); }, {"state"}, {}, false, false},
        {"Barricade", [] { return new Barricade(); }, {"hits", "locked"}, {}, false, false},
        {"QuestPickup", [] { return new QuestPickup(); }, {"_taken"}, {}, true, false},
        {"SpitterProjectile",
         [] { return new SpitterProjectile(); },
         {"web", "damage"},
         {"direction", "remaining"},
         false,
         false},
        // The flying shots neither fly nor animate on a guest: replication alone places them.
        {"RangerArrow",
         [] { return new RangerArrow(); },
         {"damage"},
         {"direction", "remaining", "speed"},
         false,
         false},
        {"HolyWave",
         [] { return new HolyWave(); },
         {"damage"},
         {"direction", "remaining", "speed"},
         false,
         false},
        {"SpikeBomb", [] { return new SpikeBomb(); }, {"damage"}, {"target", "elapsed"}, false, false},
        {"EngineerTurret", [] { return new EngineerTurret(); }, {}, {"bearing", "cooldown"}, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        std::unique_ptr<Object> object(r.make());
        // Held by reference because its address is compared below; a copy made here would never
        // match.
        const NetSchema& schema = NetSchema::of(*object);
        EXPECT_EQ(names(schema.state), r.state);
        EXPECT_EQ(names(schema.motion), r.motion);
        EXPECT_EQ(schema.local_process, r.local_process);
        EXPECT_EQ(schema.local_physics, r.local_physics);
        // Built once per kind.
        std::unique_ptr<Object> another(r.make());
        // Compares addresses, not contents. The first object is still alive, so the two are
        // distinct, and the same address shows that the schema belongs to the kind and not to one
        // object.
        EXPECT_EQ(&NetSchema::of(*another), &schema);
    }
}

TEST(ReplicationHostSchema, FactoriesTakeTheFirstRowAndKindRowsOnlyTheExactKind) {
    // Has to come before the loop, where the `make` functions ask SceneRegistry for the trees and
    // the logs; filling the table below does not call them yet.
    register_game_scenes();
    struct Row {
        const char* what;
        std::function<Node*()> make;
        // The expected index into Replication::FACTORIES, or -1 when no row takes the node. Spawn
        // records carry this number as `factory`, so it must mean the same on both sides: a row
        // inserted at 5 would turn the boulder into 6 and shift all that follow.
        int factory;
    };
    const Row rows[] = {
        {"a pine", [] { return SceneRegistry::instantiate(ChoppableTree::PINE); }, 0},
        {"an oak", [] { return SceneRegistry::instantiate(ChoppableTree::OAK); }, 1},
        {"a green oak", [] { return SceneRegistry::instantiate(ChoppableTree::GREEN_OAK); }, 2},
        // The logs are a resource pile, but their scene comes first.
        {"the logs", [] { return SceneRegistry::instantiate(ChoppableTree::LOGS); }, 3},
        {"a pile", [] { return ResourcePile::of(StringName("stone"), 2); }, 4},
        {"a boulder", [] { return new Boulder(); }, 5},
        {"a bush", [] { return new TwineBush(); }, 6},
        {"a spider", [] { return new NightmareSpider(); }, 7},
        {"a thrown spear", [] { return new ThrownSpear(); }, 8},
        {"an arrow", [] { return new RangerArrow(); }, 9},
        {"a placed turret", [] { return new EngineerTurret(); }, 10},
        {"a turret shot", [] { return new TurretShot(); }, 11},
        {"a web shot", [] { return new SpitterProjectile(); }, 12},
        {"a grave cross", [] { return new GraveCross(); }, 13},
        {"a shadow bolt", [] { return new ShadowBolt(); }, 14},
        {"a spike bomb", [] { return new SpikeBomb(); }, 15},
        {"a holy fire bolt", [] { return new HolyFireBolt(); }, 16},
        {"a holy wave", [] { return new HolyWave(); }, 17},
        // The volley is never tracked: only its shots are.
        {"an engineer volley", [] { return new EngineerVolley(); }, -1},
        {"a tree not from a scene", [] { return new ChoppableTree(); }, -1},
        {"a structure", [] { return new Trap(); }, -1},
        {"a player", [] { return new Player(); }, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::unique_ptr<Node> node(r.make());
        // The scene a node came from can decide the answer, not just its class: a ChoppableTree
        // made from the pine scene gives 0, while one made with `new` gives -1. The logs would
        // give 4 instead of 3 if the pile's row stood before theirs.
        EXPECT_EQ(Replication::factory_of(node.get()), r.factory);
    }
}

// What a guest makes from a kind row is what the host would send under that row again, so that a copy
// is of the host's kind: a row named after no kind of the game would make nothing on a guest.
TEST(ReplicationHostSchema, EveryKindRowMakesAnObjectThatTakesThatRow) {
    for (size_t row = 0; row < Replication::FACTORIES.size(); ++row) {
        const Replication::Factory& f = Replication::FACTORIES[row];
        // `scene` is read through its pointer, so it must never be null; an empty text marks a row
        // that goes by kind, and the trace then shows the kind.
        SCOPED_TRACE(*f.scene ? f.scene : f.kind);
        // Scene rows are passed over, and so are rows with no `make`, which must not be called
        // when empty.
        if (*f.scene || !f.make) continue;
        std::unique_ptr<Node> made(f.make());
        ASSERT_NE(made, nullptr);
        // Since the first matching row wins, this also catches two rows for one kind: if rows 9
        // and 14 both took the same class, the object made by row 14 would come back as 9.
        EXPECT_EQ(Replication::factory_of(made.get()), static_cast<int>(row));
    }
}
