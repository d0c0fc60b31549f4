// The recipe loop after the station: she asks for one recipe at a time, its page waits at a guarded far
// site, and once it is brought to her the potion is brewed into the woods, three at once and then one
// more on every sixth struck hour while fewer than four of it lie about.

#include <algorithm>
#include <vector>

#include "engine/core/random.h"
#include "engine/scene/scene_tree.h"
#include "game/actors/player.h"
#include "game/audio/sfx.h"
#include "game/network/session.h"
#include "game/props/resource_pile.h"
#include "game/quests/quest_log.h"
#include "game/quests/quest_pickup.h"
#include "game/services/groups.h"

namespace {

const StringName PAGE_CUE("page");
constexpr double PAGE_DB = -2.0;
constexpr double PAGE_PITCH = 0.8;

}  // namespace

// recipes_learned is both the count of finished recipes and the index of the next one, so once it
// reaches the table's size there is nothing left to ask for and the call does nothing. The flag is
// set before the sync, and changed goes out last, so listeners read the new state.
void QuestLog::reveal_recipe() {
    if (recipes_learned >= static_cast<int64_t>(RECIPES.size())) return;
    recipe_known = true;
    sync_progression();
    _say(RECIPES[static_cast<size_t>(recipes_learned)].ask);
    changed.emit();
}

// Repeated calls do no harm: the site is built only while _recipe_site is empty, and the page is
// added only while it has no parent. A page being carried is not put out again.
void QuestLog::_place_recipe_page() {
    if (!recipe_known || carrying_recipe || recipes_learned < 0 ||
        recipes_learned >= static_cast<int64_t>(RECIPES.size()))
        return;
    const auto current = static_cast<size_t>(recipes_learned);
    const Recipe& recipe = RECIPES[current];
    // learn_recipe empties this, so the next recipe gets a site with its own centre and guards.
    // Rebuilding it earlier would discard the state of the current one.
    if (!_recipe_site) {
        Site site;
        site.centre = recipe.site;
        site.weavers = recipe.weavers;
        site.packs = recipe.packs;
        site.variant = recipe.variant;
        _recipe_site = site;
    }
    QuestPickup* page = recipe_pages[current].get();
    Node* entities = _entities.get();
    if (!page || page->get_parent() || !entities) return;
    // The ground is cleared before the page is added, so the clearing cannot catch the page
    // itself.
    _clear_props_near(recipe.site, RECIPE_CLEARING);
    entities->add_child(page);
}

void QuestLog::take_recipe(int64_t index, Player* by) {
    if (index < 0 || index >= static_cast<int64_t>(RECIPES.size())) return;
    const Recipe& recipe = RECIPES[static_cast<size_t>(index)];
    carrying_recipe = true;
    const Player* carrier = by ? by : _player.get();
    if (Node* entities = _entities.get(); entities && carrier)
        Sfx::play(PAGE_CUE, entities, carrier->get_global_position(), PAGE_DB, PAGE_PITCH);
    _show_letter(by, Letter{recipe.title, recipe.body + "\n\n" + BRING_RECIPE, recipe.signature});
    changed.emit();
}

void QuestLog::learn_recipe() {
    if (recipes_learned < 0 || recipes_learned >= static_cast<int64_t>(RECIPES.size())) return;
    // Bound before the counter moves on, since the same lookup afterwards would give the next
    // recipe, or run past the table after the last one.
    const Recipe& recipe = RECIPES[static_cast<size_t>(recipes_learned)];
    recipes_learned += 1;
    carrying_recipe = false;
    recipe_known = false;
    // Guards still about stay in the woods, no longer anyone's.
    _recipe_site.reset();
    _say(recipe.learned);
    // _set_out returns null when no site is free, so the first batch can come out smaller.
    for (int i = 0; i < FIRST_BATCH; ++i) _set_out(recipe.item);
    changed.emit();
}

void QuestLog::_on_hour_struck(int64_t hour) {
    if (hour % BREW_HOURS == 0) brew();
}

void QuestLog::brew() {
    if (!Session::runs_rules(this)) return;
    // The clamp keeps a negative count from turning into a huge size_t and a large one from
    // reading past RECIPES.
    const auto learned = static_cast<size_t>(std::clamp<int64_t>(recipes_learned, 0, static_cast<int64_t>(RECIPES.size())));
    for (size_t i = 0; i < learned; ++i)
        if (loose_potions(RECIPES[i].item) < MOST_LOOSE) _set_out(RECIPES[i].item);
}

// Counts piles, not the amount in them; _set_out puts one potion in each.
int64_t QuestLog::loose_potions(const StringName& item) const {
    const SceneTree* tree = get_tree();
    if (!tree) return 0;
    int64_t count = 0;
    for (Node* member : tree->get_nodes_in_group(Groups::LOOSE_POTIONS))
        if (const auto* pile = object_cast<ResourcePile>(member); pile && pile->resource == item) ++count;
    return count;
}

ResourcePile* QuestLog::_set_out(const StringName& item) {
    SceneTree* tree = get_tree();
    Node* entities = _entities.get();
    if (!tree || !entities) return nullptr;
    // Potions of every kind are gathered, not just `item`, because any of them makes its site
    // taken.
    std::vector<Vector2> taken;
    for (Node* member : tree->get_nodes_in_group(Groups::LOOSE_POTIONS))
        if (const auto* pile = object_cast<ResourcePile>(member)) taken.push_back(pile->get_global_position());
    std::vector<Vector2> players;
    for (Node* member : tree->get_nodes_in_group(Groups::PLAYER))
        if (const auto* body = object_cast<Node2D>(member)) players.push_back(body->get_global_position());

    Array sites = potion_sites;
    Random::shared().shuffle(sites);
    for (const Variant& entry : sites) {
        const Vector2* site = entry.get_if<Vector2>();
        if (!site) continue;
        bool free = true;
        // The exact comparison relies on a potion's global position being the very site it was
        // given, so the entities node has to stay unmoved and unscaled.
        for (const Vector2& at : taken) free = free && at != *site;
        for (const Vector2& at : players) free = free && at.distance_to(*site) > BREW_CLEARANCE;
        if (!free) continue;
        ResourcePile* potion = ResourcePile::of(item, 1);
        // Set before add_child, so the pile enters the tree already in its place.
        potion->set_position(*site);
        potion->glints = true;
        entities->add_child(potion);
        return potion;
    }
    return nullptr;
}
