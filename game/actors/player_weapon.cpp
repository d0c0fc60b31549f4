#include "game/actors/player_weapon.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/io/resource_loader.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "game/actors/player_animation.h"
#include "game/audio/sfx.h"
#include "game/items/items.h"

QCLASS_IMPL(PlayerWeapon)

namespace {

const StringName BOW_STYLE{"bow"};
const StringName SWORD_STYLE{"sword"};

}  // namespace

void PlayerWeapon::_bind(ClassInfo& info) {
    info.property("equipped", &PlayerWeapon::_equipped);
    info.property("elapsed", &PlayerWeapon::_elapsed);
    info.property("direction", &PlayerWeapon::_direction);
    info.property("hitstop", &PlayerWeapon::_hitstop);
}

PlayerWeapon::PlayerWeapon() : _equipped(Items::FISTS), _timing(preset(Items::tool(Items::FISTS).style)) {}

void PlayerWeapon::_ready() {
    // The rig takes the figure's transform on every drawn frame; interpolating it as well would make it
    // trail behind the figure.
    set_physics_interpolated(false);
    _find_figure();
    _build_parts();
    _apply_art();
    present(INF);
}

void PlayerWeapon::_find_figure() {
    Node* parent = get_parent();
    _figure = parent ? parent->get_node_as<PlayerAnimation>("Visual") : nullptr;
}

void PlayerWeapon::_process(double delta) {
    _draw_in += delta;
    double time = _elapsed;
    if (is_swinging()) {
        // Frames fall between ticks: the picture runs on from the last tick by the share of the next one
        // already passed. In hit-stop both clocks are equal and it stands still.
        SceneTree* tree = get_tree();
        double f = tree ? tree->get_physics_interpolation_fraction() : 1.0;
        time = _previous_elapsed + (_elapsed - _previous_elapsed) * f;
    }
    present(time);
}

bool PlayerWeapon::can_swing() const {
    if (!is_swinging()) return true;
    return _elapsed >= _timing.cancel && _hitstop <= 0.0 && _pending.empty();
}

bool PlayerWeapon::swing(Vector2 aim, bool force) {
    if (!force && !can_swing()) return false;
    // A peer's aim may arrive as anything; what is not a direction swings east like a zero aim.
    Vector2 dir = aim.is_finite() && aim.length_squared() > 0.0f ? aim.normalized() : Vector2(1, 0);
    PlayerAnimation* figure = _figure.get();
    _chained = is_swinging() && figure && figure->is_combat_pose() &&
               PlayerAnimation::octant_of(dir) == figure->get_octant();
    if (_chained) {
        // The arm carries on from where it was last seen instead of snapping back to rest.
        _chain_hand = _last_hand;
        _chain_angle = _last_angle;
    }
    _direction = dir;
    const Items::ToolRecord& tool = Items::tool(_equipped);
    // A bow's shot is played by the strike when the arrow leaves, not at the start of the draw.
    if (figure && figure->has_full_views() && tool.style != BOW_STYLE && !tool.action.empty() &&
        figure->has_action(tool.action)) {
        figure->face(dir);
        figure->play_action(tool.action, _timing.duration);
    }
    _elapsed = 0.0;
    _previous_elapsed = 0.0;
    _hitstop = 0.0;
    _struck = false;
    _whooshed = false;
    return true;
}

void PlayerWeapon::hold(double seconds) {
    if (!std::isfinite(seconds)) return;
    _hitstop = std::max(_hitstop, seconds);
}

void PlayerWeapon::advance(double delta, Vector2 facing, bool hurry) {
    _previous_elapsed = _elapsed;
    if (_hitstop > 0.0) {
        // The swing, the facing and any tool change all wait out the hit-stop, including on the tick that
        // brings it to nothing: hit-stop is counted in whole ticks.
        _hitstop = std::max(0.0, _hitstop - delta);
        return;
    }
    if (!is_swinging()) {
        if (facing.is_finite() && facing.length_squared() > 0.0f) _direction = facing;
        if (!_pending.empty()) equip(_pending, true);
        return;
    }
    double rate = hurry && _elapsed >= _timing.follow ? HURRY_RATE : 1.0;
    double next = std::min(_elapsed + delta * rate, _timing.duration);
    if (!_whooshed && next >= _timing.cocked) {
        _whooshed = true;
        // Made with the weapon as its host, so it is never sent on: every peer sounds the swings it runs.
        Sfx::play(_timing.whoosh, this, get_global_position(), WHOOSH_DB);
    }
    if (!_struck && next >= _timing.impact) {
        _struck = true;
        // However long the tick, the blow lands at its own instant, and a hit-stop asked for by the strike
        // freezes the swing exactly there.
        _elapsed = _timing.impact;
        impact.emit(_direction);
        if (_hitstop <= 0.0) _elapsed = next;
    } else {
        _elapsed = next;
    }
    if (!is_swinging() && !_pending.empty()) equip(_pending, true);
}

void PlayerWeapon::equip(StringName weapon, bool flourish) {
    if (!TOOL_ART.has(weapon) && Items::tool(weapon).action.empty()) return;
    if (is_swinging()) {
        // The running swing finishes with the tool it began with; taking the old tool back cancels.
        _pending = weapon == _equipped ? StringName() : weapon;
        return;
    }
    _pending = StringName();
    if (weapon == _equipped) return;
    _equipped = weapon;
    const StringName& style = Items::tool(weapon).style;
    _timing = preset(style);
    // A finished swing's clock rests at the old tool's end; under a longer tool it would read as a swing
    // again, even a committed one, so the new tool starts from rest.
    _elapsed = INF;
    _previous_elapsed = INF;
    _apply_art();
    if (flourish) {
        _draw_in = 0.0;
        // Every peer equips the tools of the players it shows, so this is never sent on either.
        Sfx::play(EQUIP_CUE, this, get_global_position(), EQUIP_DB,
                  style == SWORD_STYLE ? EQUIP_PITCH_SWORD : EQUIP_PITCH_OTHER);
    }
    equipped_changed.emit(_equipped);
}

void PlayerWeapon::_apply_art() {
    const ToolArt* art = TOOL_ART.find(_equipped);
    if (!art) art = TOOL_ART.find(Items::FISTS);
    _art = art;
    if (!art || art->image.empty()) {
        if (_tool) {
            _tool->set_texture(nullptr);
            _tool->hide();
        }
        return;
    }
    // Each equip made a fresh record, so filling in this tool's blade points leaves other tools alone.
    _timing.heel = art->heel;
    _timing.edge = art->edge;
    if (!_tool) return;
    _tool->set_texture(ResourceLoader::load<Texture2D>(art->image));
    _tool->set_flip_h(art->mirrored);
    auto scale = static_cast<float>(art->scale);
    _tool->set_scale(Vector2(scale, scale));
    // The grip point lies on the socket's origin, so the socket turns the tool about the hand.
    _tool->set_position(-art->grip * scale);
    _tool->show();
}

PlayerWeapon::BodyPose PlayerWeapon::body_pose(double time) const {
    if (!(time < _timing.duration)) return {};
    const std::array<double, 6> keys = {
        0.0, _timing.windup, _timing.cocked, _timing.impact, _timing.follow, _timing.duration};
    static const std::array<BodyPose, 6> POSES = {{
        {0, 0, 0},
        {-2, -0.8, -0.8},
        {-2.5, -1, -1},
        {4, 1, 1},
        {3, 0.6, 0.35},
        {0, 0, 0},
    }};
    size_t i = 0;
    while (i + 2 < keys.size() && time > keys[i + 1]) ++i;
    double span = keys[i + 1] - keys[i];
    double u = span > 0.0 ? std::clamp((time - keys[i]) / span, 0.0, 1.0) : 1.0;
    // The drive into the blow speeds up; every other stretch eases in and out.
    double w = i == 2 ? u * u : u * u * (3.0 - 2.0 * u);
    const BodyPose& a = POSES[i];
    const BodyPose& b = POSES[i + 1];
    return {a.shift + (b.shift - a.shift) * w, a.lean + (b.lean - a.lean) * w,
            a.squash + (b.squash - a.squash) * w};
}
