// The player's side of interaction: which interactable its focus settles on, using it, and the hop.

#include <limits>

#include "engine/core/class_cast.h"
#include "engine/scene/node2d.h"
#include "engine/scene/scene_tree.h"
#include "game/actors/interactable.h"
#include "game/actors/player.h"
#include "game/actors/player_animation.h"
#include "game/actors/player_weapon.h"
#include "game/network/session.h"
#include "game/services/groups.h"
#include "game/services/services.h"

namespace {

const StringName JUMP_ACTION("jump");

Interactable* as_interactable(Node* node) {
    return dynamic_cast<Interactable*>(node);
}

}  // namespace

void Player::_update_focus() {
    Node* best = nullptr;
    double best_distance = INTERACT_RANGE;
    const Vector2 here = get_global_position();
    for (Node* node : get_tree()->get_nodes_in_group(Groups::INTERACTABLES)) {
        // The class tables answer without the cast through the props' several bases.
        const Node2D* placed = class_cast<Node2D>(node);
        if (!placed) continue;
        const double d = here.distance_to(placed->get_global_position());
        // Only a strictly nearer one replaces, so of two at one distance the earlier member stays. The
        // distance is asked first: most of the valley's props are far, and far ones need no more asking.
        if (!(d < best_distance)) continue;
        Interactable* target = as_interactable(node);
        if (!target || !target->can_interact()) continue;
        best = node;
        best_distance = d;
    }
    if (best == focus.get()) return;
    // The highlight shows what this peer's own player would use; other avatars' focus stays unseen.
    if (is_local()) {
        if (Interactable* old = as_interactable(focus.get())) old->set_focused(false);
        if (Interactable* now = as_interactable(best)) now->set_focused(true);
    }
    focus = best;
    focus_changed.emit(best);
}

void Player::interact_with_focus() {
    if (!Session::runs_rules(this)) {
        if (Session* session = Services::session(get_tree())) session->command("interact");
        return;
    }
    if (dead || _controls_locked || _busy) return;
    Interactable* target = as_interactable(focus.get());
    if (!target) return;
    target->interact(this);
    // What was used may be spent: the next one within reach takes the focus in the same tick.
    if (is_inside_tree()) _update_focus();
}

void Player::jump() {
    if (get_role() == Role::PREDICTED) {
        if (Session* session = Services::session(get_tree())) session->command("jump");
    }
    const bool rooted = _timed.web_remaining > 0.0;
    if (dead || _controls_locked || _busy || rooted || _timed.jump_remaining > 0.0) return;
    _timed.jump_remaining = JUMP_DURATION;
    // A swing keeps its own pose through the hop.
    if (weapon && weapon->is_swinging()) return;
    if (_view.animation && _view.animation->has_action(JUMP_ACTION))
        _view.animation->play_action(JUMP_ACTION, JUMP_DURATION);
}
