/*
 * Shows the nights left, the clock time, its speed and the time to dawn, all read from a Survival
 * clock. The constructor builds the labels once and leaves the panel hidden; bind connects the
 * clock's signals, and refresh rewrites the labels when the time or the speed changes. Visibility
 * is a separate matter, polled from NightWatch in _process, so the signals go on updating the
 * texts while the panel is hidden.
 */
#include "game/ui/night_panel.h"

#include <algorithm>
#include <cmath>

#include <fmt/printf.h>

#include "engine/ui/box_container.h"
#include "engine/ui/label.h"
#include "game/building/night_watch.h"
#include "game/ui/ui_style.h"
#include "game/world/survival.h"

QCLASS_IMPL(NightPanel)

namespace {

constexpr int NIGHT_SIZE = 17;
constexpr int CLOCK_SIZE = 14;
constexpr int SPEED_SIZE = 12;
constexpr int DAWN_SIZE = 11;
constexpr int CLOCK_GAP = 10;
const Color NIGHT_PULSE(1.0f, 0.8f, 0.95f);
constexpr float NIGHT_PULSE_SCALE = 1.2f;
const Color SPEED_PULSE(1.0f, 0.86f, 0.5f);
constexpr float SPEED_PULSE_SCALE = 1.3f;
const Color SHOWN_PULSE(1.0f, 0.9f, 0.7f);
const Color UNTINTED(1.0f, 1.0f, 1.0f);
// Hours × 60 may land a hair above a whole minute (11.91666… hours is 715.00000000001 minutes); that hair
// is float error, not a minute more.
constexpr double MINUTE_EPSILON = 1e-6;

}  // namespace

NightPanel::NightPanel() {
    set_name("NightPanel");
    add_theme_stylebox_override("panel", UiStyle::panel());
    set_mouse_filter(MOUSE_FILTER_IGNORE);
    set_custom_minimum_size(Vector2(MIN_WIDTH, 0.0f));
    set_visible(false);
    auto* column = new VBoxContainer();
    column->add_theme_constant_override("separation", 0);
    column->set_mouse_filter(MOUSE_FILTER_IGNORE);
    _night = UiStyle::label(String(), NIGHT_SIZE);
    _night->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);
    column->add_child(_night);
    auto* row = new HBoxContainer();
    row->set_alignment(BoxContainer::ALIGNMENT_CENTER);
    row->add_theme_constant_override("separation", CLOCK_GAP);
    row->set_mouse_filter(MOUSE_FILTER_IGNORE);
    _clock = UiStyle::label(String(), CLOCK_SIZE, UiStyle::ACCENT);
    _speed = UiStyle::label(String(), SPEED_SIZE, UiStyle::MUTED);
    _speed->set_visible(false);
    row->add_child(_clock);
    row->add_child(_speed);
    column->add_child(row);
    _dawn = UiStyle::label(String(), DAWN_SIZE, UiStyle::MUTED);
    _dawn->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);
    column->add_child(_dawn);
    add_child(column);
}

String NightPanel::remaining_text(int64_t nights) {
    // The int64_t is fine with a plain %d, because fmt takes the width from the argument's type.
    return nights == 1 ? String("1 NIGHT REMAINS") : String(fmt::sprintf("%d NIGHTS REMAIN", nights));
}

String NightPanel::dawn_text(double hours_left, bool last_night) {
    // A NaN or infinite value becomes 0, since converting one to int64_t is undefined.
    const double hours = std::isfinite(hours_left) ? std::max(0.0, hours_left) : 0.0;
    // Rounding up keeps a started minute on show: 0.01 hours is 0.6 minutes and reads 0h 01m.
    const auto minutes = static_cast<int64_t>(std::ceil(hours * 60.0 - MINUTE_EPSILON));
    const int64_t whole = std::max<int64_t>(0, minutes);
    return fmt::sprintf("%s in %dh %02dm", last_night ? "Aubrel" : "Dawn", whole / 60, whole % 60);
}

void NightPanel::bind(Survival* clock) {
    _clock_source = ObjectRef<Survival>(clock);
    if (clock) {
        clock->clock_changed.connect([this](int64_t, double) { refresh(); }, this);
        clock->night_began.connect(this, &NightPanel::_on_night_began);
        clock->speed_changed.connect(this, &NightPanel::_on_speed_changed);
    }
    // With a null clock, refresh returns at once and the labels keep their texts.
    refresh();
}

void NightPanel::_on_night_began(int64_t) {
    UiStyle::pulse(_night, NIGHT_PULSE, NIGHT_PULSE_SCALE);
}

void NightPanel::_on_speed_changed(double) {
    // The text and visibility are set before the pulse, so the label flashes with the new speed.
    refresh();
    UiStyle::pulse(_speed, SPEED_PULSE, SPEED_PULSE_SCALE);
}

void NightPanel::refresh() {
    const Survival* clock = _clock_source.get();
    if (!clock) return;
    if (clock->aubrel()) {
        _night->set_text("AUBREL");
        _clock->set_text("Daylight");
        _speed->set_visible(false);
        _dawn->set_text("The long night is over");
        // The last hour before dawn may have left the line tinted, so the tint is cleared here
        // too.
        _dawn->set_modulate(UNTINTED);
        return;
    }
    _night->set_text(remaining_text(clock->nights_remaining()));
    _clock->set_text(Survival::clock_text(clock->hours));
    _speed->set_text(fmt::sprintf("×%.2f", clock->speed));
    // The speed is shown only when it differs from normal: 1.5 reads ×1.50, while exactly 1.0
    // hides the label.
    _speed->set_visible(clock->speed != 1.0);
    const double left = clock->hours_to_dawn();
    _dawn->set_text(dawn_text(left, clock->night >= Survival::NIGHTS));
    _dawn->set_modulate(left < 1.0 ? DAWN_NEAR : UNTINTED);
}

void NightPanel::_process(double) {
    const bool stands = NightWatch::standing(get_tree());
    // Going on only when the state flips makes the pulse mark the moment of appearing instead of
    // restarting every frame.
    if (stands == is_visible()) return;
    set_visible(stands);
    if (!stands) return;
    refresh();
    UiStyle::pulse(this, SHOWN_PULSE, 1.0f);
}
