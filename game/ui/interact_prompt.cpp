/*
 * Shows a key cap and a target's line above that target, and keeps both current while the target
 * lives. A change of focus enters through show_for, which reads the text, sizes the panel, places
 * it and starts a fade. From then on _process reads the line again and moves the panel with the
 * target. The panel must be fitted before it is placed, since its position is worked out from its
 * size.
 */
#include "game/ui/interact_prompt.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/node2d.h"
#include "engine/scene/tween.h"
#include "engine/ui/box_container.h"
#include "engine/ui/label.h"
#include "engine/ui/style_box.h"
#include "game/actors/interactable.h"
#include "game/ui/fire_gauge.h"
#include "game/ui/ui_style.h"

QCLASS_IMPL(InteractPrompt)

namespace {

const Color FILL(0.03f, 0.035f, 0.045f, 0.82f);
constexpr float BORDER_ALPHA = 0.35f;
constexpr int CORNER = 4;
constexpr float MARGIN = 5.0f;
constexpr float MARGIN_LEFT = 7.0f;
constexpr float MARGIN_RIGHT = 9.0f;
constexpr int ROW_GAP = 7;
constexpr int TEXT_SIZE = 12;

}  // namespace

InteractPrompt::InteractPrompt() {
    set_name("InteractPrompt");
    auto box = UiStyle::panel(FILL, UiStyle::ACCENT.with_alpha(BORDER_ALPHA), CORNER);
    box->set_content_margin_all(MARGIN);
    box->set_content_margin(SIDE_LEFT, MARGIN_LEFT);
    box->set_content_margin(SIDE_RIGHT, MARGIN_RIGHT);
    add_theme_stylebox_override("panel", box);
    set_mouse_filter(MOUSE_FILTER_IGNORE);
    set_modulate(Color(1, 1, 1, 0));
    auto* row = new HBoxContainer();
    row->add_theme_constant_override("separation", ROW_GAP);
    row->set_mouse_filter(MOUSE_FILTER_IGNORE);
    row->add_child(UiStyle::key_cap(KEY));
    _label = UiStyle::label(String(), TEXT_SIZE);
    row->add_child(_label);
    add_child(row);
}

// With no target, the text and position are left alone, so the old prompt fades out where it
// stood. The running fade is stopped first so that two do not drive the same modulate.
void InteractPrompt::show_for(Node* target) {
    if (_fade) _fade->kill();
    if (!target) {
        _fade_to(0.0f, FADE_OUT_SECONDS);
        _target = ObjectRef<Node>();
        return;
    }
    _target = ObjectRef<Node>(target);
    _text = _read();
    _label->set_text(_text);
    _fit();
    _place();
    _fade_to(1.0f, FADE_IN_SECONDS);
}

void InteractPrompt::_process(double) {
    if (!_target.get()) return;
    const String now = _read();
    // Refits only when the line has changed; the position is renewed every frame regardless.
    if (now != _text) {
        _text = now;
        _label->set_text(_text);
        _fit();
    }
    _place();
}

String InteractPrompt::_read() const {
    const auto* offer = dynamic_cast<const Interactable*>(_target.get());
    return offer ? offer->interact_text() : String();
}

void InteractPrompt::_fit() {
    set_size(get_combined_minimum_size());
}

// For an origin at (400, 300) and a size of 100 by 30, the bottom is 300 - 46 = 254 and the
// position (350, 224). A gauge title at y 230 lifts the bottom to 226 and the position to 196.
void InteractPrompt::_place() {
    const auto* at = dynamic_cast<const Node2D*>(_target.get());
    if (!at || !at->is_inside_tree()) return;
    const Vector2 screen = at->get_global_transform_with_canvas().get_origin();
    const Vector2 size = get_size();
    float bottom = screen.y - LIFT;
    // The fire's gauge floats where the prompt would: the prompt goes above it, so that the life the
    // player is about to feed stays readable.
    if (const auto* gauge = at->get_node_as<FireGauge>("FireGauge"); gauge && gauge->is_visible_in_tree()) {
        if (const Label* title = gauge->get_title())
            bottom = std::min(bottom, title->get_global_transform_with_canvas().get_origin().y - GAUGE_GAP);
    }
    set_position(Vector2(std::round(screen.x - size.x / 2.0f), std::round(bottom - size.y)));
}

// Starts from the current alpha, so a fade cut short turns round without a jump. If no tween can
// be made, the final alpha is set directly.
void InteractPrompt::_fade_to(float alpha, double seconds) {
    _fade = create_tween();
    if (!_fade) {
        set_modulate(Color(1, 1, 1, alpha));
        return;
    }
    _fade->tween_property(this, "modulate", Color(1, 1, 1, alpha), seconds);
}
