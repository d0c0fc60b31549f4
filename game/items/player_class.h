#pragma once

#include <array>
#include <optional>
#include <vector>

#include "engine/core/rect2.h"
#include "engine/core/string_name.h"
#include "engine/core/variant.h"
#include "engine/core/vector2.h"
#include "game/items/cost.h"
#include "game/items/id_table.h"

// The six callings a player can take: their ids and order, the legacy ids, the five skill slots and
// what opens them, each calling's skills, texts, portrait and starting kit, and the two calling rules
// that belong to the catalogue (the ranger's gathering and the engineer's building discount).
// Never instantiated; every lookup answers a default for an id it does not hold.
class PlayerClass {
public:
    PlayerClass() = delete;

    static inline const StringName RANGER{"ranger"};
    // The ranger's older name; the same calling.
    static inline const StringName WOODSMAN{"ranger"};
    static inline const StringName ENGINEER{"engineer"};
    static inline const StringName CLERIC{"cleric"};
    static inline const StringName BERSERKER{"berserker"};
    static inline const StringName WILD_KNIGHT{"wild_knight"};
    static inline const StringName SWORD_SLINGER{"sword_slinger"};
    // The wild knight's direwolf form: it names the wolf's frames and has no data, skills or weapons.
    static inline const StringName WILD_WOLF{"wild_knight_wolf"};
    static inline const StringName DARK_CLERIC{"dark_cleric"};

    // The order of the calling tabs, cards and lobby choices.
    static const std::array<StringName, 6> ORDER;

    // Skill slots: the numbers of the cooldown table and of a guest's cast command.
    static constexpr int Q = 0;
    static constexpr int E = 1;
    static constexpr int R = 2;
    static constexpr int T = 3;
    static constexpr int RIGHT_CLICK = 4;
    // The valid slots in the order they are listed and shown.
    static constexpr std::array<int, 5> SKILL_SLOTS = {Q, E, RIGHT_CLICK, R, T};
    // Key labels, indexed by slot number.
    static const std::array<String, 5> SLOT_KEYS;

    struct Unlock {
        int slot;
        int level;
    };
    // Slots that open later than level 1, in the order they open.
    static constexpr std::array<Unlock, 2> UNLOCKS = {{{R, 10}, {T, 15}}};

    // A calling's skill ids, indexed by slot number.
    using SkillRow = std::array<StringName, 5>;
    static const IdTable<SkillRow> SKILLS;

    // Where a skill's icon sits on its art sheet: a square of `side` pixels around `centre`.
    struct SkillIcon {
        String sheet;
        Vector2 centre;
        float side = 0.0f;
    };

    struct SkillInfo {
        String name;
        // Seconds; boons shorten it.
        double cooldown = 0.0;
        // Cast toward the aim point.
        bool aimed = false;
        String text;
        SkillIcon icon;
    };
    static const IdTable<SkillInfo> SKILL_INFO;

    // How the name plate crops a calling's standing picture into its square portrait.
    struct Portrait {
        // The square's side as a share of the smaller side of the picture's opaque area.
        float share;
        // How far below the top of the opaque area the square begins, as a share of its height.
        float drop;
    };

    struct Kit {
        StringName item;
        int count;
    };

    struct CallingRecord {
        String title;
        // The card's sentence (`short` itself is a keyword).
        String short_;
        String lore;
        String passive;
        String passive_text;
        // Shown after "Starts with: ".
        String loadout_text;
        String focus;
        // Logical path of a standing picture facing south-east.
        String icon;
        // Given after the calling's tier-1 weapon when the calling is taken, in this order.
        std::vector<Kit> loadout;
        // Only where the plate's own crop would not frame the face.
        std::optional<Portrait> portrait;
    };
    // Holding an id is the test of a valid calling throughout the game.
    static const IdTable<CallingRecord> DATA;

    // A skill icon as a cut-out of its sheet, drawn with its edges clipped to `region`.
    struct IconCut {
        String sheet;
        Rect2 region;
    };

    // `sword_slinger` for the legacy `orlisk`, `cleric` for `dark_cleric`, any other id unchanged.
    static StringName canonical(const StringName& id);
    // "Player" for an id without a calling.
    static String title(const StringName& calling);
    // The empty id when the calling or the slot has no skill.
    static StringName skill(const StringName& calling, int slot);
    static int unlock_level(int slot);
    // None for a skill without a record.
    static std::optional<IconCut> skill_icon(const StringName& skill);
    // What a gatherer of the calling receives for `amount` of the item.
    static int gathered(const StringName& calling, const StringName& item, int amount);
    // What a builder of the calling pays; always a new cost, the argument is left as it was.
    static Cost build_cost(const StringName& calling, const Cost& cost);
};
