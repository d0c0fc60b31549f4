#include "game/building/tar_pot.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/physics/area2d.h"
#include "engine/physics/capsule_shape2d.h"
#include "engine/physics/circle_shape2d.h"
#include "engine/scene/tween.h"
#include "engine/ui/label.h"
#include "game/actors/nightmare_spider.h"
#include "game/audio/sfx.h"
#include "game/fx/combat_fx.h"
#include "game/network/session.h"

QCLASS_IMPL(TarPot)

namespace {

const StringName SPLINTER("splinter");
const Color SPENT_COLOR(0.8f, 0.8f, 0.85f);
const Color OUTLINE_FILL(1.0f, 0.78f, 0.3f, 0.12f);
const Color OUTLINE_RING(1.0f, 0.78f, 0.3f, 0.8f);
// Where a creature's wading throws up its motes, and where the spilt tar lands when the pot goes.
const Rect2 WADE_MOTES(-8.0f, -3.0f, 16.0f, 6.0f);
const Rect2 SPILT_MOTES(-32.0f, -6.0f, 64.0f, 12.0f);
constexpr double TAU = 6.283185307179586;
constexpr int OUTLINE_POINTS = 65;
constexpr float SPENT_TEXT_LIFT = 24.0f;
constexpr double BUILT_FROM = 0.3;
constexpr double BUILT_SECONDS = 0.35;

}  // namespace

void TarPot::_bind(ClassInfo& info) {
    info.property("uses_left", &TarPot::uses_left);
}

TarPot::TarPot() {
    max_health = MAX_HEALTH;
    // A pool on the ground: one step beneath the actors that wade through it.
    set_z_index(-1);
}

Shape2DRef TarPot::footprint() const {
    return std::make_shared<CircleShape2D>(static_cast<float>(FOOTPRINT_RADIUS));
}

double TarPot::pool_share() const {
    const double left = std::clamp(static_cast<double>(uses_left), 0.0, static_cast<double>(USES));
    return SPENT_SHARE + (1.0 - SPENT_SHARE) * left / static_cast<double>(USES);
}

std::vector<Vector2> TarPot::pool_outline(Vector2 radii) {
    std::vector<Vector2> points;
    points.reserve(POOL_POINTS);
    for (int i = 0; i < POOL_POINTS; ++i) {
        const double a = TAU * i / POOL_POINTS;
        const double wobble = 1.0 + 0.08 * std::sin(3.0 * a + 1.3) + 0.05 * std::sin(5.0 * a);
        points.emplace_back(static_cast<float>(std::round(radii.x * std::cos(a) * wobble)),
                            static_cast<float>(std::round(radii.y * std::sin(a) * wobble)));
    }
    return points;
}

String TarPot::label_text() const {
    return fmt::format("TAR {}/{}", uses_left, USES);
}

double TarPot::countdown_of(const Object* creature) const {
    if (!creature) return 0.0;
    const auto found = _countdowns.find(creature->get_instance_id());
    return found == _countdowns.end() ? 0.0 : found->second;
}

void TarPot::_build_art() {
    _label = _add_hover_label(Vector2(-40.0f, -40.0f), LABEL_COLOR, false);
}

void TarPot::_build_body() {
    // Creatures wade through it: only placement tests see its layer.
    _add_body_shape(LAYER_TRAPS, footprint());
    // Only the rules' side wades: a client's copy spending uses of its own would drift from the host's.
    if (!Session::runs_rules(this)) return;
    const auto radius = static_cast<float>(POOL.y);
    _trigger = _add_trigger(std::make_shared<CapsuleShape2D>(radius, 2.0f * POOL.x));
    // The capsule stands along its own y axis; the pool lies across.
    _trigger->set_rotation(TAU / 4.0);
}

void TarPot::_process(double) {
    _update_hover(_label, HOVER_REACH, label_text());
    // The uses may also change from outside (a client's copy, a restore): the pool follows them.
    queue_redraw();
}

void TarPot::_draw() {
    if (_label && _label->is_visible()) {
        // The trigger's stadium: a circle whose halves are pushed apart to the pool's length.
        std::vector<Vector2> stadium;
        stadium.reserve(OUTLINE_POINTS);
        const float shift = POOL.x - POOL.y;
        for (int i = 0; i < OUTLINE_POINTS; ++i) {
            const double a = TAU * i / (OUTLINE_POINTS - 1);
            const float x = static_cast<float>(POOL.y * std::cos(a));
            stadium.emplace_back(x + (std::cos(a) >= 0.0 ? shift : -shift),
                                 static_cast<float>(POOL.y * std::sin(a)));
        }
        draw_colored_polygon(stadium, OUTLINE_FILL);
        draw_polyline(stadium, OUTLINE_RING, 1.5f);
    }
    const auto share = static_cast<float>(pool_share());
    const Vector2 outer = OUTER_RADII * share;
    draw_colored_polygon(pool_outline(outer), POOL_OUTER);
    draw_colored_polygon(pool_outline(outer * INNER_SHARE), POOL_INNER);
    const auto corner = [share](float x, float y) {
        return Vector2(std::round(x * share), std::round(y * share));
    };
    draw_rect(Rect2(corner(-12.8f, -6.3f), Vector2(6.0f, 2.0f)), POOL_HIGHLIGHT);
    draw_rect(Rect2(corner(-4.8f, -3.5f), Vector2(2.0f, 2.0f)), POOL_HIGHLIGHT);
}

void TarPot::_physics_process(double delta) {
    if (ghost || !_trigger || health <= 0 || !Session::runs_rules(this)) return;
    for (auto it = _countdowns.begin(); it != _countdowns.end();) {
        it->second -= delta;
        it = it->second <= 0.0 ? _countdowns.erase(it) : std::next(it);
    }
    for (Node2D* body : _trigger->get_overlapping_bodies()) {
        auto* creature = dynamic_cast<NightmareSpider*>(body);
        if (!creature || creature->dead) continue;
        // Every tick it wades, so the slow holds until SLOW_SECONDS after it steps out.
        creature->slow(SLOW_SECONDS, SLOW_FACTOR);
        if (_countdowns.count(creature->get_instance_id())) continue;
        if (_mire(creature)) return;
    }
}

bool TarPot::_mire(Node2D* creature) {
    _countdowns[creature->get_instance_id()] = MIRE_INTERVAL;
    --uses_left;
    queue_redraw();
    Node* host = _effects_host();
    // At the creature, in the space of wherever the effects go.
    const Vector2 offset = creature->get_global_position() - get_global_position();
    const Vector2 at = host == this ? offset : get_position() + offset;
    CombatFx::dust(host, at, WADE_MOTES, 3, MOTE_COLOR);
    if (uses_left > 0) return false;
    health = 0;
    CombatFx::float_text(host, get_position() + Vector2(0.0f, -SPENT_TEXT_LIFT), SPENT_TEXT, SPENT_COLOR, 12,
                         20.0);
    _remove(Vector2());
    return true;
}

void TarPot::play_built() {
    Sfx::play(SPLINTER, _effects_host(), get_global_position(), -6.0, 1.6);
    const Vector2 full = get_scale();
    set_scale(full * static_cast<float>(BUILT_FROM));
    if (std::shared_ptr<Tween> spread = create_tween())
        spread->tween_property(this, "scale", full, BUILT_SECONDS)
            ->set_trans(Tween::TRANS_QUAD)
            ->set_ease(Tween::EASE_OUT);
}

void TarPot::_scatter(Vector2) {
    CombatFx::dust(_effects_host(), get_position(), SPILT_MOTES, 8, MOTE_COLOR);
}
