/*
 * Turns a bound night clock into screen effects: a light that grows towards dawn, a stutter just
 * before a false one, and a timed reset when the night number moves on. Each frame _process
 * updates the dawn and glitch levels, and _present hands them to the two shaders. During a reset
 * the tween started by break_dawn drives glitch, flash and rewind instead, and _process leaves the
 * levels alone until _end_reset clears the resetting flag. Nothing runs until the node has entered
 * the tree and bind has given it a clock.
 */
#include "game/ui/dawn_glitch.h"

#include <algorithm>
#include <cmath>

#include "engine/core/clock.h"
#include "engine/core/random.h"
#include "engine/render/shader_material.h"
#include "engine/scene/canvas_layer.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "engine/scene/viewport.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "game/audio/sfx.h"
#include "game/ui/ui_style.h"
#include "game/world/follow_camera.h"
#include "game/world/survival.h"

QCLASS_IMPL(DawnGlitch)

namespace {

const StringName GLITCH_CUE{"glitch"};
const StringName TICK_CUE{"glitch_tick"};
constexpr double RESET_SHAKE = 0.45;

double smoothstep01(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3.0 - 2.0 * x);
}

ColorRect* full_screen_rect(const std::shared_ptr<ShaderMaterial>& material) {
    auto* rect = new ColorRect(Color(1, 1, 1, 1));
    rect->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    rect->set_material(material);
    rect->hide();
    return rect;
}

}  // namespace

// The reset tween addresses glitch, flash and rewind by these strings, so a renamed property must
// be renamed in break_dawn too.
void DawnGlitch::_bind(ClassInfo& info) {
    info.property("dawn", &DawnGlitch::dawn);
    info.property("glitch", &DawnGlitch::glitch);
    info.property("flash", &DawnGlitch::flash);
    info.property("rewind", &DawnGlitch::rewind);
    info.property("resetting", &DawnGlitch::resetting);
}

DawnGlitch::DawnGlitch() {
    set_name("DawnGlitch");
    // The dawn plays over a paused game too; while paused it only hides the glitch.
    set_process_mode(PROCESS_MODE_ALWAYS);
}

void DawnGlitch::_enter_tree() {
    Node::_enter_tree();
    // Entering the tree a second time must not build a second set of layers.
    if (!_built) _build();
}

void DawnGlitch::_build() {
    _built = true;
    _light_layer = new CanvasLayer();
    _light_layer->set_name("DawnLight");
    _light_layer->set_layer(LIGHT_LAYER);
    add_child(_light_layer);
    _light_material = ShaderMaterial::load(LIGHT_SHADER);
    _light = full_screen_rect(_light_material);
    _light_layer->add_child(_light);
    _light->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);

    _glitch_layer = new CanvasLayer();
    _glitch_layer->set_name("Glitch");
    _glitch_layer->set_layer(GLITCH_LAYER);
    add_child(_glitch_layer);
    _glitch_material = ShaderMaterial::load(GLITCH_SHADER);
    _glitch_rect = full_screen_rect(_glitch_material);
    _glitch_layer->add_child(_glitch_rect);
    _glitch_rect->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);

    _clock = new Label();
    _clock->set_name("Clock");
    _clock->set_text(DUSK_FACE);
    _clock->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);
    _clock->set_vertical_alignment(VERTICAL_ALIGNMENT_CENTER);
    _clock->add_theme_font_override("font", UiStyle::HEADING_FONT());
    _clock->add_theme_font_size_override("font_size", static_cast<int>(CLOCK_SIZE));
    _clock->add_theme_color_override("font_color", CLOCK_COLOR);
    _clock->add_theme_color_override("font_outline_color", CLOCK_OUTLINE);
    _clock->add_theme_constant_override("outline_size", 10);
    _clock->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    _clock->set_modulate(Color(1, 1, 1, 0));
    // As a child of the glitch rectangle the clock face is hidden along with it, so a pause or a
    // finished glitch needs no separate step for the label.
    _glitch_rect->add_child(_clock);
    _clock->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);
}

void DawnGlitch::bind(Survival* clock) {
    survival = clock;
    // Starting from the clock's present night keeps the first frame after binding from being taken
    // for a change of night.
    _last_night = clock ? clock->night : -1;
}

void DawnGlitch::_process(double delta) {
    SceneTree* tree = get_tree();
    Survival* clock = survival.get();
    if (!clock || !_built) return;
    if (tree && tree->is_paused()) {
        _glitch_rect->hide();
        return;
    }
    if (clock->night != _last_night) {
        // Only a step of exactly one night with the light already up counts as a false dawn. Going
        // from 2 to 3 with dawn at 0.8 breaks it; a jump from 2 to 4 is merely noted.
        if (clock->night == _last_night + 1 && dawn > 0.05) break_dawn();
        _last_night = clock->night;
    }
    const bool last_night = clock->night >= Survival::NIGHTS;
    const double seconds = clock->seconds_to_dawn();
    const bool ended = clock->over || clock->aubrel();
    // The light begins 11 s before dawn: at 5.5 s left the ratio and the eased target are both
    // 0.5. A run that has ended aims for 0.
    const double target = ended ? 0.0 : smoothstep01(1.0 - seconds / DAWN_SECONDS);
    if (!resetting) {
        const double step = DAWN_RATE * delta;
        // Moves towards the target by at most 2.0 a second, so even a sudden change from 1 to 0
        // takes half a second.
        dawn = dawn + std::clamp(target - dawn, -step, step);
        if (!last_night && !ended) {
            _stutter(delta, seconds);
        } else {
            // A stutter cut short (the run lost just before a dawn, a skip onto the last night) still fades
            // out instead of holding its last glitch until the world is gone.
            _spike = std::max(0.0, _spike - SPIKE_DECAY * delta);
            glitch = _spike;
        }
    }
    _present(delta);
}

// Nothing new starts until 2.8 s before dawn. At 1.4 s near is 0.5: spikes come at about 6.5 a
// second with a strength of 0.25 to 0.675, over a steady floor of 0.32 * 0.25 = 0.08. Scaling the
// chance by delta keeps that rate much the same at different frame rates.
void DawnGlitch::_stutter(double delta, double seconds) {
    const double near = std::clamp(1.0 - seconds / STUTTER_SECONDS, 0.0, 1.0);
    _spike = std::max(0.0, _spike - SPIKE_DECAY * delta);
    _tick_wait -= delta;
    Pcg32& random = Random::shared();
    if (near > 0.0 && random.randf() < delta * (2.0 + 9.0 * near)) {
        _spike = std::max(_spike, random.randf_range(0.25, 0.45 + 0.45 * near));
        // Spikes can come faster than this gap; the picture shows each one, but the sound is held
        // to one tick per 0.12 s.
        if (_tick_wait <= 0.0) {
            _tick_wait = TICK_GAP;
            Sfx::play_ui(TICK_CUE, this, -18.0 + 8.0 * near, random.randf_range(0.8, 1.3));
        }
    }
    glitch = std::max(0.32 * near * near, _spike);
}

void DawnGlitch::break_dawn() {
    resetting = true;
    dawn = 0.0;
    _spike = 0.0;
    Sfx::play_ui(GLITCH_CUE, this, -2.0, 0.75);
    Sfx::play_ui(GLITCH_CUE, this, -6.0, 0.5);
    if (SceneTree* tree = get_tree()) {
        Viewport* view = tree->get_root_viewport();
        // The view may be missing and the camera may be of another kind; either way the pointer is
        // null and only the shake is left out.
        if (auto* camera = view ? dynamic_cast<FollowCamera*>(view->get_camera_2d()) : nullptr)
            camera->add_trauma(RESET_SHAKE);
    }
    glitch = 1.0;
    flash = 0.85;
    rewind = 0.0;
    _face_wait = 0.0;
    _clock->set_modulate(Color(1, 1, 1, 1));
    // A reset still running would otherwise call _end_reset in the middle of the new one and cut
    // it short.
    if (_reset) _reset->kill();
    _reset = create_tween();
    if (!_reset) return;
    _reset->set_pause_mode(Tween::TWEEN_PAUSE_PROCESS)->set_parallel(true);
    _reset->tween_property(this, "flash", 0.0, 0.16)->set_ease(Tween::EASE_OUT);
    _reset->tween_property(this, "rewind", 1.0, 0.35)->set_trans(Tween::TRANS_SINE);
    // Tweeners of one parallel step take their start values when the step starts, not after their delays.
    _reset->tween_property(this, "rewind", 0.0, 0.5)
        ->from(1.0)
        ->set_trans(Tween::TRANS_SINE)
        ->set_ease(Tween::EASE_IN_OUT)
        ->set_delay(0.35);
    // The glitch holds at full for 0.35 s while the rewind rises, then falls over 1.35 s. The sum,
    // 1.7 s, equals RESET_SECONDS, when the callback ends the reset, so these times must change
    // together.
    _reset->tween_property(this, "glitch", 0.0, 1.35)
        ->from(1.0)
        ->set_trans(Tween::TRANS_QUAD)
        ->set_ease(Tween::EASE_IN)
        ->set_delay(0.35);
    _reset->tween_property(_clock, "modulate", Color(1, 1, 1, 0), 1.35)
        ->from(Color(1, 1, 1, 1))
        ->set_trans(Tween::TRANS_EXPO)
        ->set_ease(Tween::EASE_IN)
        ->set_delay(0.35);
    _reset->tween_callback([this] { _end_reset(); })->set_delay(RESET_SECONDS);
}

void DawnGlitch::_end_reset() {
    resetting = false;
    glitch = 0.0;
    flash = 0.0;
    rewind = 0.0;
}

void DawnGlitch::_present(double delta) {
    const bool lit = dawn > 0.002;
    _light->set_visible(lit);
    if (lit && _light_material) {
        _light_material->set_shader_parameter("amount", dawn);
        _light_material->set_shader_parameter("time_offset",
                                              static_cast<double>(Clock::get_ticks_usec()) / 1e6);
    }
    // Levels too faint to notice hide the whole rectangle, so the steps below are skipped when
    // there is no glitch to show.
    const bool shown = glitch > 0.004 || flash > 0.004;
    _glitch_rect->set_visible(shown);
    if (!shown) return;
    Pcg32& random = Random::shared();
    _seed_wait -= delta;
    // A new seed comes at most 26 times a second, and the frames in between keep the old one, so
    // the pattern jumps in steps and not on every frame.
    if (_seed_wait <= 0.0) {
        _seed_wait = 1.0 / SEED_RATE;
        _seed = random.randi_range(0, 9999);
    }
    if (_glitch_material) {
        _glitch_material->set_shader_parameter("intensity", glitch);
        _glitch_material->set_shader_parameter("seed", static_cast<double>(_seed));
        _glitch_material->set_shader_parameter("flash", flash);
        _glitch_material->set_shader_parameter("rewind", rewind);
    }
    // The stutter uses the same rectangle, but the clock face belongs to the reset alone.
    if (!resetting) return;
    _face_wait -= delta;
    if (_face_wait > 0.0) return;
    _face_wait = FACE_SECONDS;
    // While the glitch is strong a random face is drawn; the upper bound is size - 1 because the
    // range includes both ends. Below 0.55, about 1.26 s into the reset, the face settles on dusk.
    _clock->set_text(glitch < 0.55 ? String(DUSK_FACE)
                                   : String(CLOCK_FACES[static_cast<size_t>(random.randi_range(
                                         0, static_cast<int64_t>(CLOCK_FACES.size()) - 1))]));
    // The sideways jitter shrinks with the glitch: up to 12 either way at full strength, 6 at
    // half.
    _clock->set_position(Vector2(static_cast<float>(random.randf_range(-12.0, 12.0) * glitch), 0.0f));
}
