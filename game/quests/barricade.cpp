/*
 * Counts strikes on a solid web and removes it once the count is full. receive_strike raises the
 * count through set_hits, which also passes it to the child that draws the silk, and switches on
 * _process for the length of a shake. The last strike defers _give_way, which emits broken and
 * frees the node. The hit count is the one state from which the look, the target group and the
 * refusal of further strikes follow.
 */
#include "game/quests/barricade.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/physics/collision_shape2d.h"
#include "engine/physics/rectangle_shape2d.h"
#include "engine/scene/sprite2d.h"
#include "engine/ui/label.h"
#include "game/audio/sfx.h"
#include "game/fx/combat_fx.h"
#include "game/network/session.h"
#include "game/props/prop_art.h"
#include "game/quests/barricade_webs.h"
#include "game/services/groups.h"
#include "game/ui/ui_style.h"

QCLASS_IMPL(Barricade)

namespace {

const StringName WOOD("wood");
const StringName FELL("fell");
const StringName STRUCK_CUE("foliage");
const StringName GIVE_CUE("splinter");
constexpr uint32_t WORLD_LAYER = 1;
constexpr uint32_t PLAYERS_LAYER = 2;
constexpr float SHADOW_WIDTH = 70.0f;
// The box spans -120 to 120, centred on the web, and ends at -104, 8 units above the silk's top
// edge at -96.
constexpr Vector2 HINT_CORNER{-120.0f, -122.0f};
constexpr Vector2 HINT_BOX{240.0f, 18.0f};
constexpr double SHAKE_REACH = 2.5;

}  // namespace

void Barricade::_bind(ClassInfo& info) {
    // Goes through the setter, so a replicated or loaded value is clamped and redrawn.
    info.property("hits", &Barricade::get_hits, &Barricade::set_hits);
    info.property("locked", &Barricade::locked);
}

// Spokes fall from 11 to 5 and rings from 4 to 0. At 3 hits half is left: 11 * 0.725 = 7.975 gives
// 8 spokes and 4 * 0.5 gives 2 rings. At 1 hit there are already 10 spokes, so the rings no longer
// close.
Barricade::Shape Barricade::shape_for(int64_t hits) {
    const int64_t h = std::clamp<int64_t>(hits, 0, HITS);
    const double left = 1.0 - static_cast<double>(h) / static_cast<double>(HITS);
    Shape shape;
    // A hair under each whole number, so a share that lands exactly on one in real arithmetic is not
    // pushed over it by rounding.
    shape.spokes = static_cast<int>(std::ceil(SPOKES * (0.45 + 0.55 * left) - 1e-9));
    shape.rings = static_cast<int>(std::ceil(RINGS * left - 1e-9));
    shape.closed = shape.spokes == SPOKES;
    return shape;
}

Barricade::Barricade() {
    set_name("Barricade");
}

void Barricade::set_hits(int64_t hits) {
    // Replication hands this a peer's number: anything past the web's range would draw nonsense.
    _hits = std::clamp<int64_t>(hits, 0, HITS);
    // Before _ready there is no drawing child; the count is kept and handed over there.
    if (_webs) {
        _webs->hits = _hits;
        _webs->queue_redraw();
    }
}

void Barricade::_ready() {
    // A web restored with all its hits taken is not offered as a target.
    if (_hits < HITS) add_to_group(Groups::MELEE_TARGETS);
    set_collision_layer(WORLD_LAYER);
    set_collision_mask(PLAYERS_LAYER);
    Sprite2D* shadow = PropArt::shadow(SHADOW_WIDTH);
    shadow->set_name("Shadow");
    add_child(shadow);
    _webs = new BarricadeWebs();
    _webs->hits = _hits;
    _webs->set_material(CombatFx::unshaded());
    _webs->set_z_index(1);
    add_child(_webs);
    Label* hint = UiStyle::label(HINT, 12, SILK);
    hint->set_name("Hint");
    hint->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);
    hint->set_vertical_alignment(VERTICAL_ALIGNMENT_CENTER);
    hint->set_position(HINT_CORNER);
    hint->set_size(HINT_BOX);
    hint->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    hint->set_material(CombatFx::unshaded());
    hint->set_z_index(2);
    add_child(hint);
    auto* body = new CollisionShape2D();
    body->set_name("CollisionShape");
    body->set_shape(std::make_shared<RectangleShape2D>(BODY));
    add_child(body);
    // Processing runs only while a shake lasts; receive_strike turns it on.
    set_process(false);
}

Rect2 Barricade::aim_box() const {
    // Covers x -50 to 50 and y -96 to 40: the silk's own extent plus 20 units below its lower edge
    // at 20.
    return Rect2(-REACH.x, CENTRE.y - REACH.y, 2.0f * REACH.x, 2.0f * REACH.y + 20.0f);
}

StringName Barricade::receive_strike(int64_t /*damage*/, Player* /*source*/, Vector2 /*direction*/) {
    // An empty name tells the caller that the strike did not count. The hits check also refuses
    // strikes landing between the last one and the deferred _give_way.
    if (locked || _hits >= HITS || !Session::runs_rules(this)) return StringName();
    set_hits(_hits + 1);
    Node* world = get_parent();
    const Vector2 web = get_global_position() + CENTRE;
    CombatFx::dust(world, web, Rect2(-30, -30, 60, 60), 10, SILK);
    Sfx::play(STRUCK_CUE, world, web, 0.0, 0.8);
    _shake_remaining = SHAKE_SECONDS;
    set_process(true);
    if (_hits < HITS) return WOOD;
    remove_from_group(Groups::MELEE_TARGETS);
    // Other targets of the same swing are still tested against the web as it stands.
    call_deferred([this] { _give_way(); });
    return FELL;
}

void Barricade::_give_way() {
    Node* world = get_parent();
    const Vector2 web = get_global_position() + CENTRE;
    // Sound and dust are given the parent, not this node, which is about to be freed.
    Sfx::play(GIVE_CUE, world, web, -4.0, 1.4);
    CombatFx::dust(world, web, Rect2(-50, -50, 100, 100), 24, SILK);
    // Emitted before the node is queued for deletion, so listeners can still read it.
    broken.emit();
    queue_free();
}

void Barricade::_process(double delta) {
    if (!PropArt::shake(_webs, _shake_remaining, delta, SHAKE_REACH, SHAKE_SECONDS)) set_process(false);
}
