// The co-op prediction: a guest moves its own avatar at once and tells the host where it stands every
// second tick; the host's copy follows those reports a few ticks behind within a speed budget; the guest
// eases away whatever the host saw differently; other players' avatars on a guest only present what
// replication brings.
#include <algorithm>
#include <cmath>

#include "engine/core/math_funcs.h"
#include "engine/input/input.h"
#include "game/actors/lantern.h"
#include "game/actors/player.h"
#include "game/actors/player_animation.h"
#include "game/actors/player_weapon.h"
#include "game/network/session.h"
#include "game/services/services.h"
#include "game/ui/game_menu.h"

namespace {

const StringName SPRINT("sprint");

// The game menu of the world the player stands in: the child "GameMenu" of the world root above it.
const GameMenu* world_menu(const Node* player) {
    for (const Node* n = player->get_parent(); n; n = n->get_parent())
        if (const auto* menu = n->get_node_as<GameMenu>("GameMenu")) return menu;
    return nullptr;
}

}  // namespace

void Player::receive_report(int64_t sequence, Vector2 position, int64_t teleport_counter) {
    // A report from before the guest applied the host's last teleport speaks of a place left behind, and an
    // older or repeated one came late.
    if (teleport_counter != _net.net_teleport_counter) return;
    if (!_reports.empty() && sequence <= _reports.back().sequence) return;
    _reports.push_back({sequence, position});
    while (_reports.size() > MAX_REPORTS) _reports.pop_front();
}

std::vector<std::pair<int64_t, Vector2>> Player::kept_reports() const {
    std::vector<std::pair<int64_t, Vector2>> out;
    for (const Report& r : _reports) out.emplace_back(r.sequence, r.position);
    return out;
}

void Player::_follow_reports(const MoveState& state, double delta) {
    velocity = Vector2();
    if (_reports.empty()) return;
    const double newest = static_cast<double>(_reports.back().sequence);
    double& ack = _net.network_ack;
    if (ack < 0.0 || newest - ack > static_cast<double>(REANCHOR)) {
        // After a hitch the copy picks up near the newest report instead of fast-forwarding through the past.
        ack = std::max(static_cast<double>(_reports.front().sequence), newest - REPORT_CUSHION);
    } else {
        const double lag = newest - ack;
        const double pace = std::clamp(1.0 + (lag - REPORT_CUSHION) * PACE_SLOPE, PACE_LEAST, PACE_MOST);
        ack += delta * SceneTree::PHYSICS_TICKS_PER_SECOND * pace;
    }
    ack = std::min(ack, newest);
    while (_reports.size() > 2 && static_cast<double>(_reports[1].sequence) <= ack) _reports.pop_front();

    const Report& first = _reports.front();
    Vector2 target = first.position;
    if (_reports.size() >= 2 && ack > static_cast<double>(first.sequence)) {
        const Report& second = _reports[1];
        const double share = (ack - static_cast<double>(first.sequence)) /
                             static_cast<double>(second.sequence - first.sequence);
        target = first.position.lerp(second.position, static_cast<float>(std::clamp(share, 0.0, 1.0)));
    }

    // A guest may claim any place; the copy goes there no faster than the avatar itself could run.
    double allowance = _tuning.max_speed * REPORT_ALLOWANCE * SPRINT_MULTIPLIER;
    if (state.wolf) allowance *= WOLF_SPEED;
    if (state.haste) allowance *= SPEED_POTION_MULTIPLIER;
    if (state.overdrive) allowance *= OVERDRIVE_MULTIPLIER;
    if (state.bold) allowance *= BOLD_SPEED;
    _report_budget = std::min(REPORT_RESERVE, _report_budget + allowance * delta);
    const Vector2 from = get_global_position();
    const Vector2 motion = (target - from).limit_length(static_cast<float>(std::max(_report_budget, 0.0)));
    _report_budget -= motion.length();
    if (motion.is_zero_approx() || delta <= 0.0) return;
    velocity = motion / static_cast<float>(delta);
    // A claim behind a wall never takes the copy through it: what meets a contact slides along it.
    if (test_move(get_global_transform(), motion, &_probe, safe_margin))
        _move_gliding();
    else
        set_global_position(from + motion);
}

void Player::reconcile(Vector2 host_position, double playback) {
    // A playback position beyond the last tick names nothing remembered (and would not fit a number).
    if (!(playback >= 0.0) || playback >= static_cast<double>(_seq + 1) || dead) return;
    const double whole = std::floor(playback);
    const auto k = static_cast<int64_t>(whole);
    auto entry = _history.find(k);
    if (entry == _history.end()) return;
    Vector2 then = entry->second;
    auto next = _history.find(k + 1);
    if (next != _history.end()) then = then.lerp(next->second, static_cast<float>(playback - whole));
    const Vector2 error = host_position - then;
    _correction = error.length() > CORRECTION_TOLERANCE ? error : Vector2();
}

void Player::_apply_correction() {
    if (_correction == Vector2()) return;
    const double length = _correction.length();
    const bool jump = length > CORRECTION_SNAP;
    const Vector2 step =
        jump || length < CORRECTION_SETTLE ? _correction : _correction * static_cast<float>(CORRECTION_EASE);
    set_global_position(get_global_position() + step);
    _correction = step == _correction ? Vector2() : _correction - step;
    // The past moves with the present, or the next comparison would find the same error again.
    for (auto& [sequence, position] : _history) position += step;
    if (jump) {
        reset_physics_interpolation();
        if (_view.lantern) _view.lantern->snap();
    }
}

void Player::apply_teleport() {
    // A resent state carries the counter again: only one not yet applied is a jump.
    if (_net.net_teleport_counter == 0 || _net.net_teleport_counter == _teleport_applied) return;
    _teleport_applied = _net.net_teleport_counter;
    set_global_position(_net.net_teleport_position);
    velocity = Vector2();
    _motion.travel_velocity = Vector2();
    _history.clear();
    _correction = Vector2();
    reset_physics_interpolation();
    if (_view.lantern) _view.lantern->snap();
}

bool Player::_frame_locked() const {
    if (_controls_locked || dead) return true;
    const GameMenu* menu = world_menu(this);
    return menu && menu->showing;
}

Array Player::_input_frame() const {
    const bool locked = _frame_locked();
    const Input* input = Input::get_singleton();
    int64_t flags = 0;
    if (!locked && !_busy && _swing_held()) flags |= Session::FRAME_SWING;
    if (locked) flags |= Session::FRAME_LOCKED;
    if (_busy) flags |= Session::FRAME_BUSY;
    if (!locked && input && input->is_action_pressed(SPRINT)) flags |= Session::FRAME_SPRINT;
    const Vector2 aim = _aim_with_mouse ? _aim_point() : _stick_aim_point();
    return Array{Variant(_seq),  Variant(get_global_position()), Variant(locked ? Vector2() : _motion.move_input),
                 Variant(aim),   Variant(flags),                 Variant(_net.net_teleport_counter)};
}

void Player::_report() {
    ++_seq;
    _history[_seq] = get_global_position();
    _history.erase(_history.begin(), _history.lower_bound(_seq - static_cast<int64_t>(HISTORY) + 1));
    // Frames go out every second tick: half the traffic, and the host interpolates between them.
    if (_seq % 2 != 0) return;
    if (Session* session = Services::session(get_tree())) session->send_input_frame(_input_frame());
}

void Player::_present_replica(double delta) {
    _roll_time = _count_down(_roll_time, delta);
    if (dead) return;
    _timed.jump_remaining = _count_down(_timed.jump_remaining, delta);
    const bool attacking = weapon && weapon->is_swinging();
    const Vector2 intent = attacking ? weapon->get_direction() : _motion.move_input;
    if (_view.animation) {
        _view.animation->set_combat_pose(attacking);
        if (attacking) _view.animation->face(intent);
        _view.animation->set_airborne(_timed.jump_remaining > 0.0);
        _view.animation->advance(_motion.travel_velocity, intent, delta);
    }
    if (weapon) {
        const int octant = _view.animation ? _view.animation->get_octant() : 0;
        weapon->advance(delta, Vector2::from_angle(octant * Math::PI / 4.0), false);
    }
    _body_pose(weapon && weapon->is_swinging());
    _sync_presentation();
}
