// Swing requests and aim assistance: when a swing begins, and where it goes.

#include <cmath>
#include <limits>

#include "engine/physics/physics_space2d.h"
#include "engine/scene/scene_tree.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/actors/player_animation.h"
#include "game/actors/player_weapon.h"
#include "game/actors/strike_target.h"
#include "game/network/session.h"
#include "game/services/groups.h"

namespace {

const StringName BOW("bow");
const StringName BOLD_ACTION("rising_sword_slash");
// Creatures are what a swing is mostly for: one wins over a prop at the same angle and distance.
constexpr double CREATURE_PREFERENCE = 0.4;
// Distance weighs against angle in the melee score by this many pixels per radian.
constexpr double DISTANCE_PER_RADIAN = 200.0;
// This handicap is added for a prop whose aim box misses the pointed spot, and it also prices each
// radian of error. A spot 30 pixels from the centre of its box scores 30, while a prop off the
// spot by 0.1 radians and 200 pixels away scores 1000 + 100 + 200 = 1300, so the pointed one wins.
constexpr double ARROW_OFF_BOX = 1000.0;

bool is_prop_target(const Node* node) {
    return node->is_class("ChoppableTree") || node->is_class("Boulder") || node->is_class("Barricade");
}

}  // namespace

// A buffered press is tried before the held button, and at most one swing starts per call. A
// buffered attempt that is refused falls through to the held button.
void Player::_request_swings(double delta) {
    const bool held = _swing_held();
    // Cleared ahead of the busy and locked checks, so letting go in the middle of another action
    // still counts as the release.
    if (!held) _swing_release_required = false;
    if (_busy || _controls_locked) return;
    if (_swing_release_required) {
        _buffered = false;
        return;
    }
    // The buffer's time runs only on ticks that get past the checks above, so a busy or locked
    // player does not use it up. The stored point is in world space; taking the current position
    // from it keeps the aim on that spot if the player has moved since.
    if (_buffered) {
        _buffer_remaining = _count_down(_buffer_remaining, delta);
        if (_buffer_remaining <= 0.0) {
            _buffered = false;
        } else if (weapon && weapon->can_swing() && begin_swing(_buffered_point - get_global_position())) {
            return;
        }
    }
    if (held && weapon && weapon->can_swing()) {
        const Vector2 point = get_role() == Role::REMOTE_CONTROLLED ? net_input.network_aim
                              : _aim_with_mouse                     ? _aim_point()
                                                                    : _stick_aim_point();
        begin_swing(point - get_global_position());
    }
}

// Every refusal returns before the bold flag, the serial or the buffer is touched, so a failed
// attempt costs nothing and can be made again.
bool Player::begin_swing(Vector2 offset) {
    if (dead || _busy || _controls_locked || _swing_release_required || _timed.whirl_remaining > 0.0)
        return false;
    if (!weapon || !weapon->can_swing()) return false;
    if (!weapon->swing(assisted_direction(offset))) return false;
    // One accepted swing uses up the bold state. Its action is played after weapon->swing, because
    // that call may itself start the tool's own action.
    if (_timed.bold_ready) {
        _timed.bold_ready = false;
        _bold_swing = true;
        if (_view.animation) _view.animation->play_action(BOLD_ACTION, weapon->get_timing().duration);
    }
    if (Session::runs_rules(this)) ++_net.network_swing_serial;
    _buffered = false;
    return true;
}

Vector2 Player::assisted_direction(Vector2 offset) {
    // A zero offset has no direction to normalize, so the swing goes where the player faces.
    const Vector2 direction = offset.is_zero_approx() ? _facing_direction() : offset.normalized();
    const StringName& held = weapon ? weapon->get_equipped() : Items::FISTS;
    if (Items::tool(held).style == BOW) return _bow_assist(direction, offset);
    return _melee_assist(direction);
}

// Returns the unit direction to the best target within reach, angle and clear sight, or the given
// direction unchanged when none qualifies.
Vector2 Player::_melee_assist(Vector2 direction) {
    const Vector2 here = get_global_position();
    const double look = reach() + ASSIST_REACH;
    Node2D* best = nullptr;
    double best_score = std::numeric_limits<double>::infinity();
    for (Node* member : get_tree()->get_nodes_in_group(Groups::MELEE_TARGETS)) {
        Node2D* target = _live_target(member);
        if (!target) continue;
        const Vector2 to = target->get_global_position() - here;
        const double d = to.length();
        // A target closer than a pixel gives no dependable direction, so it cannot steer the
        // swing.
        if (d < 1.0 || d > look) continue;
        const double angle = std::abs(direction.angle_to(to));
        // The angle is tested first, so the ray is cast only for targets that could still be
        // chosen.
        if (angle > ASSIST_ANGLE || !_line_clear(target)) continue;
        // The lowest score wins. A prop at 0.1 radians and 100 pixels scores 0.1 + 0.5 = 0.6; a
        // spider at 0.3 radians and 120 pixels scores 0.3 + 0.6 - 0.4 = 0.5 and is preferred, if
        // both are within the limits.
        double score = angle + d / DISTANCE_PER_RADIAN;
        if (target->is_class("NightmareSpider")) score -= CREATURE_PREFERENCE;
        // Strictly lower: on a tie the earlier member in group order keeps the aim.
        if (score < best_score) {
            best_score = score;
            best = target;
        }
    }
    return best ? (best->get_global_position() - here).normalized() : direction;
}

// Works in two passes: any living creature near the pointed spot or the line of fire leaves the
// aim exactly as given, and only then may a prop bend it.
Vector2 Player::_bow_assist(Vector2 direction, Vector2 offset) {
    const Vector2 here = get_global_position();
    const Vector2 pointed = here + offset;
    for (Node* member : get_tree()->get_nodes_in_group(Groups::NIGHTMARE_SPIDERS)) {
        auto* creature = dynamic_cast<NightmareSpider*>(_live_target(member));
        if (!creature || creature->dead) continue;
        const Vector2 at = creature->get_global_position();
        const Vector2 to = at - here;
        // The player is aiming at a creature already: a prop nearer the line must not steal the shot.
        if (at.distance_to(pointed) <= ARROW_CREATURE_CURSOR) return direction;
        if (to.length() <= ARROW_ASSIST_RANGE && std::abs(direction.angle_to(to)) <= ARROW_CREATURE_ANGLE)
            return direction;
    }
    Node2D* best = nullptr;
    double best_score = std::numeric_limits<double>::infinity();
    for (Node* member : get_tree()->get_nodes_in_group(Groups::MELEE_TARGETS)) {
        Node2D* target = _live_target(member);
        if (!target || !is_prop_target(target)) continue;
        const Vector2 to = target->get_global_position() - here;
        const double d = to.length();
        if (d < 1.0 || d > ARROW_ASSIST_RANGE) continue;
        const auto* side = dynamic_cast<const StrikeTarget*>(target);
        const Rect2 box = side ? side->aim_box() : Rect2();
        // The aim box is measured from the target's own position, so the pointed spot is brought
        // into that space before the test.
        const Vector2 local = pointed - target->get_global_position();
        const double angle = std::abs(direction.angle_to(to));
        double score;
        if (box.has_point(local))
            score = local.distance_to(box.get_center());
        else if (angle <= ARROW_ASSIST_ANGLE)
            score = ARROW_OFF_BOX + ARROW_OFF_BOX * angle + d;
        else
            continue;
        if (score < best_score) {
            best_score = score;
            best = target;
        }
    }
    return best ? (best->get_global_position() - here).normalized() : direction;
}

// A ray that meets nothing, or meets the target itself first, counts as clear, and so does having
// no physics space. The player is excluded because the ray starts inside its own position. The
// query object is a shared member, overwritten on each call.
bool Player::_line_clear(const Node2D* target) {
    PhysicsSpace2D* space = PhysicsSpace2D::of(this);
    if (!space) return true;
    _line.from = get_global_position();
    _line.to = target->get_global_position();
    _line.collision_mask = WORLD_LAYER;
    _line.exclude = {get_instance_id()};
    const auto hit = space->intersect_ray(_line);
    return !hit || hit->collider_id == target->get_instance_id();
}
