/*
 * Builds a minable rock and runs its life from first blow to rubble. A strike adds the tool's
 * mining power to the hits, then either tints and jolts the rock or marks it broken and defers the
 * shattering, which leaves a pile in the parent and frees the boulder. Frame processing is on only
 * during a jolt: _jolt starts it and _process ends it.
 */
#include "game/props/boulder.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/math_funcs.h"
#include "engine/io/resource_loader.h"
#include "engine/physics/capsule_shape2d.h"
#include "engine/physics/collision_shape2d.h"
#include "engine/scene/light_occluder2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "engine/scene/tween.h"
#include "game/actors/player.h"
#include "game/actors/player_weapon.h"
#include "game/audio/sfx.h"
#include "game/fx/camera_shake.h"
#include "game/fx/combat_fx.h"
#include "game/items/items.h"
#include "game/network/session.h"
#include "game/props/prop_art.h"
#include "game/props/resource_pile.h"
#include "game/services/groups.h"

QCLASS_IMPL(Boulder)

namespace {

const StringName DEFLECT("deflect");
const StringName WOOD("wood");
const StringName FELL("fell");
const StringName DEFLECT_CUE("deflect");
const StringName MINE_CUE("mine");
const StringName BREAK_CUE("rock_break");
constexpr uint32_t WORLD_LAYER = 1;
constexpr uint32_t PLAYERS_LAYER = 2;
constexpr int LIGHT_MASK = 2;
constexpr float SHADOW_SHARE = 1.1f;
constexpr float SHADOW_ALPHA = 0.7f;
constexpr double LIFT_SHARE = 0.3;
// How far a struck rock jumps to either side at the start of its jolt.
constexpr double JOLT_REACH = 2.0;
const Color CHIP_DUST{0.55f, 0.52f, 0.56f, 1.0f};
const Color BREAK_DUST{0.5f, 0.48f, 0.52f, 1.0f};
constexpr double BREAK_TRAUMA = 0.2;
constexpr int OCCLUDER_POINTS = 10;

}  // namespace

const std::array<Boulder::Form, 2> Boulder::FORMS = {{
    {"assets/forest-kit/objects/rock/rock_002.png", 60.0f, 70.0f, {38.0f, 48.0f}, 10, 2},
    {"assets/forest-kit/objects/rock/rock_003.png", 82.0f, 64.0f, {35.0f, 49.0f}, 14, 3},
}};

void Boulder::_bind(ClassInfo& info) {
    info.property("form", &Boulder::form);
    info.property("hits", &Boulder::hits);
    info.property("broken", &Boulder::broken);
}

Boulder::Boulder() {
    set_name("Boulder");
    // It has no physics step: while it stands idle replication samples it only in its turn.
    set_physics_process(false);
}

// Any form other than 1, negative ones included, reads row 0, so the index never leaves the table.
const Boulder::Form& Boulder::stats() const {
    return FORMS[form == 1 ? 1 : 0];
}

void Boulder::_ready() {
    add_to_group(Groups::MELEE_TARGETS);
    set_collision_layer(WORLD_LAYER);
    set_collision_mask(PLAYERS_LAYER);
    const Form& f = stats();
    Sprite2D* shadow = PropArt::shadow(SHADOW_SHARE * f.width, SHADOW_ALPHA);
    shadow->set_name("Shadow");
    add_child(shadow);
    _rock = PropArt::sprite(ResourceLoader::load<Texture2D>(f.art), f.width, f.span, f.foot);
    _rock->set_name("Rock");
    _rock->set_light_mask(LIGHT_MASK);
    add_child(_rock);
    // The body lies along the ground, so players walk round the rock's foot and not its top.
    auto* body = new CollisionShape2D();
    body->set_name("CollisionShape");
    // A rock 60 wide gets 10.2 and 51 here; the quarter turn then lays the capsule's long axis
    // sideways.
    body->set_shape(std::make_shared<CapsuleShape2D>(0.17f * f.width, 0.85f * f.width));
    body->set_rotation(Math::PI / 2.0);
    add_child(body);
    std::vector<Vector2> ellipse;
    // Ten points, 36 degrees apart, trace a flattened ellipse round the foot. For a width of 60
    // its half axes are 24 and 7.8. The first point is not repeated at the end.
    for (int i = 0; i < OCCLUDER_POINTS; ++i) {
        const double a = Math::TAU * i / OCCLUDER_POINTS;
        ellipse.emplace_back(static_cast<float>(std::cos(a) * 0.4 * f.width),
                             static_cast<float>(std::sin(a) * 0.13 * f.width));
    }
    auto* occluder = new LightOccluder2D();
    occluder->set_name("Occluder");
    occluder->set_polygon(std::move(ellipse));
    add_child(occluder);
    set_process(false);
}

// The box lies mostly above the foot, as y grows downward: for a width of 60 it runs from -33 to
// 33 across and from -45 to 12 down.
Rect2 Boulder::aim_box() const {
    const float w = stats().width;
    return Rect2(-0.55f * w, -0.75f * w, 1.1f * w, 0.95f * w);
}

int64_t Boulder::yield_amount() const {
    return stats().stone;
}

// The returned name tells the caller how the blow ended: empty when it was ignored, DEFLECT when
// the tool cannot mine, WOOD when the rock still stands and FELL when this blow broke it.
StringName Boulder::receive_strike(int64_t /*damage*/, Player* source, Vector2 direction) {
    // A broken boulder stays in the world until the deferred _shatter runs. Without this test
    // another blow in that gap would queue a second shatter and leave a second pile.
    if (broken || !Session::runs_rules(this)) return StringName();
    // The rock answers to the tool in the striker's hand, not to the blow's damage.
    const StringName tool = source && source->weapon ? source->weapon->get_equipped() : Items::FISTS;
    const int64_t power = Items::tool(tool).mine;
    const Form& f = stats();
    const double lift = LIFT_SHARE * f.width;
    Node* world = get_parent();
    const Vector2 foot = get_global_position();
    if (power <= 0) {
        // Sparks thrown back at the striker, off a surface the tool cannot bite.
        CombatFx::sparks(world, foot, lift, direction);
        Sfx::play(DEFLECT_CUE, world, foot, -4.0, 0.8);
        _jolt(DEFLECT_JOLT);
        return DEFLECT;
    }
    // Hits may pass the toughness without changing the yield, which comes from the form. A tool of
    // power 3 needs four blows for a toughness of 10: 3, 6, 9, 12.
    hits += power;
    CombatFx::dust(world, foot + Vector2(0.0f, static_cast<float>(-lift / 2.0)), Rect2(-10, -8, 20, 12), 6,
                   CHIP_DUST);
    // Chips of a bitten rock fly on the way the blow went.
    CombatFx::sparks(world, foot, lift, -direction);
    Sfx::play(MINE_CUE, world, foot, -3.0, 0.62, 0.04);
    Sfx::play(DEFLECT_CUE, world, foot, -12.0, 0.7);
    if (hits < f.toughness) {
        // The share stays below 1 in this branch. At 5 hits of 10 it is 0.5, and the red channel
        // sits at 0.83, halfway from white to CRACKED.
        const float cracked = static_cast<float>(hits) / static_cast<float>(f.toughness);
        if (_rock) _rock->set_modulate(Color(1, 1, 1, 1).lerp(CRACKED, cracked));
        _jolt(STRUCK_JOLT);
        return WOOD;
    }
    // Both the flag and the group change at once, before the deferred call, so a later search of
    // the group no longer finds this rock.
    broken = true;
    remove_from_group(Groups::MELEE_TARGETS);
    // Other targets of the same swing are still tested against the boulder as it stands.
    call_deferred([this] { _shatter(); });
    return FELL;
}

// A new blow overwrites the time left instead of adding to it, so quick blows do not pile up into
// a long shake.
void Boulder::_jolt(double seconds) {
    _shake = seconds;
    set_process(true);
}

void Boulder::_process(double delta) {
    if (!PropArt::shake(_rock, _shake, delta, JOLT_REACH, STRUCK_JOLT)) set_process(false);
}

void Boulder::_shatter() {
    Node* world = get_parent();
    const Vector2 foot = get_global_position();
    const Form& f = stats();
    Sfx::play(BREAK_CUE, world, foot, -8.0, 1.6);
    CombatFx::dust(world, foot, Rect2(-f.width / 2.0f, -14.0f, f.width, 20.0f), 18, BREAK_DUST);
    CameraShake::shake(get_tree(), BREAK_TRAUMA);
    if (world) {
        ResourcePile* pile = rubble(f.stone);
        // The pile must be in the tree before its global position is set, as that is worked out
        // through its parent. Resetting interpolation afterwards keeps it from sliding in from
        // where it was added.
        world->add_child(pile);
        pile->set_global_position(foot);
        pile->reset_physics_interpolation();
        pile->set_scale(Vector2(1.3f, 0.6f));
        // The tween belongs to the pile, not to the boulder, which is about to be freed. From wide
        // and flat, the pile springs a little past full size and settles.
        pile->create_tween()
            ->tween_property(pile, "scale", Variant(Vector2(1.0f, 1.0f)), 0.3)
            ->set_trans(Tween::TRANS_BACK)
            ->set_ease(Tween::EASE_OUT);
    }
    queue_free();
}

// The caller owns the returned pile until it adds it to the tree. The shadow and icon are already
// its children by then.
ResourcePile* Boulder::rubble(int64_t amount) {
    auto* pile = new ResourcePile();
    pile->resource = Items::STONE;
    pile->amount = amount;
    pile->title = "crushed stone";
    Sprite2D* shadow = PropArt::shadow(RUBBLE_WIDTH, SHADOW_ALPHA);
    shadow->set_name("Shadow");
    pile->add_child(shadow);
    Sprite2D* art =
        PropArt::sprite(ResourceLoader::load<Texture2D>(RUBBLE_ART), RUBBLE_WIDTH, RUBBLE_SPAN, RUBBLE_FOOT);
    art->set_name("Icon");
    art->set_light_mask(LIGHT_MASK);
    pile->add_child(art);
    return pile;
}
