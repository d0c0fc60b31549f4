// What the chain shows of itself: the objective lines of the quest panel, the markers of the atlas and
// the minimap, and the words that name a direction. They read the flags and the peer's own atlas, so
// every peer answers for itself.

#include <fmt/format.h>

#include <array>
#include <cmath>

#include "game/props/campfire.h"
#include "game/quests/alchemist.h"
#include "game/quests/quest_log.h"
#include "game/quests/stray_dog.h"
#include "game/ui/ui_style.h"
#include "game/world/world_map.h"

namespace {

const Color CAMP_COLOR(1.0f, 0.6f, 0.25f);
const Color DOG_COLOR(0.9f, 0.9f, 0.95f);
const Color ALCHEMIST_COLOR(0.95f, 0.5f, 0.6f);
const Color RUINS_COLOR(0.7f, 0.6f, 1.0f);
const Color PAGE_COLOR(0.9f, 0.85f, 0.6f);
const Color RECIPE_COLOR(0.75f, 0.55f, 1.0f);
constexpr double PI = 3.14159265358979323846;
// Clockwise on the screen from east in steps of 45 degrees, because y grows downward. compass()
// uses the step as the index, so the order must not change.
const std::array<const char*, 8> WORDS{"east",       "south-east", "south",      "south-west",
                                       "west",       "north-west", "north",      "north-east"};

Dictionary marker(Vector2 position, Color color, const String& label, const char* kind) {
    return Dictionary{{"position", position}, {"color", color}, {"label", label}, {"kind", kind}};
}

}  // namespace

// The curse comes first, then the dog, then at most one line for the main story. Without a map the
// totem is not offered, but an active curse is still shown.
std::vector<String> QuestLog::objectives() const {
    std::vector<String> lines;
    const WorldMap* map = _map.get();
    if (cursed)
        lines.emplace_back("Totem curse: nights +25% speed; monsters +30% health, +25% damage");
    else if (map && map->is_explored(TOTEM_SITE))
        lines.emplace_back("Optional: claim the cursed totem in the north-west woods");

    // A waiting dog gets no line until it has been found, so the panel does not give it away. Once
    // its guards are done, the line switches from fighting to the cost of patching it up, written
    // out by hand here and to be kept equal to StrayDog::PATCH_COST.
    if (const StrayDog* stray = dog.get()) {
        if (stray->get_state() == StrayDog::WAITING && dog_found)
            lines.emplace_back(_sites[DOG_GUARDS].done ? "Patch up the dog (1 mushroom, 2 bone)"
                                                       : "Kill the creatures around the trapped dog");
        else if (stray->get_state() == StrayDog::FOLLOWING)
            lines.emplace_back("Lead the dog back to the fire");
    }

    const Alchemist* her = alchemist.get();
    // The order of the tests decides which line wins. While she is WAITING the research lines stay
    // hidden, and carrying the research is tested before knowing of the ruins, because both can be
    // true at once.
    if (!station_built) {
        if (her && her->get_state() == Alchemist::WAITING) {
            if (cabin_known)
                lines.emplace_back("Break the webs around the Alchemist at the logging station (east ridge)");
            else if (notes_open())
                lines.emplace_back(fmt::format("Find the Alchemist's journals: {} / 3", notes_found()));
        } else if (carrying_research) {
            lines.emplace_back("Bring the research to the Alchemist at the fire");
        } else if (laboratory_known) {
            lines.emplace_back("Recover her research from the apothecary ruins (south-west)");
        } else if (her && her->get_state() == Alchemist::HOME) {
            lines.emplace_back("Talk to the Alchemist at the fire");
        }
    } else if (recipes_learned >= 0 && recipes_learned < static_cast<int64_t>(RECIPES.size())) {
        const Recipe& recipe = RECIPES[static_cast<size_t>(recipes_learned)];
        // take_recipe leaves recipe_known set until learn_recipe clears it, so carrying has to be
        // tested first; otherwise the panel would keep sending players to a site whose page is
        // already taken.
        if (carrying_recipe)
            lines.push_back(fmt::format("Bring the {} recipe to the Alchemist at the fire", recipe.name));
        else if (recipe_known)
            lines.push_back(fmt::format("Find the {} recipe in {}", recipe.name, recipe.where));
        else
            lines.emplace_back("Ask the Alchemist about her recipes");
    }
    return lines;
}

// Each entry is a dictionary with position, color, label and kind; the camp adds a ring with its
// ward radius while the fire burns.
Array QuestLog::markers() const {
    Array out;
    const WorldMap* map = _map.get();
    if (const Campfire* fire = _fire.get()) {
        Dictionary camp = marker(fire->get_global_position(), CAMP_COLOR, "Camp", "camp");
        // A dead fire keeps nothing out, so the camp shows no ward.
        if (!fire->out) camp.set("ring", fire->ward_radius());
        out.push_back(camp);
    }
    if (const StrayDog* stray = dog.get(); stray && dog_found && stray->get_state() == StrayDog::WAITING)
        out.push_back(marker(DOG_SITE, DOG_COLOR, "A trapped dog", "quest"));
    const Alchemist* her = alchemist.get();
    if (cabin_known && her && her->get_state() == Alchemist::WAITING)
        out.push_back(marker(CABIN_SITE, ALCHEMIST_COLOR, "The Alchemist", "quest"));
    if (laboratory_known && !carrying_research && !station_built)
        out.push_back(marker(LABORATORY_SITE, RUINS_COLOR, "Apothecary ruins", "quest"));
    if (notes_open()) {
        // Read pages are skipped before this flag is touched, so it falls at the first unread one.
        // With page 0 read and pages 1 and 2 unread, page 1 is marked in any case and page 2 only
        // if its ground is explored.
        bool first = true;
        for (size_t i = 0; i < NOTE_SITES.size(); ++i) {
            if (notes_read[i]) continue;
            // The next page to find is always marked; the others once someone has seen their ground.
            if (first || (map && map->is_explored(NOTE_SITES[i])))
                out.push_back(marker(NOTE_SITES[i], PAGE_COLOR, "Alchemist's page", "note"));
            first = false;
        }
    }
    if (!cursed && map && map->is_explored(TOTEM_SITE))
        out.push_back(marker(TOTEM_SITE, UiStyle::DANGER, "Cursed totem", "quest"));
    // The marker goes when the page is picked up. The range check guards the lookup below, since
    // recipes_learned equals the table's size after the last recipe.
    if (recipe_known && !carrying_recipe && recipes_learned >= 0 &&
        recipes_learned < static_cast<int64_t>(RECIPES.size())) {
        const Recipe& recipe = RECIPES[static_cast<size_t>(recipes_learned)];
        out.push_back(marker(recipe.site, RECIPE_COLOR, fmt::format("The {} recipe", recipe.name), "quest"));
    }
    return out;
}

// Rounds the angle from east to the nearest eighth of a turn. For (0, -1) the angle is -PI/2, the
// step -2 and the index 6, which is "north". A zero vector has angle 0 and reads as "east".
String QuestLog::compass(Vector2 direction) {
    const double angle = std::atan2(static_cast<double>(direction.y), static_cast<double>(direction.x));
    // std::lround takes halves away from zero.
    const int64_t step = std::lround(angle / (PI / 4.0));
    // The step runs from -4 to 4 and % keeps the sign in C++, so 8 is added before the second
    // reduction. Both -4 and 4 end at 4, "west".
    const int64_t index = ((step % 8) + 8) % 8;
    return WORDS[static_cast<size_t>(index)];
}
