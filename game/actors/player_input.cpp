// How the player turns input into wishes. The movement vector is all the tick reads of it so far.
// Gap: the order of one input event, aiming by mouse, stick and touch, the hotbar, consumables and
// potions, the interaction focus and the hop belong here; not built yet.

#include "engine/input/input.h"
#include "game/actors/player.h"
#include "game/actors/player_animation.h"
#include "game/items/player_class.h"

namespace {

const StringName MOVE_LEFT("move_left");
const StringName MOVE_RIGHT("move_right");
const StringName MOVE_UP("move_up");
const StringName MOVE_DOWN("move_down");

}  // namespace

Vector2 Player::_movement_input() const {
    // The host drives a guest's avatar by what that guest last sent.
    if (get_role() == Role::REMOTE_CONTROLLED) return network_move.limit_length(1.0f);
    Input* input = Input::get_singleton();
    if (!input) return Vector2();
    return input->get_vector(MOVE_LEFT, MOVE_RIGHT, MOVE_UP, MOVE_DOWN);
}

void Player::take_role(const StringName& calling) {
    role = PlayerClass::canonical(calling);
    set_wolf_form(false);
    if (animation) animation->set_calling(role);
    // Gap: one of the calling's first weapon (`class_weapon` of Items) and its loadout go into the pack,
    // and the first hotbar slot holding equipment is selected afresh; the held tool and the hotbar belong
    // to the player's items, not built yet.
}
