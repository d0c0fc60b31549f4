/*
 * Puts a pack on the ground that one player can take for extra inventory slots. Setup builds the
 * sprites and joins the group of interactable things, and the frame callback twinkles the glint.
 * interact makes the change of state, and only where the session runs the rules: it asks the
 * taker's inventory first, then closes the pickup through _taken and lets it rise, fade and free
 * itself.
 */
#include "game/props/backpack_pickup.h"

#include <fmt/printf.h>

#include "engine/io/resource_loader.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "engine/scene/tween.h"
#include "game/actors/player.h"
#include "game/audio/sfx.h"
#include "game/building/inventory.h"
#include "game/fx/combat_fx.h"
#include "game/network/session.h"
#include "game/props/prop_art.h"
#include "game/services/groups.h"
#include "game/ui/ui_style.h"

QCLASS_IMPL(BackpackPickup)

namespace {

const StringName DENY_CUE("deny");
const StringName EQUIP_CUE("equip");
constexpr int LIGHT_MASK = 2;
constexpr Vector2 WORDS_ABOVE{0.0f, -40.0f};

}  // namespace

BackpackPickup::BackpackPickup() {
    set_name("BackpackPickup");
    // It has no physics step: while it stands idle replication samples it only in its turn.
    set_physics_process(false);
}

void BackpackPickup::_ready() {
    add_to_group(Groups::INTERACTABLES);
    Sprite2D* shadow = PropArt::shadow(WIDTH, 0.6f);
    shadow->set_name("Shadow");
    add_child(shadow);
    Sprite2D* art = PropArt::sprite(ResourceLoader::load<Texture2D>(ART), WIDTH, ART_SPAN, ART_FOOT);
    art->set_name("Art");
    art->set_light_mask(LIGHT_MASK);
    add_child(art);
    _glint = PropArt::glint(GLINT_TINT);
    add_child(_glint);
}

void BackpackPickup::_process(double delta) {
    if (_glint && PropArt::glint_due(_glint_wait, delta, 2.0, 4.0)) _sparkle();
}

void BackpackPickup::_sparkle() {
    PropArt::sparkle(_glint, Rect2(-8.0f, -26.0f, 16.0f, 18.0f), 0.1f, 0.3f);
}

// The list is empty until _ready has made the glint, so it never holds a null node.
std::vector<Node*> BackpackPickup::net_local_visuals() const {
    if (!_glint) return {};
    return {_glint};
}

// _taken closes the pickup while it is still visible in its lift.
bool BackpackPickup::can_interact() const {
    return !_taken && is_visible_in_tree() && !is_queued_for_deletion();
}

void BackpackPickup::set_focused(bool focused) {
    set_modulate(focused ? FOCUS_TINT : Color(1, 1, 1, 1));
}

String BackpackPickup::interact_text() const {
    return fmt::sprintf("Take the backpack   +%d slots", Inventory::BACKPACK_SLOTS);
}

void BackpackPickup::interact(Player* taker) {
    // can_interact is asked again here, since the pickup may have been hidden or queued for
    // deletion after the prompt was shown.
    if (!taker || _taken || !Session::runs_rules(this) || !can_interact()) return;
    Node* world = get_parent();
    const Vector2 here = get_global_position();
    // A refusal returns before _taken is set, so the pickup stays in its group and open to another
    // player.
    if (!taker->inventory->add_backpack()) {
        // The acting guest hears the refusal, not the host.
        Sfx::play_ui(DENY_CUE, this, -6.0);
        CombatFx::float_text(world, here + WORDS_ABOVE, "You can't carry another pack", UiStyle::DANGER, 13,
                             20.0);
        return;
    }
    _taken = true;
    remove_from_group(Groups::INTERACTABLES);
    // Sound and text get the parent, because this node is freed 0.3 seconds later.
    Sfx::play(EQUIP_CUE, world, here, -2.0, 0.8);
    CombatFx::float_text(world, here + WORDS_ABOVE,
                         fmt::sprintf("Backpack!  +%d slots", Inventory::BACKPACK_SLOTS),
                         CombatFx::EXPERIENCE, 15, 30.0);
    auto lift = create_tween();
    // Rise and fade run side by side; chain() holds queue_free back until both have ended.
    lift->set_parallel(true);
    lift->tween_property(this, "position", Variant(get_position() - Vector2(0.0f, LIFT)), LIFT_SECONDS)
        ->set_trans(Tween::TRANS_QUAD)
        ->set_ease(Tween::EASE_OUT);
    lift->tween_property(this, "modulate", Variant(Color(1, 1, 1, 0)), LIFT_SECONDS);
    lift->chain()->tween_callback([this] { queue_free(); });
}
