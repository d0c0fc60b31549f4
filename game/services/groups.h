#pragma once

#include "engine/core/string_name.h"

// The groups that nodes join so that others find them without knowing where they sit in the tree. Each
// name is written once, here: a joiner and a reader that spelt it apart would miss each other silently.
namespace Groups {

// The living players; a fallen or parked player is out of it until it rises again.
inline const StringName PLAYER("player");
// Everything a player's blow can land on (see StrikeTarget).
inline const StringName MELEE_TARGETS("melee_targets");
// The Nightmare's creatures while they still fight.
inline const StringName NIGHTMARE_SPIDERS("nightmare_spiders");
// What props standing in front of it must not hide.
inline const StringName REVEAL_BEHIND_PROPS("reveal_behind_props");
// The spitters' globs in flight.
inline const StringName SPITTER_PROJECTILES("spitter_projectiles");
// What a player's focus may settle on while it is available (see Interactable).
inline const StringName INTERACTABLES("interactables");
// Potions lying loose in the world.
inline const StringName LOOSE_POTIONS("loose_potions");
// Built structures while they stand.
inline const StringName STRUCTURES("structures");
// The camp's night watch while it stands (at most one).
inline const StringName NIGHT_WATCH("night_watch");
// The night clock of the world.
inline const StringName SURVIVAL("survival");
// The quest log of the run.
inline const StringName QUEST_LOG("quest_log");

}  // namespace Groups
