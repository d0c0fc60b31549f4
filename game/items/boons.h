#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/string_name.h"
#include "engine/core/variant.h"
#include "game/items/cost.h"
#include "game/items/id_table.h"

// The generator `roll` draws from: a real in [0, 1) and then an unsigned 32-bit whole number. The
// seeded PCG32 generator answers both; the profile hands a new clock-seeded one, tests a fixed seed.
template <class G>
concept BoonGenerator = requires(G& g) {
    { g.randf() } -> std::convertible_to<double>;
    { g.randi() } -> std::convertible_to<uint32_t>;
};

// The rewards that outlast a run: every boon with its rarity, price, texts, icon, calling and effects,
// and the rules that sum a loadout's effects, clean a declared loadout and roll a survival-pass offer.
// Never instantiated; every lookup answers a default for an id it does not hold.
class Boons {
public:
    Boons() = delete;

    enum Rarity : int { COMMON = 0, UNCOMMON = 1, RARE = 2, VERY_RARE = 3 };

    static const std::array<String, 4> RARITY_NAMES;
    static const std::array<Color, 4> RARITY_COLORS;
    // Survival points.
    static constexpr std::array<int, 4> RARITY_COSTS = {1, 2, 3, 4};
    // The base weights of the roll, before the pass leans toward rarer boons.
    static constexpr std::array<double, 4> RARITY_WEIGHTS = {46.0, 32.0, 16.0, 6.0};

    // The most boons one expedition can bring.
    static constexpr int LOADOUT = 3;
    // Where bare icon file names are looked up.
    static inline const String ICONS{"assets/items/legacy/"};
    // The icon of an id outside the catalogue or of a boon whose picture is missing.
    static inline const String FALLBACK_ICON{"assets/items/legacy/item_0681.png"};
    // Skills never recover more than this much faster, however many boons shorten them.
    static constexpr double COOLDOWN_CAP = 0.6;

    static inline const String OFFERING{"offering"};
    static inline const String PERK{"perk"};

    // The nine numbers a boon can change for the whole run.
    struct Stats {
        int health = 0;
        int damage = 0;
        // Added to every gathering of wood or bone that yields anything.
        int gather = 0;
        // Added to the health a direwolf bite mends.
        int bite_heal = 0;
        // Damage dealt is multiplied by 1 + might.
        double might = 0.0;
        double speed = 0.0;
        double experience = 0.0;
        // Skill cooldowns are multiplied by 1 - cooldown.
        double cooldown = 0.0;
        double regen = 0.0;
        bool operator==(const Stats& o) const = default;
    };

    struct BoonRecord {
        String title{};
        // `OFFERING` or `PERK`.
        String kind{};
        Rarity rarity = COMMON;
        // A full logical path, or a bare file name inside `ICONS`.
        String icon{};
        String text{};
        // The calling whose pages alone offer the boon; empty for a boon offered to every calling.
        StringName calling{};
        // Added to the pack when the run starts.
        Cost items{};
        Stats stats{};
        // The calling's weapon starts one tier higher.
        bool temper = false;
        // The camp's night watch stands when the expedition begins.
        bool watch = false;
        // Every shapeshift grants a speed potion's haste with no health lost.
        bool shift_haste = false;
    };
    // In the catalogue's fixed order, which is the order the roll lists its candidates in.
    static const IdTable<BoonRecord> DATA;

    // True only for text, of either form, that names a boon.
    static bool exists(const Variant& id);
    // "Unknown" for an id outside the catalogue.
    static String title(const StringName& id);
    // Logical path of the boon's picture; `FALLBACK_ICON` for an id outside the catalogue.
    static String icon(const StringName& id);
    // `COMMON` for an id outside the catalogue.
    static Rarity rarity(const StringName& id);
    // Survival points; 1 for an id outside the catalogue.
    static int cost(const StringName& id);
    static Color color(const StringName& id);
    // "Very rare perk": the rarity's name and the kind; empty for an id outside the catalogue.
    static String kind_text(const StringName& id);

    // The list ops skip ids outside the catalogue and count a boon listed twice twice.
    // The summed stats, the cooldown share capped at `COOLDOWN_CAP`; nothing else is capped.
    static Stats stats(const std::vector<StringName>& ids);
    // The summed starting items, in the order they first appear.
    static Cost items(const std::vector<StringName>& ids);
    static int tempers(const std::vector<StringName>& ids);
    static bool shift_haste(const std::vector<StringName>& ids);
    static bool raises_watch(const std::vector<StringName>& ids);

    // A declared loadout made safe: the first `LOADOUT` entries of a list that are boon ids, interned,
    // duplicates kept; empty for anything but a list.
    static std::vector<StringName> sanitized(const Variant& value);

    // One boon for a page of the survival pass, `depth` pages into the calling's pass; an empty calling
    // is offered only the boons that belong to no calling. Consumes exactly two draws: a real, then a
    // whole number.
    template <BoonGenerator G>
    static StringName roll(G& generator, int64_t depth, const StringName& calling = StringName()) {
        // Sequenced here: the order of a call's arguments is not.
        double real = generator.randf();
        uint32_t whole = generator.randi();
        return pick(real, whole, depth, calling);
    }

    // The weights of the four rarities at a depth of the pass; they always add up to 100.
    static std::array<double, 4> weights(int64_t depth);
    // What `roll` answers for its two draws: `real` in [0, 1] chooses the rarity, `whole` the candidate.
    static StringName pick(double real, uint32_t whole, int64_t depth, const StringName& calling);
};
