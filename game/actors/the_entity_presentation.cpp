// How the Entity looks, on the host and on every guest alike: its frames in eight views, the aura that
// breathes under it, and the catch zone drawn around it while it can kill.
#include <cmath>

#include "engine/core/math_funcs.h"
#include "engine/io/resource_loader.h"
#include "engine/scene/sprite2d.h"
#include "game/actors/the_entity.h"
#include "game/fx/combat_fx.h"
#include "game/network/session.h"
#include "game/props/prop_art.h"

namespace {

constexpr Color AURA_COLOUR{1.0f, 0.025f, 0.015f, 0.6f};
constexpr Vector2 AURA_SCALE{1.7f, 1.2f};
constexpr float AURA_LIFT = 38.0f;
constexpr Color SPRITE_TINT{1.25f, 0.65f, 0.65f};
constexpr Color ZONE_FILL{0.95f, 0.03f, 0.025f, 0.13f};
constexpr Color ZONE_RING{1.0f, 0.08f, 0.04f, 0.92f};
constexpr int ZONE_SEGMENTS = 64;
constexpr float ZONE_WIDTH = 2.0f;
constexpr double MOVED = 0.001;

}  // namespace

// Frames are stored in number order, so an index in _animate() is the frame's number. Clearing
// first keeps a second load from doubling the lists.
void TheEntity::_load_frames() {
    for (int s = 0; s < STATE_COUNT; ++s)
        for (size_t v = 0; v < VIEWS.size(); ++v) {
            auto& frames = _frames[static_cast<size_t>(s)][v];
            frames.clear();
            for (int f = 0; f < STATES[static_cast<size_t>(s)].frames; ++f)
                frames.push_back(ResourceLoader::load<Texture2D>(frame_path(s, static_cast<int>(v), f)));
        }
}

void TheEntity::_build_presentation() {
    // The sprite doubles as the mark that everything is built, so a second call adds no second set
    // of children.
    if (_sprite) return;
    _load_frames();

    _aura = new Sprite2D();
    _aura->set_name("Aura");
    _aura->set_texture(CombatFx::soft_dot());
    _aura->set_material(CombatFx::additive());
    _aura->set_modulate(AURA_COLOUR);
    _aura->set_scale(AURA_SCALE);
    _aura->set_position(Vector2(0.0f, -AURA_LIFT));
    add_child(_aura);

    // Needs the frames loaded above. View 2 is south, the same as the initial facing.
    _sprite = PropArt::sprite(_frames[IDLE][2].front(), WIDTH, SPAN, Vector2(FOOT_X, FOOT_Y));
    _sprite->set_name("Sprite");
    _sprite->set_texture_filter(Texture2D::FILTER_NEAREST);
    _sprite->set_material(CombatFx::unshaded());
    _sprite->set_self_modulate(SPRITE_TINT);
    add_child(_sprite);
}

std::vector<Node*> TheEntity::net_local_visuals() const {
    std::vector<Node*> visuals;
    if (_sprite) visuals.push_back(_sprite);
    if (_aura) visuals.push_back(_aura);
    return visuals;
}

bool TheEntity::shows_catch_zone() const {
    return active && hunting && !is_merciful();
}

// Asks for a redraw only when the answer changes, so it is cheap to call each tick. _draw() relies
// on the flag stored here.
void TheEntity::_refresh_catch_zone() {
    const bool shown = shows_catch_zone();
    if (shown == _zone_drawn) return;
    _zone_drawn = shown;
    queue_redraw();
}

void TheEntity::_draw() {
    if (!_zone_drawn) return;
    const float r = static_cast<float>(CATCH_DISTANCE);
    draw_circle(Vector2(), r, ZONE_FILL);
    draw_arc(Vector2(), r, 0.0, Math::TAU, ZONE_SEGMENTS, ZONE_RING, ZONE_WIDTH, true);
}

void TheEntity::_process(double delta) {
    if (!is_visible()) {
        // Keeps following the position while hidden, so that reappearing elsewhere is not taken
        // for a step.
        _last_position = get_global_position();
        return;
    }
    // The physics tick, which keeps the clock, does not run on a guest's copy.
    if (!Session::runs_rules(this)) {
        _time += delta;
        _refresh_catch_zone();
    }
    _animate(delta);
}

void TheEntity::_animate(double /*delta*/) {
    const Vector2 here = get_global_position();
    const Vector2 moved = here - _last_position;
    _last_position = here;
    // The squared length is compared, so movement of less than about 0.03 in a frame counts as
    // standing still and keeps the last facing.
    const bool moving = moved.length_squared() > MOVED;
    if (moving) {
        // Rounds the angle to the nearest 45 degrees. Straight up is -90 degrees, so step -2, and
        // since % keeps the sign in C++, adding 8 is needed to reach 6, north.
        const int step = static_cast<int>(std::lround(moved.angle() / (Math::PI / 4.0)));
        _facing = ((step % 8) + 8) % 8;
    }
    // Roaring wins over walking, so the dart of a feast does not show the walk.
    _shown_state = (_rising > 0.0 || _feasting) ? ROAR : (moving ? WALK : IDLE);
    const int count = STATES[static_cast<size_t>(_shown_state)].frames;
    const double rate = hunting ? 12.0 : 10.0;
    // The frame follows from the clock alone: at 1.25 seconds and a rate of 10, frame 12 of a
    // nine-frame state wraps to 3.
    _shown_frame = static_cast<int>(static_cast<int64_t>(std::floor(_time * rate)) % count);
    if (_sprite) {
        const auto& frames = _frames[static_cast<size_t>(_shown_state)][static_cast<size_t>(_facing)];
        // If the list is too short, the texture shown before stays.
        if (static_cast<size_t>(_shown_frame) < frames.size())
            _sprite->set_texture(frames[static_cast<size_t>(_shown_frame)]);
    }
    if (_aura) {
        Color c = _aura->get_modulate();
        // The alpha swings by 0.12 around its base, from 0.38 to 0.62 at rest and 0.58 to 0.82
        // while hunting, about once every 1.6 seconds.
        c.a = static_cast<float>((hunting ? 0.7 : 0.5) + 0.12 * std::sin(4.0 * _time));
        _aura->set_modulate(c);
    }
}
