// How a creature looks, on the host and on every co-op guest alike: flash and squash after a blow, the
// sheet and frame, the strike pose between physics ticks, the eye glow, the shadow, the health bars and
// the collapse; and the tick of a guest's copy, which animates itself from the replicated fields. Nothing
// here changes a rule of the game.
#include <algorithm>
#include <cmath>

#include "engine/core/math_funcs.h"
#include "engine/core/random.h"
#include "engine/render/shader_material.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "engine/scene/tween.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/style_box.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/nightmare_spider_tables.h"
#include "game/fx/combat_fx.h"

using namespace NightmareSpiderTables;

namespace {

// Frames per second on the _wobble clock: at 12, the seven frames of the hit sheet loop in about
// 0.58 s.
constexpr double HIT_FRAME_RATE = 12.0;
constexpr double IDLE_FRAME_RATE = 8.0;
// PHASE_WRAP times this is 4 * 1.5 = 6, the walk sheet's frame count, so the phase wraps exactly
// where the sheet does. Change one of the three alone and the walk jumps at each wrap.
constexpr double WALK_FRAMES_PER_PHASE = 1.5;
constexpr double PHASE_WRAP = 4.0;
constexpr double RECOIL_PHASE_RATE = 16.0;
constexpr double LUNGE_PHASE_RATE = 22.0;
// Phase units per second at WALK_PHASE_SPEED, scaled by the creature's speed in _animate: at speed
// 67 the walk shows 9 * 1.5 = 13.5 frames a second.
constexpr double WALK_PHASE_RATE = 9.0;
constexpr double WALK_PHASE_SPEED = 67.0;

constexpr Color CHIP_FILL{1.0f, 0.93f, 0.96f};
constexpr Color BAR_FRAME{0.09f, 0.06f, 0.11f, 0.85f};
constexpr Color BAR_BORDER{0.05f, 0.03f, 0.06f, 0.95f};
constexpr Color HEALTH_FILL = Color::hex_rgb(0xd0577f);
constexpr Color HEALTH_EDGE = Color::hex_rgb(0xff9ab9);
constexpr int BAR_CORNER = 2;

// A frame from a reading of a clock: whole part, wrapped or held within the sheet. Whatever a peer was
// sent, the frame stays on the sheet.
int cell(double x, int count, bool wrap) {
    // Tested first because converting NaN or infinity to int is undefined, and a count below 1
    // would give the clamp an upper bound under its lower one.
    if (!std::isfinite(x) || count < 1) return 0;
    double whole = std::floor(x);
    if (wrap) whole = std::fmod(whole, static_cast<double>(count));
    // fmod keeps the sign of its input, so with 7 frames a reading of -1 wraps to 6; without
    // wrapping it is held at 0. A reading of 7.0 gives 0 when wrapped and 6 when held.
    if (whole < 0.0) whole = wrap ? whole + count : 0.0;
    return static_cast<int>(std::clamp(whole, 0.0, static_cast<double>(count - 1)));
}

double lerp(double a, double b, double w) {
    return a + (b - a) * w;
}

// A zero or non-finite direction becomes straight down, so the strike pose has a unit vector to
// move along whatever _strike_direction holds.
Vector2 unit_or_down(Vector2 v) {
    const Vector2 n = v.normalized();
    return std::isfinite(n.x) && std::isfinite(n.y) && n != Vector2() ? n : Vector2(0.0f, 1.0f);
}

std::shared_ptr<StyleBoxFlat> flat(Color fill) {
    auto box = std::make_shared<StyleBoxFlat>();
    box->bg_color = fill;
    box->set_corner_radius_all(BAR_CORNER);
    return box;
}

ProgressBar* bar(std::shared_ptr<StyleBox> background, std::shared_ptr<StyleBox> fill, Vector2 size) {
    auto* b = new ProgressBar();
    b->set_show_percentage(false);
    b->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    b->add_theme_stylebox_override("background", std::move(background));
    b->add_theme_stylebox_override("fill", std::move(fill));
    b->set_material(CombatFx::unshaded());
    b->set_position(Vector2());
    b->set_size(size);
    return b;
}

}  // namespace

std::vector<Node*> NightmareSpider::net_local_visuals() {
    return {this};
}

// Offset in unscaled sheet pixels that puts the feet on the node's origin. The sprite itself sits
// at y = lift, so the lift is taken back out here: width 100 gives scale 0.667, and a lift of -20
// adds 30 sheet pixels, which are 20 on screen. Flipping moves the feet to the other side of the
// cell, hence the negated x.
Vector2 NightmareSpider::resting_offset() const {
    const double scale = _stats.width / SHEET_BODY;
    const float half = SHEET_CELL / 2.0f;
    Vector2 rest(half - SHEET_FEET.x,
                 half - SHEET_FEET.y - static_cast<float>(scale > 0.0 ? _stats.lift / scale : 0.0));
    if (_mirrored) rest.x = -rest.x;
    return rest;
}

// ---- art ----

void NightmareSpider::_build_bars() {
    // The bar is at its full 34 px from a _size of about 0.71 up, and never narrower than 20.4 px.
    const double width = BAR_WIDTH * std::clamp(_size * 1.4, 0.6, 1.0);
    const Vector2 size(static_cast<float>(width), static_cast<float>(BAR_HEIGHT));
    _bars = new Node2D();
    _bars->set_name("Bars");
    _bars->set_material(CombatFx::unshaded());
    _bars->set_position(Vector2(static_cast<float>(-width / 2.0), static_cast<float>(_stats.bar)));

    auto frame = flat(BAR_FRAME);
    frame->set_border_width_all(1);
    frame->border_color = BAR_BORDER;
    _chip_bar = bar(frame, flat(CHIP_FILL), size);
    _chip_bar->set_name("Chip");
    auto edge = flat(HEALTH_FILL);
    edge->border_width[SIDE_TOP] = 1;
    edge->border_color = HEALTH_EDGE;
    // The empty background lets the chip bar beneath show through wherever health is missing. This
    // needs the chip to be added first, as the loop below does.
    _health_bar = bar(std::make_shared<StyleBoxEmpty>(), edge, size);
    _health_bar->set_name("Health");
    for (ProgressBar* b : {_chip_bar, _health_bar}) {
        b->set_max(max_health);
        b->set_value(health);
        _bars->add_child(b);
    }
    add_child(_bars);
}

// ---- every tick ----

void NightmareSpider::_fade_flash(double delta) {
    // A freeze holds the flash at full; afterwards it fades over FLASH_SECONDS. The squash has no
    // such hold and runs down through the freeze.
    _flash = _freeze > 0.0 ? 1.0 : std::max(0.0, _flash - delta / FLASH_SECONDS);
    _squash = std::max(0.0, _squash - delta / SQUASH_SECONDS);
    if (!_overlay) return;
    // At rest the overlay would only draw the sprite a second time, thickening its soft edges.
    _overlay->set_visible(_flash > 0.0);
    auto material = std::dynamic_pointer_cast<ShaderMaterial>(_overlay->get_material());
    if (material && material->has_shader()) material->set_shader_parameter("amount", _flash);
}

// Shakes the sprite around its resting offset during a freeze. The offset is in sheet pixels, so
// dividing by the sprite's scale keeps the shake at 2.4 px across times _size on screen, whatever
// the scale. _animate leaves the offset alone meanwhile.
void NightmareSpider::_tremble() {
    if (!_sprite) return;
    Pcg32& rng = Random::shared();
    const double scale = _sprite_scale.x > 0.0f ? _sprite_scale.x : 1.0;
    const Vector2 shake(static_cast<float>(rng.randf_range(-TREMBLE_ACROSS, TREMBLE_ACROSS) * _size / scale),
                        static_cast<float>(rng.randf_range(-TREMBLE_UPDOWN, TREMBLE_UPDOWN) * _size / scale));
    _sprite->set_offset(resting_offset() + shake);
    _sync_overlay();
}

// Copies what the sprite shows to the flash overlay, and must follow every change of sheet, frame,
// offset or mirroring, or the flash would have another outline than the body. The grid goes before
// the frame, because a frame number counts the cells of that grid.
void NightmareSpider::_sync_overlay() {
    if (!_sprite || !_overlay) return;
    if (_overlay->get_texture() != _sprite->get_texture()) _overlay->set_texture(_sprite->get_texture());
    _overlay->set_hframes(_sprite->get_hframes());
    _overlay->set_vframes(_sprite->get_vframes());
    _overlay->set_frame(_sprite->get_frame());
    _overlay->set_offset(_sprite->get_offset());
    _overlay->set_flip_h(_sprite->is_flipped_h());
}

// Does nothing when the sheet is already shown. After a change the caller must set the frame,
// since the old number belonged to the other sheet.
void NightmareSpider::_set_sheet(int sheet) {
    if (!_sprite || sheet == _shown_sheet) return;
    _shown_sheet = sheet;
    _sprite->set_texture(_sheets[sheet]);
    _sprite->set_hframes(SHEET_COLUMNS);
    _sprite->set_vframes(sheet_rows(_sheets[sheet].get()));
}

// Picks sheet and frame by priority: snared, staggered, striking, walking, idle. The clocks
// advance even without a sprite, and _shown_frame is still recorded then.
void NightmareSpider::_animate(bool moved, double delta) {
    const bool striking = is_striking();
    double rate = 0.0;
    if (_snared > 0.0 || _stagger > 0.0)
        rate = RECOIL_PHASE_RATE;
    else if (striking && strike_time >= WINDUP)
        rate = LUNGE_PHASE_RATE;
    else if (moved)
        rate = WALK_PHASE_RATE * speed / WALK_PHASE_SPEED;
    _phase = std::fmod(_phase + delta * rate, PHASE_WRAP);
    // A NaN would survive every later addition and fmod, so the phase starts over instead.
    if (!std::isfinite(_phase)) _phase = 0.0;
    _wobble += delta;

    // Walking straight up or down keeps the mirroring it had.
    const Vector2 facing = striking ? _strike_direction : _heading;
    if (facing.x < -MIRROR_DEAD_ZONE)
        _mirrored = true;
    else if (facing.x > MIRROR_DEAD_ZONE)
        _mirrored = false;

    int sheet = SHEET_IDLE;
    int frame = 0;
    if (_snared > 0.0) {
        sheet = SHEET_HIT;
        frame = cell(_wobble * HIT_FRAME_RATE, SHEETS[SHEET_HIT].frames, true);
    } else if (_stagger > 0.0) {
        // A daunt longer than a stagger holds the first frame until its last stagger's worth.
        sheet = SHEET_HIT;
        // Counts up as the stagger runs out: with half of it left, 0.5 * 7 = 3.5 shows frame 3.
        frame = cell((1.0 - _stagger / STAGGER_SECONDS) * SHEETS[SHEET_HIT].frames, SHEETS[SHEET_HIT].frames, false);
    } else if (striking) {
        sheet = SHEET_ATTACK;
        // Frames 0 to 2 are the wind-up, 3 the lunge, 4 to 6 the recovery. At t = 0.18 the wind-up
        // reads 1.5 and shows frame 1; at t = 0.59 the recovery reads 1.5 and shows frame 5.
        const double t = strike_time;
        if (t < WINDUP)
            frame = cell(t / WINDUP * 3.0, 3, false);
        else if (t < WINDUP + LUNGE)
            frame = 3;
        else
            frame = std::min(6, 4 + cell((t - WINDUP - LUNGE) / RECOVER * 3.0, 3, false));
    } else if (moved) {
        sheet = SHEET_WALK;
        frame = cell(_phase * WALK_FRAMES_PER_PHASE, SHEETS[SHEET_WALK].frames, true);
    } else {
        frame = cell(_wobble * IDLE_FRAME_RATE, SHEETS[SHEET_IDLE].frames, true);
    }
    frame = std::clamp(frame, 0, SHEETS[sheet].frames - 1);

    _set_sheet(sheet);
    _shown_frame = frame;
    if (!_sprite) return;
    _sprite->set_frame(frame);
    _sprite->set_flip_h(_mirrored);
    if (_freeze <= 0.0) _sprite->set_offset(resting_offset());
    _sync_overlay();
}

// ---- every frame ----

void NightmareSpider::_process(double /*delta*/) {
    if (!_presenting || !_sprite) return;
    // The maximum can change without a blow, so it is compared every frame. Only the range is
    // updated here; the values move in _show_damage.
    if (_health_bar && _health_bar->get_max() != max_health) {
        _health_bar->set_max(max_health);
        _chip_bar->set_max(max_health);
    }
    _pose();
}

// Rebuilds position, scale, shadow and glow from the clocks on every frame, adding nothing to the
// last pose, so no drift can build up. At full squash the body is 20% wider and 16% flatter.
void NightmareSpider::_pose() {
    const double q = std::sin(_squash * Math::PI / 2.0);
    const Vector2 stretch(static_cast<float>(1.0 + 0.2 * q), static_cast<float>(1.0 - 0.16 * q));

    Vector2 offset;
    double glow = 0.0;
    if (is_striking()) {
        double t = strike_time;
        // Between ticks the pose runs on, except while the clock itself stands still.
        if (_bite_hold <= 0.0 && _freeze <= 0.0) {
            if (const SceneTree* tree = get_tree())
                t += tree->get_physics_interpolation_fraction() * tree->get_physics_delta();
        }
        // Until the bite is recorded the pose waits at the end of the lunge, so the time added
        // between ticks cannot show the recovery too early.
        if (!_bitten) t = std::min(t, WINDUP + LUNGE);
        const Vector2 d = unit_or_down(_strike_direction);
        const double lunge = _stats.lunge;
        if (t < WINDUP) {
            // The pull back and up is quick at first and then settles: at t = 0.18, p is 0.5 and e
            // is 0.875, so the body is 7 px back and about 7.9 px up, before _size. The sideways
            // tremble sets in after 55% of the wind-up.
            const double p = std::max(0.0, t) / WINDUP;
            const double e = 1.0 - std::pow(1.0 - p, 3.0);
            const double u = std::clamp((p - 0.55) / 0.45, 0.0, 1.0);
            const double tremble = std::sin(95.0 * t) * 0.8 * u * u * (3.0 - 2.0 * u);
            offset = -d * static_cast<float>(8.0 * e) + Vector2(static_cast<float>(tremble), static_cast<float>(-9.0 * e));
            glow = e;
        } else if (t < WINDUP + LUNGE) {
            // Starts from the -8 and -9 where the wind-up ended, so the body does not jump, and
            // speeds up: halfway through, k is 0.25, and a lunge of 16 stands at -2.
            const double k = std::pow((t - WINDUP) / LUNGE, 2.0);
            offset = d * static_cast<float>(lerp(-8.0, lunge, k)) + Vector2(0.0f, static_cast<float>(lerp(-9.0, 1.0, k)));
            glow = 1.0;
        } else {
            // Eases from the lunge's end point back to rest. At s = 0 it gives the same offset as
            // the lunge at k = 1, which is also the pose held while waiting for the bite.
            const double s = std::clamp((t - WINDUP - LUNGE) / RECOVER, 0.0, 1.0);
            const double b = s * s * (3.0 - 2.0 * s);
            offset = d * static_cast<float>(lerp(lunge, 0.0, b)) + Vector2(0.0f, static_cast<float>(lerp(1.0, 0.0, b)));
            glow = 1.0 - s;
        }
        offset *= static_cast<float>(_size);
    }

    const Vector2 pivot(0.0f, static_cast<float>(_stats.lift));
    _sprite->set_position(pivot + offset);
    _sprite->set_rotation(0.0);
    _sprite->set_scale(_sprite_scale * stretch);
    if (_shadow) {
        // A rising body shrinks its shadow: 9 px up gives 0.73, and it never goes below 0.7.
        _shadow->set_scale(_shadow_scale * static_cast<float>(std::clamp(1.0 + offset.y * 0.03, 0.7, 1.05)));
        _shadow->set_position(Vector2(offset.x * 0.6f, 2.0f));
    }
    if (_glow) {
        // From the sprite's position to the eyes. They are multiplied by the stretch too, so the
        // glow stays on them while the body is squashed.
        Vector2 eyes = _stats.eyes * _sprite_scale.x - pivot;
        if (_mirrored) eyes.x = -eyes.x;
        _glow->set_position(_sprite->get_position() + eyes * stretch);
        if (hunter) glow = std::max(glow, HUNTING_GLOW);
        Color tint = _glow->get_modulate();
        // The flicker multiplies the glow by 0.5 to 1, so a hunter at rest shows between 0.175 and
        // 0.35 alpha.
        tint.a = static_cast<float>(glow * (0.75 + 0.25 * std::sin(60.0 * _wobble)));
        _glow->set_modulate(tint);
    }
}

// ---- after blows ----

void NightmareSpider::_show_damage() {
    if (!_bars) return;
    _health_bar->set_max(max_health);
    _chip_bar->set_max(max_health);
    _health_bar->set_value(health);
    // Ends the running pop first, or two tweens would write the bars' scale and colour at once.
    if (_bar_pop) _bar_pop->kill();
    _bars->set_scale(Vector2(1.0f, 1.6f));
    _bar_pop = _bars->create_tween();
    if (_bar_pop) {
        _bar_pop->set_parallel(true);
        _bar_pop->tween_property(_bars, "modulate", Color(1, 1, 1, health == 0 ? 0.0f : 1.0f), 0.12);
        _bar_pop->tween_property(_bars, "scale", Vector2(1, 1), 0.2)
            ->set_trans(Tween::TRANS_BACK)
            ->set_ease(Tween::EASE_OUT);
    }
    // The pale chip lingers on the health just lost, then runs down to it.
    if (_drain) _drain->kill();
    // Each blow restarts the 0.3 s wait, so under quick blows the chip stays where it was and
    // shows their damage together.
    _drain = _chip_bar->create_tween();
    if (!_drain) return;
    _drain->tween_interval(0.3);
    _drain->tween_property(_chip_bar, "value", static_cast<double>(health), 0.28)
        ->set_trans(Tween::TRANS_QUAD)
        ->set_ease(Tween::EASE_IN);
}

// Plays the collapse once. Clearing _presenting stops _process from posing the sprite, so the
// squash and strike offset it left are reset here by hand. Without a sprite or a tween the node is
// freed at once.
void NightmareSpider::_present_death() {
    if (!_presenting) return;
    _presenting = false;
    strike_time = -1.0;
    if (_glow) _glow->hide();
    if (!_sprite) {
        queue_free();
        return;
    }
    _sprite->set_scale(_sprite_scale);
    _sprite->set_position(Vector2(0.0f, static_cast<float>(_stats.lift)));
    _sprite->set_rotation(0.0);
    _set_sheet(SHEET_DIE);
    _shown_frame = 0;
    _sprite->set_frame(0);
    _sprite->set_offset(resting_offset());
    _sync_overlay();

    std::shared_ptr<Tween> collapse = create_tween();
    if (!collapse) {
        queue_free();
        return;
    }
    const int frames = SHEETS[SHEET_DIE].frames;
    // The steps run one after another, about 1.85 s in all, and the last frees the node. The value
    // ends at 9, one past the last frame, and cell holds it at 8.
    collapse->tween_method(
        [this, frames](const ::Variant& v) {
            _shown_frame = cell(v.to_float(), frames, false);
            _sprite->set_frame(_shown_frame);
            _sync_overlay();
        },
        0.0, static_cast<double>(frames), COLLAPSE_FRAMES_SECONDS);
    collapse->tween_property(_sprite, "self_modulate", COLLAPSE_TINT, COLLAPSE_TINT_SECONDS);
    collapse->tween_interval(COLLAPSE_REST_SECONDS);
    collapse->tween_property(this, "modulate", Color(1, 1, 1, 0), COLLAPSE_FADE_SECONDS);
    collapse->tween_callback([this] { queue_free(); });
}

// ---- a guest's copy ----

void NightmareSpider::_present_replica(double delta) {
    // Comes before the dead check so that the flash of the lethal blow still fades; the rest is
    // skipped because the collapse then owns the sprite.
    _fade_flash(delta);
    if (dead) return;
    if (_bite_hold > 0.0)
        _bite_hold = _count_down(_bite_hold, delta);
    else if (is_striking())
        strike_time += delta;
    _stagger = _count_down(_stagger, delta);
    _snared = _count_down(_snared, delta);
    const Vector2 here = get_global_position();
    // The first tick has no earlier position and counts as standing.
    const bool moved = _last_position && here.distance_to(*_last_position) > REPLICA_MOVED;
    _last_position = here;
    _animate(moved && !is_striking(), delta);
}

void NightmareSpider::present_replicated(int64_t previous_health, bool was_dead) {
    if (health < previous_health) {
        // Flashes and pops its bars though no blow was dealt on this peer.
        _flash = 1.0;
        _squash = 1.0;
        // A zero delta fades nothing but shows the overlay and hands the full flash to its shader
        // now, without waiting for the next tick.
        _fade_flash(0.0);
        _sync_overlay();
        _show_damage();
    }
    // Needs the change from living to dead, so a repeated update does not start the collapse
    // again. A lethal update passes through both blocks.
    if (dead && !was_dead && _presenting) {
        _leave_the_living();
        _present_death();
    }
}
