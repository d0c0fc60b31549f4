/*
 * Composes celebrations from four pieces: burst, ring, flash and banner. The shows (purchase,
 * prestige, tier) only choose and time them. Each piece becomes a child placed in screen pixels,
 * is animated by a tween or by its emitter, and is freed through a checked reference when its
 * tween or timer ends. Shows belong after `attach`, with the sheet in the tree, because sizes come
 * from the viewport and delayed steps from the tree's timers.
 */
#include "game/fx/pass_fx.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/render/gradient.h"
#include "engine/scene/cpu_particles2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "engine/scene/viewport.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/style_box.h"
#include "game/ui/ui_style.h"

QCLASS_IMPL(PassFx)

PassFx::PassFx() {
    set_name("PassFx");
    set_mouse_filter(MOUSE_FILTER_IGNORE);
    // Drawn from the screen's corner in screen pixels, whatever the host's layout and scale.
    set_as_top_level(true);
}

void PassFx::_enter_tree() {
    Control::_enter_tree();
    // The hall celebrates while the game behind the menu is paused.
    set_process_mode(PROCESS_MODE_ALWAYS);
}

PassFx* PassFx::attach(Control* host) {
    auto* fx = new PassFx();
    host->add_child(fx);
    fx->set_position(Vector2());
    // The deferred call runs later, when the sheet may already be freed, so it goes through a
    // checked reference instead of the raw pointer.
    ObjectRef<PassFx> self(fx);
    fx->call_deferred([self] {
        if (PassFx* f = self.get()) f->_fit();
    });
    return fx;
}

void PassFx::_fit() {
    set_position(Vector2());
    set_size(_screen());
}

// Outside the tree there is no viewport to ask, so the sheet's own size stands in.
Vector2 PassFx::_screen() const {
    Viewport* viewport = is_inside_tree() ? get_viewport() : nullptr;
    return viewport ? viewport->get_visible_rect().size : get_size();
}

std::shared_ptr<Tween> PassFx::_tween(Node* piece) {
    return piece->create_tween()->set_pause_mode(Tween::TWEEN_PAUSE_PROCESS)->set_ignore_time_scale(true);
}

void PassFx::_after(double seconds, std::function<void()> then) {
    SceneTree* tree = get_tree();
    // Without a tree nothing is scheduled, and `then` is dropped without being called.
    if (!tree) return;
    ObjectRef<PassFx> self(this);
    // The flags keep the timer running while paused, count it on frames instead of physics steps,
    // and make it ignore the time scale.
    std::shared_ptr<SceneTreeTimer> timer = tree->create_timer(seconds, true, false, true);
    // The check on `self` is what allows callers to capture a bare `this` in `then`, as `tier`
    // does.
    timer->timeout.connect([self, then = std::move(then)] {
        if (self.get()) then();
    });
}

void PassFx::purchase(Vector2 at, Color tint) {
    burst(at, tint, 22, 190.0);
    ring(at, tint, 70.0, 0.45);
}

void PassFx::prestige(Vector2 at, Color tint, int64_t level) {
    // Later children draw over earlier ones, so the flash goes first to lie under the sparks,
    // rings and banner.
    flash(tint.with_alpha(0.35f), 0.5);
    burst(at, tint, 70, 340.0);
    burst(at, Color(1, 1, 1), 30, 220.0);
    ring(at, tint, 150.0, 0.7);
    ring(at, Color(1, 1, 1), 230.0, 0.9);
    banner(fmt::format("PRESTIGE {}", level), tint, 64, 1.9);
}

void PassFx::tier(Vector2 at, Color tint, int64_t level) {
    flash(WARM_WHITE.with_alpha(0.85f), 1.1);
    banner("PRESTIGE TIER", PALE_GOLD, 54, 3.2, -64.0);
    banner(fmt::format("{}", level), tint, 140, 3.2, 48.0);
    // The waves walk from the crown toward the middle of the screen; even the first waits for its timer.
    for (int wave = 0; wave < TIER_WAVES; ++wave) {
        // The point is worked out when the timer fires, from the screen size at that moment. The
        // fifth wave (index 4) starts at 0.88 s, four fifths of the way to the middle, with spark
        // speed 580 and ring radius 460. Even waves burst in the tint, odd ones in pale gold.
        _after(wave * TIER_WAVE_GAP, [this, at, tint, wave] {
            Vector2 point = at.lerp(_screen() * 0.5f, static_cast<float>(wave) / TIER_WAVES);
            burst(point, wave % 2 == 0 ? tint : PALE_GOLD, 80, 420.0 + 40.0 * wave);
            ring(point, tint, 180.0 + 70.0 * wave, 0.9);
        });
    }
}

void PassFx::burst(Vector2 at, Color tint, int count, double speed) {
    auto* sparks = new CPUParticles2D();
    sparks->set_name("Burst");
    sparks->set_amount(std::max(1, count));
    sparks->set_lifetime(SPARK_LIFE);
    sparks->set_one_shot(true);
    sparks->set_explosiveness(1.0f);
    sparks->local_coords = false;
    // Every direction: half a turn each side of straight up.
    sparks->direction = Vector2(0, -1);
    sparks->spread = 180.0f;
    sparks->initial_velocity_min = static_cast<float>(speed * 0.35);
    sparks->initial_velocity_max = static_cast<float>(speed);
    sparks->damping_min = 40.0f;
    sparks->damping_max = 90.0f;
    sparks->gravity = Vector2(0, static_cast<float>(SPARK_GRAVITY));
    sparks->scale_amount_min = 2.0f;
    sparks->scale_amount_max = 5.0f;
    // Sparks start halfway between the tint and white, fully opaque whatever the tint's own alpha,
    // and the ramp then takes them to the transparent tint.
    Color bright = tint.lerp(Color(1, 1, 1), 0.5f).with_alpha(1.0f);
    sparks->color_ramp = std::make_shared<Gradient>(
        std::vector<Gradient::Stop>{{0.0f, bright}, {1.0f, tint.with_alpha(0.0f)}});
    add_child(sparks);
    sparks->set_position(at);
    ObjectRef<CPUParticles2D> done(sparks);
    // The emitter is freed by timer after 0.9 + 0.3 = 1.2 s, once its sparks have run out.
    _after(SPARK_LIFE + EMITTER_GRACE, [done] {
        if (CPUParticles2D* s = done.get()) s->queue_free();
    });
}

void PassFx::ring(Vector2 at, Color tint, double radius, double seconds) {
    auto* circle = new Panel();
    circle->set_name("Ring");
    circle->set_mouse_filter(MOUSE_FILTER_IGNORE);
    auto style = std::make_shared<StyleBoxFlat>();
    style->bg_color = Color(0, 0, 0, 0);
    style->draw_center = false;
    style->border_color = tint;
    style->set_border_width_all(static_cast<int>(RING_BORDER));
    // A corner radius of 128 on a 256 square rounds the panel into a circle, and with the centre
    // undrawn only the border shows.
    style->set_corner_radius_all(static_cast<int>(RING_SIDE / 2));
    circle->add_theme_stylebox_override("panel", style);
    add_child(circle);
    circle->set_size(Vector2(RING_SIDE, RING_SIDE));
    circle->set_position(at - Vector2(RING_SIDE, RING_SIDE) * 0.5f);
    // Scaling happens around the pivot, so it has to be the panel's middle for the ring to stay
    // centred on `at` as it grows.
    circle->set_pivot_offset(Vector2(RING_SIDE, RING_SIDE) * 0.5f);
    circle->set_scale(Vector2(RING_START, RING_START));
    // The ring grows by scaling, not resizing: a radius of 70 needs 70 / 128 ≈ 0.55. The border
    // scales along with it, so wider rings also get thicker lines.
    auto grow = static_cast<float>(radius / (RING_SIDE / 2));
    std::shared_ptr<Tween> tween = _tween(circle)->set_parallel(true);
    tween->tween_property(circle, "scale", Vector2(grow, grow), seconds)
        ->set_trans(Tween::TRANS_CUBIC)
        ->set_ease(Tween::EASE_OUT);
    tween->tween_property(circle, "modulate", Color(1, 1, 1, 0), seconds);
    ObjectRef<Panel> done(circle);
    // The tween finishes after both parallel steps, by which time the ring is fully transparent.
    tween->finished.connect([done] {
        if (Panel* c = done.get()) c->queue_free();
    });
}

void PassFx::flash(Color tint, double seconds) {
    auto* sheet = new ColorRect(tint);
    sheet->set_name("Flash");
    sheet->set_mouse_filter(MOUSE_FILTER_IGNORE);
    add_child(sheet);
    sheet->set_position(Vector2());
    sheet->set_size(_screen());
    std::shared_ptr<Tween> tween = _tween(sheet);
    // Modulate multiplies the sheet's own colour, so a tint with alpha 0.35 starts at that
    // strength and fades from there to nothing.
    tween->tween_property(sheet, "modulate", Color(1, 1, 1, 0), seconds);
    ObjectRef<ColorRect> done(sheet);
    tween->finished.connect([done] {
        if (ColorRect* s = done.get()) s->queue_free();
    });
}

void PassFx::banner(const String& text, Color tint, int font_px, double seconds, double shift) {
    Vector2 screen = _screen();
    auto* label = new Label(text);
    label->set_name("Banner");
    label->set_mouse_filter(MOUSE_FILTER_IGNORE);
    label->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);
    label->set_vertical_alignment(VERTICAL_ALIGNMENT_CENTER);
    label->add_theme_font_override("font", UiStyle::HEADING_FONT());
    label->add_theme_font_size_override("font_size", font_px);
    label->add_theme_color_override("font_color", tint);
    label->add_theme_color_override("font_outline_color", BANNER_OUTLINE);
    // The outline grows with the font but is at least 6: a 64 px font gets 10, and fonts under 42
    // px get 6.
    label->add_theme_constant_override("outline_size", std::max(6, font_px / 6));
    add_child(label);
    // The label spans the whole screen width, so its centred text sits in the middle. On a screen
    // 1080 high, a 64 px font gives a height of 102.4 and a top edge at 488.8 when `shift` is 0.
    Vector2 size(screen.x, 1.6f * static_cast<float>(font_px));
    label->set_size(size);
    label->set_position(Vector2(0.0f, (screen.y - size.y) * 0.5f + static_cast<float>(shift)));
    label->set_pivot_offset(size * 0.5f);
    label->set_scale(Vector2(BANNER_START, BANNER_START));
    label->set_modulate(Color(1, 1, 1, 0));
    // Two tweens run on the label side by side, and both write modulate. They don't clash as long
    // as `seconds` is at least 0.9: the fade then begins at 0.35 s or later, after the fade-in has
    // ended at 0.2 s.
    std::shared_ptr<Tween> arrive = _tween(label)->set_parallel(true);
    // The back curve overshoots, so the text shrinks slightly below full size before settling.
    arrive->tween_property(label, "scale", Vector2(1, 1), BANNER_GROW)
        ->set_trans(Tween::TRANS_BACK)
        ->set_ease(Tween::EASE_OUT);
    arrive->tween_property(label, "modulate", Color(1, 1, 1, 1), BANNER_APPEAR);
    // It holds until the last 0.55 s of its life, then fades and is gone exactly at `seconds`.
    std::shared_ptr<Tween> leave = _tween(label);
    // A banner of 1.9 s waits 1.35 s here. The floor keeps the wait from going negative for very
    // short ones.
    leave->tween_interval(std::max(0.0, seconds - BANNER_FADE));
    leave->tween_property(label, "modulate", Color(1, 1, 1, 0), BANNER_FADE);
    ObjectRef<Label> done(label);
    leave->finished.connect([done] {
        if (Label* l = done.get()) l->queue_free();
    });
}
