/*
 * Stabs creatures that stand in the trigger and wears out by doing so. Where the rules run, each
 * physics step runs down the cooldowns and then passes each living creature without one to _stab,
 * which spends a use and breaks the trap on the last. The tint and the label are worked out from
 * uses_left, so a copy without a trigger can show them too.
 */
#include "game/building/spike_trap.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "engine/io/resource_loader.h"
#include "engine/physics/area2d.h"
#include "engine/physics/circle_shape2d.h"
#include "engine/render/texture2d.h"
#include "engine/scene/sprite2d.h"
#include "engine/scene/tween.h"
#include "engine/ui/label.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/audio/sfx.h"
#include "game/fx/combat_fx.h"
#include "game/network/session.h"
#include "game/props/prop_art.h"

QCLASS_IMPL(SpikeTrap)

namespace {

const StringName CHOP("chop");
const Vector2 UP(0.0f, -1.0f);
const Color BLUNT_TEXT(0.8f, 0.8f, 0.85f);
const Rect2 DEBRIS_DUST(-18.0f, -6.0f, 36.0f, 10.0f);
constexpr double HOVER_REACH = 0.65 * SpikeTrap::WIDTH;

}  // namespace

void SpikeTrap::_bind(ClassInfo& info) {
    info.property("uses_left", &SpikeTrap::uses_left);
}

SpikeTrap::SpikeTrap() {
    max_health = MAX_HEALTH;
}

Shape2DRef SpikeTrap::footprint() const {
    return std::make_shared<CircleShape2D>(static_cast<float>(FOOTPRINT_RADIUS));
}

Color SpikeTrap::worn_tint() const {
    // With 9 of 12 uses left the share is 0.75, so the tint lies a quarter of the way to WORN.
    const double share = std::clamp(static_cast<double>(uses_left) / static_cast<double>(USES), 0.0, 1.0);
    return Color(1.0f, 1.0f, 1.0f).lerp(WORN, static_cast<float>(1.0 - share));
}

void SpikeTrap::_build_art() {
    _sprite = PropArt::sprite(ResourceLoader::load<Texture2D>(ART), WIDTH, ART_SPAN, ART_FOOT);
    _sprite->set_name("Spikes");
    _sprite->set_texture_filter(Texture2D::FILTER_LINEAR);
    // Read after PropArt::sprite has sized the picture; the jolt in _stab starts from this scale
    // and returns to it.
    _base_scale = _sprite->get_scale();
    add_child(_sprite);
    _label = _add_hover_label(Vector2(-42.0f, -48.0f), LABEL_COLOR, false);
}

void SpikeTrap::_build_body() {
    // Creatures walk over it: only placement tests see its layer.
    _add_body_shape(LAYER_TRAPS, footprint());
    // Without the rules _trigger stays null, which _physics_process checks before using it.
    if (!Session::runs_rules(this)) return;
    _trigger = _add_trigger(std::make_shared<CircleShape2D>(static_cast<float>(TRIGGER_RADIUS)));
}

String SpikeTrap::label_text() const {
    return fmt::format("DURABILITY {}/{}", uses_left, USES);
}

double SpikeTrap::cooldown_of(const Object* creature) const {
    if (!creature) return 0.0;
    const auto found = _cooldowns.find(creature->get_instance_id());
    return found == _cooldowns.end() ? 0.0 : found->second;
}

void SpikeTrap::_process(double) {
    // This also asks for the redraw by which _draw shows or clears the trigger's circle.
    _update_hover(_label, HOVER_REACH, label_text());
}

void SpikeTrap::_draw() {
    _draw_hovered_trigger(static_cast<float>(TRIGGER_RADIUS));
}

void SpikeTrap::_physics_process(double delta) {
    if (ghost || !_trigger || health <= 0 || !Session::runs_rules(this)) return;
    // Entries are erased when they run out, so being in the map means still cooling down, and
    // creatures long gone leave nothing behind.
    for (auto it = _cooldowns.begin(); it != _cooldowns.end();) {
        it->second -= delta;
        it = it->second <= 0.0 ? _cooldowns.erase(it) : std::next(it);
    }
    for (Node2D* body : _trigger->get_overlapping_bodies()) {
        auto* creature = dynamic_cast<NightmareSpider*>(body);
        // Dead creatures cost no use. Two living ones in the same step cost two.
        if (!creature || creature->dead || _cooldowns.count(creature->get_instance_id())) continue;
        // The stab that blunts the trap ends the loop; going on would stab with no uses left.
        if (_stab(creature)) return;
    }
}

bool SpikeTrap::_stab(Node2D* body) {
    auto* creature = static_cast<NightmareSpider*>(body);
    // Keyed by object id rather than by pointer, so an entry may outlive its creature without
    // harm.
    _cooldowns[creature->get_instance_id()] = STAB_INTERVAL;
    --uses_left;
    // The cast gives null when the builder is not a Player.
    creature->receive_hazard(DAMAGE, UP, dynamic_cast<Player*>(builder.get()));
    Node* host = _effects_host();
    Sfx::play(CHOP, host, get_global_position(), -6.0, 1.4, 0.05);
    CombatFx::wood_chips(host, get_position(), 6.0, UP, 4);
    if (_sprite) {
        // Stretched from the base scale, not the current one, so stabs close together don't add
        // up.
        _sprite->set_scale(_base_scale * Vector2(0.94f, 1.14f));
        if (std::shared_ptr<Tween> jolt = _sprite->create_tween())
            jolt->tween_property(_sprite, "scale", _base_scale, 0.16)
                ->set_trans(Tween::TRANS_BACK)
                ->set_ease(Tween::EASE_OUT);
    }
    apply_worn_tint();
    if (uses_left > 0) return false;
    // Set before breaking, because the node lives on until it is freed: health 0 keeps
    // _physics_process, repair and dismantle from acting on it meanwhile.
    health = 0;
    CombatFx::float_text(host, get_position() + Vector2(0.0f, -30.0f), "Spikes blunted", BLUNT_TEXT, 12,
                         20.0);
    _break_apart(UP);
    return true;
}

void SpikeTrap::_scatter(Vector2 direction) {
    Node* host = _effects_host();
    // A zero direction, as dismantle passes, would give the chips no way to fly, so they go up.
    const Vector2 way = direction == Vector2() ? UP : direction;
    CombatFx::wood_chips(host, get_position(), 8.0, way, 12);
    CombatFx::dust(host, get_position(), DEBRIS_DUST, 10);
}
