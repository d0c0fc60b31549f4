// Forging the next weapon of the calling's line from the pack.

#include <algorithm>

#include <fmt/format.h>

#include "game/actors/player.h"

String Player::upgrade_weapon(const Items::Recipe& recipe) {
    // Compared whole: a recipe that names a weapon of this calling at another price is not this calling's.
    const std::vector<Items::Recipe> own = Items::upgrades_for(role);
    if (std::find(own.begin(), own.end(), recipe) == own.end()) return "Not your calling's weapon";
    if (inventory->count(recipe.item) > 0) return "Already yours";
    if (inventory->count(recipe.replaces) <= 0)
        return fmt::format("Needs your {}", Items::display_name(recipe.replaces));
    if (level < recipe.level) return fmt::format("Reach level {} first", recipe.level);
    if (!inventory->can_afford(recipe.cost)) return "Needs " + Items::describe(inventory->shortfall(recipe.cost));
    inventory->spend(recipe.cost);
    // The pack's slot change re-equips the held tool, so the new weapon is in hand at once when the old
    // one was.
    inventory->replace(recipe.replaces, recipe.item);
    return String();
}

std::optional<Items::Recipe> Player::upgrade_recipe(const StringName& item) const {
    for (const Items::Recipe& recipe : Items::upgrades_for(role))
        if (recipe.item == item) return recipe;
    return std::nullopt;
}
