/*
 * Shows a queue of spoken lines one at a time in a box above the speaker. The box is built on
 * first entering the tree and starts hidden. speak fills the queue, and _next_line moves its front
 * into the label and sets the time left; _process counts that down, then calls _next_line again
 * until the queue is empty and the box hides. While a line shows, _place runs each frame to follow
 * the speaker and fade the box.
 */
#include "game/ui/npc_speech.h"

#include <algorithm>

#include "engine/core/text.h"
#include "engine/scene/canvas_layer.h"
#include "engine/scene/viewport.h"
#include "engine/ui/box_container.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "game/ui/ui_style.h"

QCLASS_IMPL(NpcSpeech)

void NpcSpeech::_bind(ClassInfo& info) {
    info.property("speaker", &NpcSpeech::speaker);
    // Speakers reach the box by name, without knowing its class.
    info.method("speak", [](Object& self, const Array& args) {
        // A call with no argument, or with something other than an array, is ignored and leaves
        // the current speech running.
        if (!args.empty() && args[0].get_type() == Variant::ARRAY)
            static_cast<NpcSpeech&>(self).speak(args[0].to_array());
        return Variant();
    });
}

NpcSpeech::NpcSpeech() {
    set_name("Speech");
}

double NpcSpeech::seconds_for(const String& line) {
    // The minimum covers lines up to 46 characters (46 × 0.065 = 2.99 s); 100 characters stay for
    // 6.5 s.
    return std::max(MIN_SECONDS, SECONDS_PER_CHARACTER * static_cast<double>(Text::length(line)));
}

void NpcSpeech::_enter_tree() {
    // A node that leaves the tree and enters again keeps its first box, so no second layer is
    // added.
    if (_layer) return;
    _layer = new CanvasLayer();
    _layer->set_name("Layer");
    _layer->set_layer(LAYER);
    add_child(_layer);
    _box = new PanelContainer();
    _box->set_name("Box");
    _box->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    _box->add_theme_stylebox_override("panel", UiStyle::panel(FILL));
    auto* column = new VBoxContainer();
    column->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    Label* name = UiStyle::label(speaker, 11, UiStyle::ACCENT);
    name->set_name("Speaker");
    name->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    column->add_child(name);
    _line = UiStyle::label("", 15);
    _line->set_name("Line");
    _line->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    _line->set_custom_minimum_size(Vector2(LINE_WIDTH, 0.0f));
    _line->set_autowrap_mode(Label::AUTOWRAP_WORD);
    column->add_child(_line);
    _box->add_child(column);
    _box->hide();
    _layer->add_child(_box);
}

bool NpcSpeech::is_showing() const {
    return _box && _box->is_visible();
}

String NpcSpeech::get_line() const {
    return _line ? _line->get_text() : String();
}

void NpcSpeech::speak(const Array& dialogue) {
    // Clearing first drops the rest of an earlier speech. Entries that are not strings are
    // skipped, so a list without any text ends up hiding the box.
    _lines.clear();
    for (const Variant& line : dialogue)
        if (line.is_string()) _lines.push_back(line.to_string());
    _next_line();
}

void NpcSpeech::_next_line() {
    if (!_box) return;
    if (_lines.empty()) {
        _time_left = 0.0;
        _box->hide();
        return;
    }
    const String line = _lines.front();
    _lines.pop_front();
    _line->set_text(line);
    // Each line starts with its full time; what the last frame overshot is not carried over.
    _time_left = seconds_for(line);
    // Shrunk to its content: the wrapped height is known only once the width is laid out.
    for (int pass = 0; pass < 2; ++pass) {
        _box->set_size(Vector2());
        _box->update_layout();
    }
    _box->set_modulate(Color(1, 1, 1, 1));
    _box->show();
    _place();
}

void NpcSpeech::_place() {
    Viewport* viewport = get_viewport();
    if (!viewport || !_box) return;
    auto* speaker_node = dynamic_cast<Node2D*>(get_parent());
    const Vector2 origin = speaker_node ? speaker_node->get_global_position() : get_global_position();
    // The box sits on its own canvas layer, so the world point must be turned into screen
    // coordinates. LIFT is taken off before that, in world units, and so scales with the camera's
    // zoom.
    const Vector2 head = get_canvas_transform().xform(origin - Vector2(0.0f, LIFT));
    const Vector2 size = _box->get_size();
    const Vector2 screen = viewport->get_visible_rect().size;
    Vector2 corner(head.x - size.x / 2, head.y - size.y);
    // Kept inside the screen; a box larger than the screen keeps its corner at the margin.
    corner.x = std::max(MARGIN, std::min(corner.x, screen.x - MARGIN - size.x));
    // With a screen 600 high and a box 100 high, a corner at -30 moves to 8 and one at 550 moves
    // to 492.
    corner.y = std::max(MARGIN, std::min(corner.y, screen.y - MARGIN - size.y));
    _box->set_position(corner);
    // Opacity stays full until the last 0.3 s, then falls evenly: 0.15 s left gives 0.5.
    _box->set_modulate(Color(1, 1, 1, static_cast<float>(std::min(1.0, _time_left / FADE_SECONDS))));
}

void NpcSpeech::_process(double delta) {
    if (!is_showing()) return;
    _time_left -= delta;
    if (_time_left <= 0.0) {
        // _next_line has already placed the new line or hidden the box, so nothing is left to do
        // this frame.
        _next_line();
        return;
    }
    _place();
}
