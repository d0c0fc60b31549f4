/*
 * Builds the letter reader and runs its opening and closing. _enter_tree makes the controls once
 * and hooks up window resizing and build mode; show_text then fills the labels, sets is_open and
 * starts the transition. The button, the keys, build mode and calls by name all end in close,
 * which clears is_open, stops the transition and emits closed. While is_open is false, _input lets
 * every event pass.
 */
#include "game/ui/letter_panel.h"

#include <algorithm>

#include "engine/input/input_event.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "engine/scene/viewport.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_container.h"
#include "game/audio/sfx.h"
#include "game/building/builder.h"
#include "game/ui/journal_paper.h"
#include "game/ui/ui_style.h"

QCLASS_IMPL(LetterPanel)

namespace {

// Splits 0xRRGGBB into channels from 0 to 1: 0xe5d5af is 229, 213, 175, or about 0.90, 0.84, 0.69.
Color hex(uint32_t rgb, float alpha = 1.0f) {
    return Color(((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, alpha);
}

const StringName INTERACT("interact");
const StringName PAUSE("pause");
const StringName CANCEL("ui_cancel");
const StringName PAGE_CUE("page");
constexpr double FADE_SECONDS = 0.2;
constexpr double GROW_SECONDS = 0.24;
constexpr float GROW_FROM = 0.97f;
const String LOG_MARK{"Log #"};

// Without a face the label keeps the font UiStyle gave it. It ignores the mouse so that the
// pointer over text still acts on the controls behind it.
Label* paper_label(const String& text, int size, Color color, const std::shared_ptr<Font>& face = nullptr) {
    Label* label = UiStyle::label(text, size, color);
    if (face) label->add_theme_font_override("font", face);
    // Ink on paper casts no shadow.
    label->add_theme_color_override("font_shadow_color", Color(0, 0, 0, 0));
    label->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    return label;
}

}  // namespace

void LetterPanel::_bind(ClassInfo& info) {
    info.property("is_open", &LetterPanel::is_open);
    // The session shows the letters a host sends through it, by name.
    info.method("show_text", [](Object& self, const Array& args) {
        // A missing argument or one that is not a string counts as empty, so a call with two
        // arguments shows a letter without a signature line.
        auto text = [&](int64_t i) {
            return i < args.size() && args[i].is_string() ? args[i].to_string() : String();
        };
        static_cast<LetterPanel&>(self).show_text(text(0), text(1), text(2));
        return Variant();
    });
    // Other overlays put this one away by name as they open.
    info.method("close", [](Object& self, const Array&) {
        static_cast<LetterPanel&>(self).close();
        return Variant();
    });
}

LetterPanel::LetterPanel() {
    set_name("LetterPanel");
    set_layer(LAYER);
}

// Keeps everything after the first log mark: "Camp, Log #12" has it at 6, so the rest starts at 6
// + 5 and the folio ends in 12. A signature without the mark, or an empty one, gets the general
// heading.
String LetterPanel::folio_for(const String& signature) {
    const size_t at = signature.find(LOG_MARK);
    if (at == String::npos) return "VOICES FROM THE FOREST";
    return "FIELD NOTES   /   " + signature.substr(at + LOG_MARK.size());
}

// A 1280 by 720 screen has its floor at 650 and gets the full 320 by 340 page at (44, 310). At 360
// by 300 the floor is 230, so the page shrinks to 272 by 218 and its top lies at 12, the headroom.
Rect2 LetterPanel::sheet_rect(Vector2 screen) {
    const float floor = screen.y - FLOOR;
    const float w = std::min(PAGE_SIZE.x, screen.x - 2.0f * MARGIN);
    const float h = std::min(PAGE_SIZE.y, floor - HEADROOM);
    return Rect2(MARGIN, floor - h, w, h);
}

// The builder is looked up once on entry, as a sibling named "Builder"; one added later is not
// connected.
void LetterPanel::_enter_tree() {
    if (!_root) _build();
    if (Viewport* viewport = get_tree() ? get_tree()->get_root_viewport() : nullptr)
        viewport->size_changed.connect([this] { _layout(); }, this);
    // Build mode opening puts the letter away.
    if (Node* parent = get_parent())
        if (auto* builder = dynamic_cast<Builder*>(parent->get_node_or_null("Builder")))
            builder->opened_changed.connect(
                [this](bool opened) {
                    if (opened) close();
                },
                this);
    _layout();
}

void LetterPanel::_build() {
    // The fade works on this control's modulate, which takes in the sheet and all it holds. It
    // covers the screen but ignores the mouse, so clicks beside the sheet go on to the world.
    _root = new Control();
    _root->set_name("Root");
    _root->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);
    _root->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    add_child(_root);

    _sheet = new JournalPaper();
    auto style = UiStyle::panel(hex(0xe5d5af), hex(0x9d835b), 2);
    // Wider than the right margin so that the text clears the margin rule, which JournalPaper
    // draws at x 31.
    style->set_content_margin(SIDE_LEFT, 40);
    style->set_content_margin(SIDE_RIGHT, 20);
    style->set_content_margin(SIDE_TOP, 16);
    style->set_content_margin(SIDE_BOTTOM, 14);
    style->shadow_color = Color(0, 0, 0, 0.65f);
    style->shadow_size = 14;
    _sheet->add_theme_stylebox_override("panel", style);
    // Clicks on the sheet stay on the sheet and never reach the world.
    _sheet->set_mouse_filter(Control::MOUSE_FILTER_STOP);
    _root->add_child(_sheet);

    std::shared_ptr<Font> serif = UiStyle::SERIF_FONT();
    auto* column = new VBoxContainer();
    column->set_name("Column");
    column->add_theme_constant_override("separation", 7);
    column->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    _sheet->add_child(column);

    auto* masthead = new HBoxContainer();
    masthead->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    _folio = paper_label("", 9, hex(0x806444));
    _folio->set_name("Folio");
    _folio->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    // On a narrow screen the sheet may be narrower than a line: lines clip or wrap, never widen it.
    _folio->set_clip_text(true);
    masthead->add_child(_folio);
    _close = new Button();
    _close->set_name("Close");
    _close->set_text(CLOSE_TEXT);
    _close->set_flat(true);
    _close->add_theme_font_override("font", UiStyle::BODY_FONT());
    _close->add_theme_font_size_override("font_size", UiStyle::text_size(10));
    _close->add_theme_color_override("font_color", hex(0x79513b));
    _close->add_theme_color_override("font_focus_color", hex(0x79513b));
    _close->add_theme_color_override("font_pressed_color", hex(0xa12f24));
    _close->add_theme_color_override("font_hover_color", hex(0xa12f24));
    _close->set_default_cursor_shape(Control::CURSOR_POINTING_HAND);
    _close->set_focus_mode(Control::FOCUS_NONE);
    _close->pressed.connect([this] { close(); }, this);
    masthead->add_child(_close);
    column->add_child(masthead);

    _title = paper_label("", 17, hex(0x603627), serif);
    _title->set_name("Title");
    _title->set_autowrap_mode(Label::AUTOWRAP_WORD);
    column->add_child(_title);

    auto* rule = new ColorRect(hex(0x8d6547, 0.4f));
    rule->set_name("Rule");
    rule->set_custom_minimum_size(Vector2(0, 1));
    rule->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    column->add_child(rule);

    _scroll = new ScrollContainer();
    _scroll->set_name("Scroll");
    _scroll->set_horizontal_scroll_mode(ScrollContainer::SCROLL_MODE_DISABLED);
    _scroll->set_focus_mode(Control::FOCUS_NONE);
    // The body takes the height the other lines leave over, so a long letter scrolls instead of
    // pushing the signature and hint off the sheet.
    _scroll->set_v_size_flags(Control::SIZE_EXPAND_FILL);
    column->add_child(_scroll);
    _body = paper_label("", 13, hex(0x352e23), serif);
    _body->set_name("Body");
    _body->add_theme_constant_override("line_spacing", 3);
    _body->set_autowrap_mode(Label::AUTOWRAP_WORD);
    _body->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    _scroll->add_child(_body);

    _signature = paper_label("", 12, hex(0x76503c), serif);
    _signature->set_name("Signature");
    _signature->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_RIGHT);
    _signature->set_autowrap_mode(Label::AUTOWRAP_WORD);
    column->add_child(_signature);

    Label* hint = paper_label(HINT, 9, hex(0x87704e));
    hint->set_name("Hint");
    hint->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);
    hint->set_autowrap_mode(Label::AUTOWRAP_WORD);
    column->add_child(hint);

    hide();
}

// Does nothing before _build or outside a tree. show_text calls it as well, so the sheet fits the
// current screen whenever a letter opens.
void LetterPanel::_layout() {
    if (!_sheet) return;
    Viewport* viewport = get_tree() ? get_tree()->get_root_viewport() : nullptr;
    if (!viewport) return;
    const Rect2 rect = sheet_rect(viewport->get_visible_rect().size);
    _sheet->set_position(rect.position);
    _sheet->set_size(rect.size);
    // It grows from its lower left corner, where it stands.
    _sheet->set_pivot_offset(Vector2(0.0f, rect.size.y));
}

// Needs the labels from _build, so the panel must have entered a tree first. Called while a letter
// is open, it swaps the text and replays the opening without emitting closed.
void LetterPanel::show_text(const String& title, const String& body, const String& signature) {
    UiStyle::close_other_overlays(this);
    _layout();
    _title->set_text(title);
    _body->set_text(body);
    _signature->set_text(signature);
    _signature->set_visible(!signature.empty());
    _folio->set_text(folio_for(signature));
    // Otherwise a new letter would open where the last one had been scrolled to.
    _scroll->set_v_scroll(0.0f);
    is_open = true;
    show();
    // The old transition must stop before the starting values are set, or it would go on writing
    // the same two properties against the new one.
    if (_transition) _transition->kill();
    _root->set_modulate(Color(1, 1, 1, 0));
    _sheet->set_scale(Vector2(GROW_FROM, GROW_FROM));
    _transition = _root->create_tween();
    if (_transition) {
        // The fade and the growth run side by side and end after 0.24 seconds; one after the other
        // they would take 0.44.
        _transition->set_parallel(true);
        _transition->tween_property(_root, "modulate", Variant(Color(1, 1, 1, 1)), FADE_SECONDS);
        _transition->tween_property(_sheet, "scale", Variant(Vector2(1, 1)), GROW_SECONDS)
            ->set_trans(Tween::TRANS_CUBIC)
            ->set_ease(Tween::EASE_OUT);
    }
    Sfx::play_ui(PAGE_CUE, this, -8.0, 1.0);
}

// Hides the letter at once, with no fade. The guard lets several closers call it freely, and
// closed goes out once for each opening.
void LetterPanel::close() {
    if (!is_open) return;
    // Cleared before closed is emitted, so a listener sees the letter as shut and a call back into
    // close returns at once.
    is_open = false;
    if (_transition) _transition->kill();
    _transition.reset();
    hide();
    closed.emit();
}

void LetterPanel::_input(const InputEventRef& event) {
    if (!is_open || !event) return;
    // Taken before the player and the pause menu see it: the press that puts the letter away does
    // nothing else.
    if (event->is_action_pressed(INTERACT) || event->is_action_pressed(PAUSE) ||
        event->is_action_pressed(CANCEL)) {
        close();
        // The listeners of closed have run by now and may have taken the panel out of the tree, so
        // the tree is fetched here and checked.
        if (SceneTree* tree = get_tree()) tree->set_input_as_handled();
    }
}
