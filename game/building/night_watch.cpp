/*
 * Raises, draws and rings the camp's bell. _process compares the survival clock's night with the
 * last one seen and calls toll when it has grown; play_built calls it too. toll only sets
 * _ring_left, which _process runs down and swing_angle turns into the bell's rotation, so the
 * swing needs no tween.
 */
#include "game/building/night_watch.h"

#include <algorithm>
#include <cmath>

#include "engine/io/resource_loader.h"
#include "engine/physics/circle_shape2d.h"
#include "engine/render/texture2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "game/audio/sfx.h"
#include "game/building/blueprint.h"
#include "game/fx/combat_fx.h"
#include "game/network/session.h"
#include "game/props/prop_art.h"
#include "game/services/groups.h"
#include "game/world/survival.h"

QCLASS_IMPL(NightWatch)

namespace {

const StringName BELL_CUE("bell");
const Vector2 UP(0.0f, -1.0f);

}  // namespace

NightWatch::NightWatch() {
    max_health = MAX_HEALTH;
}

Shape2DRef NightWatch::footprint() const {
    return std::make_shared<CircleShape2D>(static_cast<float>(FOOTPRINT_RADIUS));
}

NightWatch* NightWatch::raise(Node* entities) {
    // Without a tree standing answers false, so the check refuses a second watch only when
    // `entities` is inside one.
    if (!entities || standing(entities->get_tree())) return nullptr;
    const Blueprint* record = Blueprint::find(Blueprint::NIGHT_WATCH);
    if (!record) return nullptr;
    auto* watch = static_cast<NightWatch*>(record->create(0));
    Vector2 fire;
    if (auto* campfire = dynamic_cast<Node2D*>(entities->get_node_or_null("Campfire")))
        fire = campfire->get_position();
    // Placed before add_child, so that it enters the tree already in its spot. A campfire at (100,
    // 50) puts it at (-20, -30).
    watch->set_position(fire + CAMP_SPOT);
    entities->add_child(watch);
    return watch;
}

bool NightWatch::standing(const SceneTree* tree) {
    if (!tree) return false;
    for (Node* node : tree->get_nodes_in_group(Groups::NIGHT_WATCH))
        if (!node->is_queued_for_deletion()) return true;
    return false;
}

void NightWatch::_build_art() {
    Sprite2D* shadow = PropArt::shadow(SHADOW_WIDTH, SHADOW_ALPHA);
    shadow->set_name("Shadow");
    add_child(shadow);
    _post = PropArt::sprite(ResourceLoader::load<Texture2D>(ART), WIDTH, ART_SPAN, ART_FOOT);
    _post->set_name("Post");
    add_child(_post);
    // Hung by its top centre, so that turning it swings it about the hook.
    _bell = PropArt::sprite(ResourceLoader::load<Texture2D>(BELL), BELL_WIDTH, BELL_SPAN,
                            Vector2(BELL_SPAN / 2.0f, 0.0f));
    _bell->set_name("Bell");
    _bell->set_position(Vector2(0.0f, -BELL_HANG));
    add_child(_bell);
}

void NightWatch::_build_body() {
    // Joined here rather than in _build_art because a ghost gets no body: a preview must not count
    // as a standing watch.
    add_to_group(Groups::NIGHT_WATCH);
    // Creatures walk past it: only placement tests see its layer.
    _add_body_shape(LAYER_TRAPS, footprint());
}

void NightWatch::play_built() {
    Structure::play_built();
    toll();
}

void NightWatch::toll() {
    // Set, not added to, so a toll during a ring starts the swing over.
    _ring_left = RING_SECONDS;
    // The host's bell is mirrored to the guests near by; a guest's own would ring twice.
    if (Session::runs_rules(this)) Sfx::play(BELL_CUE, _effects_host(), get_global_position(), -3.0, 0.62, 0.02);
}

double NightWatch::swing_angle(double ring_left) {
    if (!(ring_left > 0.0)) return 0.0;
    const double fade = ring_left / RING_SECONDS;
    // The sine is 0 at the start, so the bell leaves from rest. Halfway, with 1.3 seconds left,
    // fade is 0.5 and the swing reaches at most 0.45 * 0.25 = 0.1125 radians.
    return std::sin(SWING_RATE * (RING_SECONDS - ring_left)) * SWING * fade * fade;
}

void NightWatch::_process(double delta) {
    if (ghost) return;
    if (SceneTree* tree = get_tree()) {
        const auto clocks = tree->get_nodes_in_group(Groups::SURVIVAL);
        if (const auto* clock = clocks.empty() ? nullptr : dynamic_cast<const Survival*>(clocks.front())) {
            // A clock that jumps several nights tolls once, and one that goes back is recorded in
            // silence.
            if (_night_seen >= 0 && clock->night > _night_seen) toll();
            _night_seen = clock->night;
        }
    }
    if (_ring_left > 0.0) _ring_left = std::max(0.0, _ring_left - delta);
    if (_bell) _bell->set_rotation(swing_angle(_ring_left));
}

void NightWatch::_scatter(Vector2) {
    CombatFx::wood_chips(_effects_host(), get_position(), 10.0, UP, 14);
}
