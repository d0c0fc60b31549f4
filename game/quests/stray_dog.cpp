/*
 * Runs the stray from its rescue to its life by the fire. On the peer that runs the rules,
 * _physics_process lets the inherited _step move the dog and change its state, then lays the hop,
 * shiver, wandering and barking over the result. Other peers only animate the walk, in _process,
 * from how far the dog moved between frames. interact() takes the cost, starts the following and
 * emits patched. warn() merely stores a direction and a time, which later physics ticks turn into
 * barks.
 */
#include "game/quests/stray_dog.h"

#include <cmath>

#include "engine/core/random.h"
#include "engine/io/resource_loader.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite_frames.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/actors/player_animation.h"
#include "game/audio/sfx.h"
#include "game/building/inventory.h"
#include "game/fx/combat_fx.h"
#include "game/items/items.h"
#include "game/network/session.h"
#include "game/services/groups.h"
#include "game/ui/ui_style.h"

QCLASS_IMPL(StrayDog)

namespace {

constexpr double PI = 3.14159265358979323846;
const StringName DENY_CUE("deny");
const StringName PATCH_CUE("trap_reset");
const StringName BARK_CUE("spider_hiss");
const StringName MUSHROOM("mushroom");
const StringName BONE("bone");
constexpr Vector2 WORDS_ABOVE{0.0f, -50.0f};
constexpr double HOP_HEIGHT = 10.0;
constexpr double SHIVER_RATE = 40.0;
constexpr double SHIVER_WIDTH = 0.8;
constexpr double REST_CHANCE = 0.35;

}  // namespace

// MUSHROOM and BONE are defined above in the same file, so they are constructed before this table
// reads them; across files that order would not be guaranteed. The dog's objective line repeats
// these amounts as plain text.
const Cost StrayDog::PATCH_COST{{MUSHROOM, 1}, {BONE, 2}};

void StrayDog::_bind(ClassInfo& info) {
    info.property("guards_cleared", &StrayDog::guards_cleared);
}

StrayDog::StrayDog() {
    set_name("StrayDog");
    home_offset = Vector2(-70.0f, 46.0f);
}

void StrayDog::_enter_tree() {
    Follower::_enter_tree();
    // A figure that already exists means the dog is entering the tree again: it is not dressed
    // twice and keeps its current home_offset.
    if (figure) return;
    dress_animated(ResourceLoader::load<SpriteFrames>(FRAMES), HEIGHT);
    if (PlayerAnimation* figure_node = animation.get()) {
        figure_node->set_stride_distance(STRIDE);
        figure_node->face(Vector2(-1.0f, 0.0f));
    }
    home_offset = Vector2(-70.0f, 46.0f);
}

bool StrayDog::can_interact() const {
    return get_state() == WAITING && is_inside_tree() && is_visible_in_tree();
}

void StrayDog::set_focused(bool focused) {
    if (Node2D* body = figure.get())
        body->set_modulate(focused && get_state() == WAITING ? FOCUS_TINT : Color(1, 1, 1, 1));
}

String StrayDog::interact_text() const {
    if (!guards_cleared) return "The nightmares won't let you near the dog";
    return "Patch up the dog   -" + Items::describe(PATCH_COST);
}

void StrayDog::interact(Player* rescuer) {
    // Only the peer that runs the rules may charge the rescuer and change the state.
    if (!rescuer || get_state() != WAITING || !Session::runs_rules(this)) return;
    Node* world = get_parent();
    const Vector2 here = get_global_position();
    if (!guards_cleared) {
        Sfx::play_ui(DENY_CUE, this, -6.0);
        return;
    }
    // Read before the attempt to pay, so the message describes the inventory as it was before
    // spend().
    const Cost missing = rescuer->inventory->shortfall(PATCH_COST);
    if (!rescuer->inventory->spend(PATCH_COST)) {
        Sfx::play_ui(DENY_CUE, this, -6.0);
        CombatFx::float_text(world, here + WORDS_ABOVE, "Needs " + Items::describe(missing), UiStyle::DANGER,
                             13, 20.0);
        return;
    }
    Sfx::play(PATCH_CUE, world, here, -4.0, 1.2);
    CombatFx::float_text(world, here + WORDS_ABOVE, "The dog licks your hand", UiStyle::GOOD, 13, 24.0);
    set_focused(false);
    follow(rescuer);
    patched.emit();
}

void StrayDog::warn(Vector2 direction, double seconds) {
    // A zero or non-finite direction cannot be made into a unit vector, so such a call leaves a
    // running warning as it is.
    if (!std::isfinite(direction.x) || !std::isfinite(direction.y) || direction.length_squared() <= 0.0f)
        return;
    if (!std::isfinite(seconds) || seconds <= 0.0) return;
    _warning_direction = direction.normalized();
    _warning_remaining = seconds;
    // Zero makes the next physics tick bark at once, and a new warning during an old one starts
    // the barks afresh.
    _bark_remaining = 0.0;
}

bool StrayDog::_standing() const {
    PlayerAnimation* figure_node = animation.get();
    return !figure_node || !figure_node->is_walking();
}

void StrayDog::_physics_process(double delta) {
    if (!Session::runs_rules(this)) return;
    // Written as a negation so that a NaN delta is turned away as well as zero and negative ones.
    if (!(delta > 0.0)) return;
    const State before = get_state();
    _step(delta);
    // Come home, it first goes to its own spot and only later starts to wander.
    if (before != HOME && get_state() == HOME) _wander_remaining = Random::shared().randf_range(2.5, 5.0);
    Node2D* body = figure.get();

    _hop_remaining = std::max(0.0, _hop_remaining - delta);
    // Half a sine wave over the hop: with 0.36 s left the lift is 0, with 0.18 s left it peaks at
    // 10, and at the end it is back to 0.
    const double lift =
        _hop_remaining > 0.0 ? std::sin(PI * (1.0 - _hop_remaining / HOP_DURATION)) * HOP_HEIGHT : 0.0;
    _shiver_clock += delta;
    if (body) {
        body->set_rotation(0.0);
        // Set anew on each tick from zero, so neither the hop nor the shiver below can build up
        // into a drift.
        body->set_position(Vector2(0.0f, static_cast<float>(-lift)));
    }

    if (get_state() == HOME) {
        _wander(delta);
        _watch();
    } else if (get_state() == WAITING && body) {
        // Replaces x only and keeps the height the hop has just set.
        body->set_position(Vector2(static_cast<float>(std::sin(_shiver_clock * SHIVER_RATE) * SHIVER_WIDTH),
                                   body->get_position().y));
    }

    // Comes after _watch(), so while a warning runs its direction wins over the nearest spider.
    if (_warning_remaining > 0.0) {
        _warning_remaining = std::max(0.0, _warning_remaining - delta);
        if (PlayerAnimation* figure_node = animation.get(); figure_node && _standing())
            figure_node->face(_warning_direction);
        _bark_remaining -= delta;
        // The small tolerance absorbs rounding from the repeated subtraction, which could
        // otherwise delay a bark by a tick. A warning of 3 seconds barks at about 0, 1.4 and 2.8
        // seconds.
        if (_bark_remaining <= 1e-9) {
            _bark_remaining = BARK_GAP;
            _bark();
        }
    }
}

// Two clocks run together, and a new spot is chosen only when both have run out. With 6 s of rest
// and a 2.5 s wait, the first wait ends with 3.5 s of rest left, so the spot stays and just
// another wait is drawn.
void StrayDog::_wander(double delta) {
    _wander_remaining = std::max(0.0, _wander_remaining - delta);
    _rest_remaining = std::max(0.0, _rest_remaining - delta);
    if (_wander_remaining > 0.0) return;
    Pcg32& random = Random::shared();
    if (_rest_remaining <= 0.0) {
        if (random.randf() < REST_CHANCE) {
            // Lying down beside its house.
            _rest_remaining = random.randf_range(3.0, 6.0);
            home_offset = HOUSE_SPOT;
        } else {
            const double angle = random.randf_range(0.0, 2.0 * PI);
            const double reach = random.randf_range(25.0, 78.0);
            home_offset = Vector2(static_cast<float>(std::cos(angle) * reach),
                                  static_cast<float>(std::sin(angle) * reach));
        }
    }
    _wander_remaining = random.randf_range(2.5, 5.0);
}

void StrayDog::_watch() {
    SceneTree* tree = get_tree();
    PlayerAnimation* figure_node = animation.get();
    if (!tree || !figure_node) return;
    const Vector2 here = get_global_position();
    NightmareSpider* nearest = nullptr;
    // Starting at the range itself makes it the outer limit: a spider at exactly 420 still counts,
    // and each later one must be at least as near as the best so far.
    double best = WATCH_RANGE;
    for (Node* member : tree->get_nodes_in_group(Groups::NIGHTMARE_SPIDERS)) {
        auto* spider = dynamic_cast<NightmareSpider*>(member);
        if (!spider || spider->dead || spider->is_queued_for_deletion()) continue;
        const double d = here.distance_to(spider->get_global_position());
        if (d <= best) {
            best = d;
            nearest = spider;
        }
    }
    if (nearest && _standing()) figure_node->face(nearest->get_global_position() - here);
}

void StrayDog::_bark() {
    Node* world = get_parent();
    if (!world) return;
    const Vector2 here = get_global_position();
    const String words = Random::shared().randf() < 0.6 ? "WOOF!" : "Grrr...";
    CombatFx::float_text(world, here + Vector2(20.0f * _warning_direction.x, -46.0f), words, BARK_COLOR, 14,
                         22.0);
    Sfx::play(BARK_CUE, world, here, -14.0, 2.4);
    _hop_remaining = HOP_DURATION;
}

void StrayDog::_process(double delta) {
    // Only a guest's copy walks by frames: the host's dog walks on its own tick.
    if (Session::runs_rules(this)) return;
    const Vector2 here = get_global_position();
    Vector2 travel;
    // A frame that took no time moved nothing measurable: standing, not an endless speed.
    if (_seen && delta > 0.0 && std::isfinite(delta))
        travel = (here - _last_seen) / static_cast<float>(delta);
    _last_seen = here;
    _seen = true;
    _replica_travel = travel;
    if (PlayerAnimation* figure_node = animation.get()) figure_node->advance(travel, travel, delta);
}
