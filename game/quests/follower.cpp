/*
 * Moves a character that waits, then trails a leader, then settles beside the fire. Each physics
 * tick on the side that runs the rules picks a goal and a distance to keep from the current state,
 * accelerates or brakes toward it, and passes the resulting motion to the animated figure. Coming
 * near the fire while following switches the state to HOME and emits arrived_home. Leader and fire
 * are set from outside and may be missing.
 */
#include "game/quests/follower.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/animated_sprite2d.h"
#include "engine/scene/sprite2d.h"
#include "engine/scene/sprite_frames.h"
#include "game/actors/player.h"
#include "game/actors/player_animation.h"
#include "game/network/session.h"
#include "game/props/prop_art.h"
#include "game/services/groups.h"

QCLASS_IMPL(Follower)

namespace {

constexpr double STRIDE = 81.0;

bool in_co_op(const Node* node) {
    Session* session = Session::of(node->get_tree());
    return session && session->playing;
}

// A leader that is not a player never counts as fallen, and neither does null, so callers test for
// null themselves.
bool fallen(Node2D* who) {
    auto* player = dynamic_cast<Player*>(who);
    return player && player->dead;
}

}  // namespace

void Follower::_bind(ClassInfo& info) {
    info.property("state", &Follower::get_state_number, &Follower::set_state_number);
}

Follower::Follower() {
    set_name("Follower");
}

void Follower::set_state_number(int64_t state) {
    // An out-of-range number leaves the current state as it was; 3, for example, is ignored.
    if (state < WAITING || state > HOME) return;
    _state = static_cast<State>(state);
}

void Follower::follow(Node2D* who) {
    // Home is final: nothing sends a follower away from the camp again.
    if (_state == HOME) return;
    leader = who;
    _state = FOLLOWING;
}

void Follower::_enter_tree() {
    add_to_group(Groups::INTERACTABLES);
    add_to_group(Groups::REVEAL_BEHIND_PROPS);
}

void Follower::dress_animated(std::shared_ptr<SpriteFrames> frames, double height) {
    Sprite2D* shadow = PropArt::shadow(30.0f, 0.6f);
    shadow->set_name("Shadow");
    add_child(shadow);
    auto* figure_node = new PlayerAnimation();
    figure_node->set_name("Visual");
    figure_node->set_carries_lantern(false);
    figure_node->set_artwork_height(height);
    figure_node->set_stride_distance(STRIDE);
    auto* transition = new Sprite2D();
    transition->set_name("TransitionSprite");
    transition->hide();
    transition->set_texture_filter(Texture2D::FILTER_LINEAR_MIPMAP);
    figure_node->add_child(transition);
    auto* sprite = new AnimatedSprite2D();
    sprite->set_name("FramesSprite");
    sprite->set_texture_filter(Texture2D::FILTER_LINEAR_MIPMAP);
    sprite->set_light_mask(PropArt::LIGHT_MASK);
    // Frame sets come with either full or short view names; this picks the idle that exists. It
    // has to be read before frames is moved away below.
    const bool full = frames && frames->has_animation("idle_south-east");
    sprite->set_sprite_frames(frames);
    sprite->set_animation(full ? StringName("idle_south-east") : StringName("idle_se"));
    figure_node->add_child(sprite);
    add_child(figure_node);
    figure_node->set_frames(std::move(frames));
    figure = figure_node;
    animation = figure_node;
}

void Follower::_physics_process(double delta) {
    // The host moves every follower; a guest's copy only shows where the host put it.
    if (!Session::runs_rules(this)) return;
    _step(delta);
}

void Follower::_step(double delta) {
    // Also turns away NaN, and guards the division by delta at the end.
    if (!(delta > 0.0)) return;
    Vector2 here = get_global_position();
    Vector2 goal = here;
    double keep = SETTLE;
    if (_state == FOLLOWING) {
        Node2D* who = leader.get();
        // In co-op a lost or fallen leader is replaced by the nearest living player. In a solo
        // game the leader stays as it is.
        if (in_co_op(this) && (!who || fallen(who))) {
            who = Player::nearest_alive(this);
            leader = who;
        }
        if (!who) return;
        goal = who->get_global_position();
        keep = KEEP;
        if (Node2D* camp = fire.get(); camp && here.distance_to(camp->get_global_position()) <= HOME_RADIUS) {
            // This tick still walks toward the leader; the next one heads for the spot by the fire.
            _state = HOME;
            arrived_home.emit();
        }
    } else if (_state == HOME) {
        // Without a fire the goal remains the current place, so the distance is 0 and it stands
        // still, just as it does while WAITING.
        if (Node2D* camp = fire.get()) goal = camp->get_global_position() + home_offset;
    }

    const Vector2 to_goal = goal - here;
    const double distance = to_goal.length();
    Vector2 wanted, step;
    if (distance > keep) {
        // The highest speed from which it can still stop in the room left, v = sqrt(2 * a * d).
        // With 10 units left that is about 130; the full 170 is allowed from 17 units on.
        const double speed = std::min(SPEED, std::sqrt(2.0 * ACCELERATION * (distance - keep)));
        wanted = to_goal / static_cast<float>(distance) * static_cast<float>(speed);
        // Speed changes by at most 850 per second, so reaching 170 from rest takes 0.2 seconds.
        velocity = velocity.move_toward(wanted, static_cast<float>(ACCELERATION * delta));
        step = velocity * static_cast<float>(delta);
        const double room = distance - keep;
        // Cuts the step to the room left, so a long tick cannot carry it past the kept distance.
        if (step.length() > room) step = step.normalized() * static_cast<float>(room);
    } else {
        velocity = Vector2();
    }
    set_global_position(here + step);
    if (PlayerAnimation* figure_node = animation.get())
        figure_node->advance(step / static_cast<float>(delta), wanted, delta);
}
