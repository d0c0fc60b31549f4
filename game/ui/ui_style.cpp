/*
 * Builds the interface's boxes and widgets from one palette, one font-size rule and one flat-box
 * recipe. The boxes of the key cap and the buttons start from panel(), and primary_button() and
 * icon_button() start from button() and override parts of the result, so a change to either base
 * reaches what is built on it. The widget makers return new widgets that have no parent yet, for
 * the caller to place in the tree. The last two functions act on nodes that already exist, closing
 * rival overlays and playing a short highlight.
 */
#include "game/ui/ui_style.h"

#include <algorithm>

#include "engine/io/resource_loader.h"
#include "engine/render/system_font.h"
#include "engine/scene/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/texture_rect.h"
#include "game/ui/icon_glyph.h"

namespace {

constexpr int BUTTON_MIN_WIDTH = 240;
const Color WHITE(1, 1, 1, 1);

// Only top and bottom change; the sides keep the 10 pixels that panel() gave the box.
void set_vertical_margins(StyleBox& box, float margin) {
    box.set_content_margin(SIDE_TOP, margin);
    box.set_content_margin(SIDE_BOTTOM, margin);
}

// Hover, focus and pressed get the same box, so a button reached by keyboard or pad looks like one
// under the mouse. The disabled look is left alone; primary_button() sets its own.
void set_button_look(Button& b, const std::shared_ptr<StyleBox>& idle, const std::shared_ptr<StyleBox>& lit) {
    b.add_theme_stylebox_override("normal", idle);
    b.add_theme_stylebox_override("hover", lit);
    b.add_theme_stylebox_override("focus", lit);
    b.add_theme_stylebox_override("pressed", lit);
}

std::shared_ptr<StyleBoxFlat> copy_of(const StyleBoxFlat& box) {
    // A separate copy lets the lit box be recoloured without touching the idle one. The cast is
    // unchecked and relies on duplicate() keeping the concrete type.
    return std::static_pointer_cast<StyleBoxFlat>(box.duplicate());
}

// The breath of the call to action: one endless loop per stay in the interface, so a button that leaves
// and comes back does not stack a second loop over the first.
void breathe_while_shown(Button* b) {
    // The outer pointer is a slot that outlives each call of the handler. The lambda cannot
    // reassign its own captured copy, but it can replace the tween the slot holds, which is how
    // the next entry finds the old loop to kill.
    auto loop = std::make_shared<std::shared_ptr<Tween>>();
    b->tree_entered.connect(
        [b, loop] {
            if (*loop) (*loop)->kill();
            *loop = b->create_tween();
            if (!*loop) return;
            (*loop)->set_loops()->set_trans(Tween::TRANS_SINE)->set_ease(Tween::EASE_IN_OUT);
            (*loop)->tween_property(b, "self_modulate", Color(1.12f, 1.06f, 0.96f), 0.9);
            (*loop)->tween_property(b, "self_modulate", WHITE, 0.9);
        },
        b);
}

}  // namespace

std::shared_ptr<Font> UiStyle::BODY_FONT() {
    return ResourceLoader::load<Font>(BODY_FONT_PATH);
}

std::shared_ptr<Font> UiStyle::HEADING_FONT() {
    return ResourceLoader::load<Font>(HEADING_FONT_PATH);
}

String UiStyle::serif_file() {
    // The list order is the preference: a later family is asked for only when those before it gave
    // no file.
    for (const char* family : SERIF_FAMILIES) {
        String file = SystemFont::find_installed(family);
        if (!file.empty()) return file;
    }
    return String();
}

std::shared_ptr<Font> UiStyle::SERIF_FONT() {
    // Fontconfig's answer does not change while the game runs.
    static const std::shared_ptr<Font> serif = [] {
        const String file = serif_file();
        // An empty result is kept for the run like a found one, so the search is not repeated and
        // callers get the body font.
        if (file.empty()) return std::shared_ptr<Font>();
        Error error = OK;
        std::shared_ptr<Font> font = Font::load_from_file(file, error);
        // A file that is found but fails to load counts the same as no serif face.
        return error == OK && font && font->is_loaded() ? font : std::shared_ptr<Font>();
    }();
    return serif ? serif : BODY_FONT();
}

int UiStyle::text_size(int design_size) {
    // In whole numbers (x 17 / 20 is x 0.85), so a half is a half and rounds away from zero.
    const long twentieths = static_cast<long>(design_size) * 17;
    // Adding 10, half the divisor, makes the truncating division round to nearest: 17 gives 289,
    // then 299 / 20 = 14, and 10 gives 170, then 180 / 20 = 9. Negative values are flipped first
    // because integer division cuts toward zero.
    const long scaled = twentieths >= 0 ? (twentieths + 10) / 20 : -((-twentieths + 10) / 20);
    // Design sizes of 11 and below all come out as 9; 12 is the first to give 10.
    return static_cast<int>(std::max<long>(MIN_TEXT, scaled));
}

std::shared_ptr<StyleBoxFlat> UiStyle::panel(Color fill, Color border, int radius) {
    // Each call makes a new box, so callers can change its margins, shadow or border without
    // affecting other widgets.
    auto box = std::make_shared<StyleBoxFlat>();
    box->bg_color = fill;
    box->border_color = border;
    box->set_border_width_all(1);
    box->set_corner_radius_all(radius);
    box->set_content_margin_all(10);
    box->shadow_color = Color(0, 0, 0, 0.35f);
    box->shadow_size = 6;
    return box;
}

Label* UiStyle::label(const String& text, int design_size, Color color) {
    auto* l = new Label(text);
    // The weight follows the design size, not the scaled one: 17 is drawn at 14 pixels and still
    // gets the heading font.
    l->add_theme_font_override("font", design_size >= 17 ? HEADING_FONT() : BODY_FONT());
    l->add_theme_font_size_override("font_size", text_size(design_size));
    l->add_theme_color_override("font_color", color);
    l->add_theme_color_override("font_shadow_color", Color(0, 0, 0, 0.6f));
    l->add_theme_constant_override("shadow_offset_x", 1);
    l->add_theme_constant_override("shadow_offset_y", 1);
    // Lets the mouse through to whatever the text lies on.
    l->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    return l;
}

TextureRect* UiStyle::icon(std::shared_ptr<Texture2D> texture, float size) {
    auto* view = new TextureRect();
    view->set_texture(std::move(texture));
    // The texture's own size no longer counts towards the minimum, so the size given below decides
    // how much room the picture takes.
    view->set_expand_mode(TextureRect::EXPAND_IGNORE_SIZE);
    view->stretch_mode = TextureRect::STRETCH_KEEP_ASPECT_CENTERED;
    view->set_custom_minimum_size(Vector2(size, size));
    view->set_texture_filter(Texture2D::FILTER_LINEAR_MIPMAP);
    view->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    return view;
}

PanelContainer* UiStyle::key_cap(const String& text) {
    auto box = panel(Color(0.9f, 0.86f, 0.74f, 0.14f), TEXT.with_alpha(0.45f), 3);
    box->shadow_size = 0;
    // All four margins are cleared before the sides are set; in the other order this call would
    // wipe the 5 pixels left and right.
    box->set_content_margin_all(0);
    box->set_content_margin(SIDE_LEFT, 5);
    box->set_content_margin(SIDE_RIGHT, 5);
    auto* cap = new PanelContainer();
    cap->add_theme_stylebox_override("panel", box);
    cap->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    cap->add_child(label(text, 11, TEXT));
    return cap;
}

Button* UiStyle::button(const String& text, int design_size) {
    auto* b = new Button(text);
    b->add_theme_font_override("font", HEADING_FONT());
    b->add_theme_font_size_override("font_size", text_size(design_size));
    b->set_default_cursor_shape(Control::CURSOR_POINTING_HAND);
    // Only the width has a floor; a height of 0 leaves it to the text and the box's margins.
    b->set_custom_minimum_size(Vector2(BUTTON_MIN_WIDTH, 0));
    b->add_theme_color_override("font_color", TEXT);
    b->add_theme_color_override("font_hover_color", Color(1.0f, 0.94f, 0.8f));
    b->add_theme_color_override("font_focus_color", Color(1.0f, 0.94f, 0.8f));
    b->add_theme_color_override("font_pressed_color", ACCENT);

    auto idle = panel(Color(1, 1, 1, 0.03f), TEXT.with_alpha(0.12f), 4);
    idle->shadow_size = 0;
    set_vertical_margins(*idle, 8);
    auto lit = copy_of(*idle);
    lit->bg_color = ACCENT.with_alpha(0.16f);
    lit->border_color = ACCENT.with_alpha(0.75f);
    set_button_look(*b, idle, lit);
    return b;
}

Button* UiStyle::primary_button(const String& text, int design_size) {
    Button* b = button(text, design_size);
    const Color dark(0.12f, 0.06f, 0.02f);
    const Color darker(0.05f, 0.02f, 0.0f);
    b->add_theme_color_override("font_color", dark);
    b->add_theme_color_override("font_hover_color", darker);
    b->add_theme_color_override("font_focus_color", darker);
    b->add_theme_color_override("font_pressed_color", darker);
    b->add_theme_color_override("font_disabled_color", dark.with_alpha(0.55f));

    auto idle = panel(Color(0.93f, 0.66f, 0.28f), Color(1.0f, 0.88f, 0.55f), 6);
    idle->set_border_width_all(2);
    idle->shadow_color = Color(1.0f, 0.6f, 0.15f, 0.3f);
    idle->shadow_size = 4;
    set_vertical_margins(*idle, 12);
    auto lit = copy_of(*idle);
    lit->bg_color = Color(1.0f, 0.78f, 0.38f);
    lit->border_color = Color(1.0f, 0.96f, 0.8f);
    lit->shadow_size = 6;
    // Copied from the idle box, so the disabled button keeps the same border width and margins and
    // does not change size when it is switched on or off.
    auto dull = copy_of(*idle);
    dull->bg_color = Color(0.4f, 0.3f, 0.2f, 0.7f);
    dull->border_color = Color(0.7f, 0.6f, 0.4f, 0.4f);
    dull->shadow_size = 0;
    set_button_look(*b, idle, lit);
    b->add_theme_stylebox_override("disabled", dull);
    // The button is still outside the tree here, so its first entry already starts the loop.
    breathe_while_shown(b);
    return b;
}

Button* UiStyle::icon_button(const StringName& glyph, const String& tooltip) {
    Button* b = button(String(), 14);
    // Replaces the 240-pixel minimum width set by button(), which would stretch the square.
    b->set_custom_minimum_size(Vector2(36, 36));
    b->set_h_size_flags(Control::SIZE_SHRINK_CENTER);
    b->tooltip_text = tooltip;
    auto* layer = new IconGlyph();
    layer->glyph = glyph;
    // Without this the glyph, which covers the whole button, would take the clicks meant for it.
    layer->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    b->add_child(layer);
    layer->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);
    return b;
}

void UiStyle::close_other_overlays(Node* opening) {
    if (!opening) return;
    Node* parent = opening->get_parent();
    if (!parent) return;
    // Siblings are found by node name, so renaming one of these nodes, or placing it under another
    // parent, quietly takes it out of the exclusion.
    for (const char* name : {"InventoryPanel", "MapScreen", "LetterPanel", "Builder"}) {
        Node* other = parent->get_node_or_null(name);
        // The overlay being opened is itself on the list and must not close itself. The others are
        // told to close whether or not they are open.
        if (!other || other == opening || !other->has_method("close")) continue;
        other->call("close");
    }
}

void UiStyle::pulse(Control* control, Color tint, float amount) {
    if (!control) return;
    // Scaling happens around the pivot, so the control grows from its middle rather than its
    // corner. The pivot comes from the current size, so the control should already be laid out.
    control->set_pivot_offset(control->get_size() / 2.0f);
    control->set_scale(Vector2(amount, amount));
    control->set_self_modulate(tint);
    std::shared_ptr<Tween> tween = control->create_tween();
    if (!tween) return;
    // Both run at once, the scale for 0.3 seconds and the tint for 0.45; in sequence the tint
    // would only start to fade after the scale had settled.
    tween->set_parallel(true);
    tween->tween_property(control, "scale", Vector2(1, 1), 0.3)
        ->set_trans(Tween::TRANS_BACK)
        ->set_ease(Tween::EASE_OUT);
    tween->tween_property(control, "self_modulate", WHITE, 0.45)->set_trans(Tween::TRANS_LINEAR);
}
