#include "game/building/structure.h"

#include <algorithm>

#include <fmt/format.h>

#include "game/audio/sfx.h"
#include "game/fx/combat_fx.h"
#include "game/services/groups.h"
#include "game/ui/ui_style.h"

QCLASS_IMPL(Structure)

namespace {

// Where the mended amount floats up from, above the structure's foot point.
constexpr Vector2 REPAIR_TEXT_LIFT{0.0f, -28.0f};

}  // namespace

void Structure::_bind(ClassInfo& info) {
    info.property("ghost", &Structure::ghost);
    info.property("health", &Structure::health);
    info.property("max_health", &Structure::max_health);
}

Structure::Structure() {
    set_collision_layer(LAYER_STRUCTURES);
    set_collision_mask(0);
}

void Structure::_enter_tree() {
    // A preview follows the pointer through trees and fences; it must block nothing and be found by no
    // query.
    if (ghost) {
        set_collision_layer(0);
        return;
    }
    add_to_group(Groups::STRUCTURES);
}

void Structure::_exit_tree() {
    remove_from_group(Groups::STRUCTURES);
}

void Structure::_ready() {
    health = max_health;
    set_modulate(worn_tint());
}

Color Structure::worn_tint() const {
    const double share = max_health > 0 ? static_cast<double>(health) / static_cast<double>(max_health) : 0.0;
    const float wear = static_cast<float>(std::clamp(1.0 - share, 0.0, 1.0));
    return Color(1.0f, 1.0f, 1.0f).lerp(WORN, wear);
}

bool Structure::repair(int64_t amount) {
    if (ghost || health <= 0 || health >= max_health) return false;
    health = std::min(max_health, health + std::max<int64_t>(0, amount));
    set_modulate(worn_tint());
    // Gap: the health bar follows the new health here; the bar comes with the structures' own build.
    const Vector2 at = get_global_position();
    Sfx::play(StringName(REPAIR_CUE), this, at);
    CombatFx::float_text(get_parent(), get_position() + REPAIR_TEXT_LIFT, fmt::format("+{}", amount), UiStyle::GOOD);
    return true;
}
