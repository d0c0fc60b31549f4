/*
 * Ties logical scene paths to the functions that build their nodes, and gives Player two factories
 * for nodes it does not construct itself.
 */
#include "game/game_scenes.h"

#include "engine/scene/scene_registry.h"
#include "game/actors/engineer_turret.h"
#include "game/actors/player.h"
#include "game/actors/projectile.h"
#include "game/actors/spike_bomb.h"
#include "game/props/campfire.h"
#include "game/props/choppable_tree.h"
#include "game/props/grave_cross.h"
#include "game/props/resource_pile.h"
#include "game/world/world.h"

void register_game_scenes() {
    SceneRegistry::register_scene(Player::SCENE, &Player::make_scene);
    SceneRegistry::register_scene(Campfire::SCENE, &Campfire::make_scene);
    ChoppableTree::register_scenes();
    Projectile::register_kinds();
    // The cast fixes the lambda's return type as Node*; without it the type would be deduced as
    // SpikeBomb*.
    SceneRegistry::register_scene(SpikeBomb::SCRIPT, [] { return static_cast<Node*>(new SpikeBomb()); });
    SceneRegistry::register_scene(EngineerTurret::SCRIPT,
                                  [] { return static_cast<Node*>(new EngineerTurret()); });
    SceneRegistry::register_scene(World::SCENE, &World::make_scene);
    // The pile gets its glint flag after `of` has built it, and is returned without being added to
    // a tree here, so placing it is left to the caller.
    Player::pile_maker = [](const StringName& item, int64_t amount, bool glints) -> Node2D* {
        ResourcePile* pile = ResourcePile::of(item, amount);
        pile->glints = glints;
        return pile;
    };
    Player::cross_maker = [](int64_t fallen_id) -> Node2D* {
        auto* cross = new GraveCross();
        cross->fallen_id = fallen_id;
        return cross;
    };
}
