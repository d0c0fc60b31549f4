#pragma once

#include <vector>

#include "engine/scene/scene_tree.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/actors/the_entity.h"
#include "game/building/blueprint.h"
#include "game/building/spike_trap.h"
#include "game/building/structure.h"
#include "game/building/trap.h"
#include "game/items/items.h"
#include "game/props/backpack_pickup.h"
#include "game/props/boulder.h"
#include "game/props/campfire.h"
#include "game/props/chest.h"
#include "game/props/choppable_tree.h"
#include "game/props/resource_pile.h"
#include "game/props/twine_bush.h"
#include "game/quests/alchemist.h"
#include "game/quests/barricade.h"
#include "game/quests/quest_log.h"
#include "game/quests/stray_dog.h"
#include "game/world/nightmare_wave.h"
#include "game/world/profile_tracker.h"
#include "game/world/regrowth.h"
#include "game/world/survival.h"
#include "game/world/world.h"
#include "game/world/world_map.h"

// A solo run played late, put together on a real world as play would leave it: trees felled, one of them
// regrown, boulders and trees struck, a bush picked bare, fences worn, traps part used, piles lying about,
// chests opened and shut, both backpacks taken, potions running, the clock past a Nightmare with its
// modifiers, the fire at level 4, half the valley explored, and the quest chain past its station with
// live guards at a site. Everything far from the clearing where a recipe page would wait.
namespace late_run {

template <class T>
std::vector<T*> all(Node* entities) {
    std::vector<T*> found;
    for (Node* child : entities->get_children())
        if (auto* node = object_cast<T>(child); node && !node->is_queued_for_deletion())
            found.push_back(node);
    return found;
}

inline Structure* build(Node* entities, Player* builder, const StringName& blueprint, Vector2 at,
                        int64_t facing = 0) {
    Structure* made = Blueprint::find(blueprint)->create(facing);
    made->set_position(at);
    made->builder = ObjectRef<Node>(builder);
    entities->add_child(made);
    return made;
}

inline void play(World* world, SceneTree& tree) {
    Node* entities = world->get_node("Entities");
    auto* player = world->get_node_as<Player>("Entities/Player");
    auto* fire = world->get_node_as<Campfire>("Entities/Campfire");
    auto* clock = world->get_node_as<Survival>("Survival");
    auto* regrowth = world->get_node_as<Regrowth>("Regrowth");
    auto* atlas = world->get_node_as<WorldMap>("WorldMap");
    auto* log = world->get_node_as<QuestLog>("Quests");
    player->set_position(Vector2(180.0f, 140.0f));

    // Three trees far in the west felled, an hour struck past their wait, and one grown back.
    std::vector<ChoppableTree*> trees;
    for (ChoppableTree* tree_node : all<ChoppableTree>(entities))
        if (tree_node->get_position().x < -2500.0f && tree_node->get_position().y < -1500.0f)
            trees.push_back(tree_node);
    for (size_t i = 0; i < 3 && i < trees.size(); ++i) trees[i]->free();
    regrowth->_hour = 40;
    regrowth->regrow(Regrowth::TREE, 1);
    std::vector<ChoppableTree*> standing = all<ChoppableTree>(entities);
    standing[10]->hits = 2;
    standing[10]->progress = 7;
    std::vector<Boulder*> boulders = all<Boulder>(entities);
    boulders[3]->hits = 4;
    std::vector<TwineBush*> bushes = all<TwineBush>(entities);
    bushes[2]->ripe = false;
    bushes[2]->_regrow = 31.5;

    build(entities, player, Blueprint::FENCE, Vector2(256.0f, 32.0f), 1)->health = 60;
    build(entities, player, Blueprint::FENCE, Vector2(288.0f, 32.0f), 2)->health = 90;
    object_cast<Trap>(build(entities, player, Blueprint::TRAP, Vector2(224.0f, -96.0f)))->uses_left = 1;
    object_cast<SpikeTrap>(build(entities, player, Blueprint::SPIKES, Vector2(-224.0f, -96.0f)))->uses_left =
        5;

    ResourcePile* stone = ResourcePile::of(Items::STONE, 4);
    stone->set_position(Vector2(-150.0f, 210.0f));
    stone->glints = true;
    entities->add_child(stone);

    std::vector<Chest*> chests = all<Chest>(entities);
    chests[0]->opened = true;
    chests[1]->set_rarity(5);
    for (BackpackPickup* pack : all<BackpackPickup>(entities)) {
        if (player->inventory->backpacks >= Inventory::MAX_BACKPACKS) break;
        pack->interact(player);
    }
    player->inventory->add(Items::WOOD, 30);
    player->inventory->add(Items::BONE, 6);
    player->inventory->add(StringName("speed_potion"), 2);
    player->inventory->add(StringName("mushroom"), 5);
    player->add_experience(900);
    player->kills = 41;
    player->health = player->max_health - 7;
    player->set("speed_potion_remaining", 3.25);
    player->set("speed_potion_drain", 0.5);
    player->set("stoneskin_remaining", 12.0);
    player->select_slot(1);

    clock->night = 9;
    clock->hours = 5.5;
    clock->nightmares_defeated = 3;
    clock->nightmare_night = 11;
    clock->_hours_struck = 8 * 12 + 5;
    clock->_warned = true;
    clock->difficulty = 1;
    clock->set_modifier(StringName("nightmares"), Survival::nightmare_haste(3));
    fire->feed(Campfire::LEVELS[3]);
    fire->life = fire->max_life - 20.5;

    for (float x = -4000.0f; x < 0.0f; x += 300.0f)
        for (float y = -2600.0f; y < 2600.0f; y += 300.0f) atlas->reveal(Vector2(x, y));

    // The chain played up to the station: the dog home, the pages read, the barricade broken, the
    // Alchemist home and given her research, the dog's site cleared and the cabin's guards still alive.
    log->dog_found = true;
    if (StrayDog* dog = log->dog.get()) {
        dog->set_state(Follower::HOME);
        dog->set_position(fire->get_position() + dog->home_offset);
        dog->guards_cleared = true;
    }
    log->notes_read = {true, true, true};
    log->cabin_known = true;
    log->sync_progression();
    if (Barricade* web = log->barricade.get()) web->free();
    if (Alchemist* her = log->alchemist.get()) {
        her->set_state(Follower::HOME);
        her->set_position(fire->get_position() + her->home_offset);
    }
    log->laboratory_known = true;
    log->sync_progression();
    log->take_research();
    log->build_station(false);
    log->recipes_learned = 1;
    log->take_totem(false);
    log->_sites[0].raised = true;
    log->_sites[0].done = true;
    log->_sites[1].raised = true;
    for (int i = 0; i < 3; ++i) {
        NightmareSpider* guard =
            log->_guard(static_cast<NightmareSpider::Breed>(i % 2), Vector2(1700.0f + 30.0f * i, -990.0f),
                        static_cast<NightmareSpider::Variant>(i % 3));
        log->_sites[1].guards.emplace_back(guard);
    }
    NightmareSpider* wounded = log->_sites[1].guards[1].get();
    wounded->health = 9;
    wounded->destination = Vector2(1690.0f, -1010.0f);

    world->get_node_as<TheEntity>("TheEntity")->nightmares_seen = 3;
    auto* wave = world->get_node_as<NightmareWave>("NightmareWave");
    wave->experience_total = 340;
    if (auto* tracker = world->get_node_as<ProfileTracker>("ProfileTracker"))
        tracker->credited_level = player->level;
    tree.advance(SceneTree::PHYSICS_STEP);
}

}  // namespace late_run
