/*
 * Draws the fire's life as a bar with two lines of text, reading everything from the Campfire it
 * refers to. Each frame, and on entering the tree or when the fire is fed, one update rebuilds the
 * texts, moves the trailing chip and decides whether to redraw. Drawing then uses only the stored
 * shares and the blink clock, never the fire itself. The fire has to be set before the gauge
 * enters the tree, because the signal is connected there.
 */
#include "game/ui/fire_gauge.h"

#include <algorithm>
#include <cmath>

#include <fmt/printf.h>

#include "engine/ui/label.h"
#include "game/fx/combat_fx.h"
#include "game/props/campfire.h"
#include "game/ui/ui_style.h"

QCLASS_IMPL(FireGauge)

namespace {

// Above the world's ordinary content, with the floating texts.
constexpr int ABOVE_WORLD_Z = 20;
constexpr int OUTLINE_SIZE = 4;
constexpr float TITLE_ABOVE = 21.0f;
constexpr float VALUE_BELOW = 1.0f;
constexpr int SMALLEST_TEXT = 8;
const Color TITLE_PULSE(1.0f, 0.86f, 0.5f);
constexpr float TITLE_PULSE_SCALE = 1.1f;

// Builds one line of text in a 200 wide box starting at x -100, so it stays centred over the
// gauge's origin whatever it says. The font size is set before the height is measured, since the
// height depends on it.
Label* gauge_text(int design_size, float top, Color tint) {
    auto* text = UiStyle::label(String(), design_size, tint);
    text->add_theme_font_size_override("font_size", std::max(SMALLEST_TEXT, UiStyle::text_size(design_size) - 1));
    text->add_theme_color_override("font_outline_color", FireGauge::OUTLINE);
    text->add_theme_constant_override("outline_size", OUTLINE_SIZE);
    text->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);
    text->set_material(CombatFx::unshaded());
    text->set_size(Vector2(FireGauge::TEXT_BOX_WIDTH, text->get_combined_minimum_size().y));
    text->set_position(Vector2(-FireGauge::TEXT_BOX_WIDTH / 2.0f, top));
    return text;
}

}  // namespace

FireGauge* FireGauge::create(Campfire* fire) {
    auto* gauge = new FireGauge();
    gauge->set_name("FireGauge");
    gauge->fire = ObjectRef<Campfire>(fire);
    gauge->set_position(Vector2(0.0f, LIFT));
    gauge->set_z_index(ABOVE_WORLD_Z);
    // Read over the firelight and the night alike.
    gauge->set_material(CombatFx::unshaded());
    gauge->_title = gauge_text(10, -TITLE_ABOVE, TITLE_TINT);
    gauge->_title->set_name("Title");
    gauge->add_child(gauge->_title);
    gauge->_value = gauge_text(9, HEIGHT + VALUE_BELOW, UiStyle::TEXT);
    gauge->_value->set_name("Value");
    gauge->add_child(gauge->_value);
    return gauge;
}

void FireGauge::_enter_tree() {
    Campfire* f = fire.get();
    // Entering the tree again must not connect a second time, or one feeding would pulse the title
    // twice.
    if (f && !_connected) {
        _connected = true;
        f->fed_changed.connect(this, &FireGauge::_on_fed);
    }
    _update(0.0);
}

// The zero step refreshes the texts and the bar at once without letting the chip fall.
void FireGauge::_on_fed(int64_t, int64_t) {
    _update(0.0);
    UiStyle::pulse(_title, TITLE_PULSE, TITLE_PULSE_SCALE);
}

void FireGauge::_process(double delta) {
    if (!fire.get()) return;
    _time += delta;
    _update(delta);
}

void FireGauge::_update(double delta) {
    const Campfire* f = fire.get();
    if (!f) return;
    String title;
    if (f->out)
        title = "FIRE OUT   FEED IT WOOD";
    else if (const int64_t wood = f->wood_to_next_level(); wood > 0)
        title = fmt::sprintf("FIRE  LV %d   %d WOOD TO LV %d", f->level, wood, f->level + 1);
    else
        title = fmt::sprintf("FIRE  LV %d   (MAX)", f->level);
    // Life is rounded up, so a fire with 0.2 left reads 1 and not 0.
    const String value = fmt::sprintf("%d / %d", static_cast<int64_t>(std::ceil(f->life)),
                                      static_cast<int64_t>(std::llround(f->max_life)));
    if (_title && _title->get_text() != title) _title->set_text(title);
    if (_value && _value->get_text() != value) _value->set_text(value);

    // The floor of 1 keeps a zero maximum from dividing by zero.
    const double share = std::clamp(f->life / std::max(1.0, f->max_life), 0.0, 1.0);
    // A gain lifts the chip at once; a loss lets it sink. From 1.0 to 0.7 takes half a second at
    // 0.6 per second.
    if (share > _chip)
        _chip = share;
    else
        _chip = std::max(share, _chip - CHIP_FALL * delta);
    // A low bar redraws even when its share stands still, because the blink changes its colour.
    _redrew = share != _shown || _chip > share || share <= LOW;
    if (_redrew) queue_redraw();
    _shown = share;
}

// The sine is mapped to 0 to 1, giving one blink in about 0.9 seconds.
Color FireGauge::fill_color() const {
    if (!(_shown > 0.0 && _shown <= LOW)) return FILL;
    const auto blend = static_cast<float>(0.5 + 0.5 * std::sin(BLINK_RATE * _time));
    return FILL.lerp(WARNING, blend);
}

void FireGauge::_draw() {
    const float left = -WIDTH / 2.0f;
    draw_rect(Rect2(left - 1.0f, -1.0f, WIDTH + 2.0f, HEIGHT + 2.0f), BACKDROP);
    const double shown = std::max(0.0, _shown);
    // The chip is drawn before the fill and from the same left edge, so only the part past the
    // fill shows: with shares of 0.7 and 0.5, the last 18.4 units.
    if (_chip > 0.0) draw_rect(Rect2(left, 0.0f, static_cast<float>(_chip) * WIDTH, HEIGHT), CHIP);
    if (shown > 0.0) {
        const float length = static_cast<float>(shown) * WIDTH;
        draw_rect(Rect2(left, 0.0f, length, HEIGHT), fill_color());
        draw_rect(Rect2(left, 0.0f, length, 1.0f), EDGE);
    }
}
