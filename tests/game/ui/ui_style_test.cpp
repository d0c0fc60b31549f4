/*
 * Pins down the look and behaviour of what UiStyle builds: text sizes, fonts, boxes, colours, the
 * breathing and pulse animations, and the closing of rival overlays. Appearance is checked in two
 * ways, by asking a control for its theme values and by reading the draw commands it issues after
 * update_draw. A Screen supplies the tree, the pointer and the fonts. Animations move when the
 * test advances that tree by FRAME, so durations below are counted in frames. A node that never
 * enters a tree is freed by hand.
 */
#include "game/ui/ui_style.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/texture_rect.h"
#include "game/ui/icon_glyph.h"
#include "tests/support/resource_root.h"
#include "tests/support/ui_screen.h"

namespace {

// Sixty steps make a second, so 54 of them cover 0.9 s and 27 cover 0.45 s.
constexpr double FRAME = 1.0 / 60.0;

// Every fill colour an item draws (style boxes draw their fill, border and shadow as polygons).
std::vector<Color> polygon_colours(CanvasItem& item) {
    // Rebuilds the command list first, as the item may have changed state since it was last drawn.
    item.update_draw();
    std::vector<Color> out;
    for (const DrawCommand& c : item.get_draw_commands())
        if (c.type == DrawCommand::POLYGON) out.push_back(c.colors.empty() ? c.color : c.colors.front());
    return out;
}

// Looks for the colour as it was issued, so a translucent fill is found by its own alpha and not
// by how it blends on screen.
bool draws_fill(CanvasItem& item, Color fill) {
    for (const Color& c : polygon_colours(item))
        if (c == fill) return true;
    return false;
}

// Keeps the drawing order, so back() is the text drawn last, on top of its shadow.
std::vector<DrawCommand> strings_of(CanvasItem& item) {
    item.update_draw();
    std::vector<DrawCommand> out;
    for (const DrawCommand& c : item.get_draw_commands())
        if (c.type == DrawCommand::STRING) out.push_back(c);
    return out;
}

// Compares part by part, each off by less than eps. Animated tints need this, since a value
// reached through many frame steps is not exact to the bit.
bool near(Color a, Color b, float eps = 1e-3f) {
    return std::abs(a.r - b.r) < eps && std::abs(a.g - b.g) < eps && std::abs(a.b - b.b) < eps &&
           std::abs(a.a - b.a) < eps;
}

// The kit's controls need the generated fonts.
struct Screen : UiScreen {
    ScopedResourceRoot generated{QUORVEL_RESOURCE_ROOT};
};

// An overlay of the interface that can be asked to close by name.
class Overlay : public Node {
    QCLASS(Overlay, Node)
public:
    // Borrowed from the test, whose list must outlive the close calls; when null, closing leaves
    // no trace.
    std::vector<StringName>* log = nullptr;
    static void _bind(ClassInfo& info) {
        // UiStyle cannot know this test class, so it can reach close only through the binding. The
        // cast holds because the method is registered for Overlay.
        info.method("close", [](Object& o, const Array&) {
            auto& self = static_cast<Overlay&>(o);
            if (self.log) self.log->push_back(self.get_name());
            return Variant();
        });
    }
};
QCLASS_IMPL(Overlay)

}  // namespace

TEST(UiStyle, TextSizeScalesDesignSizesAndNeverGoesBelowNine) {
    // The rows fit a factor of 0.85 rounded to the nearest whole: 24 gives 20.4 and so 20, 50
    // gives 42.5 and so 43. Below 10 the floor takes over: 9 would come to 7.65, and 0 and -4 are
    // lifted to 9 as well.
    const int rows[][2] = {{0, 9},   {9, 9},   {10, 9},  {11, 9},  {12, 10}, {13, 11}, {14, 12},
                           {16, 14}, {17, 14}, {20, 17}, {24, 20}, {30, 26}, {50, 43}, {-4, 9}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r[0]);
        EXPECT_EQ(UiStyle::text_size(r[0]), r[1]);
    }
}

TEST(UiStyle, LabelTakesTheWeightOfItsSizeTheColourAndTheShadow) {
    Screen s;
    struct Row {
        int design;
        bool heading;
        int pixels;
    };
    // 16 and 17 come to the same 14 pixels but take different fonts, so the weight follows the
    // design size, with 17 already a heading, and not the scaled size.
    const Row rows[] = {{16, false, 14}, {17, true, 14}, {11, false, 9}, {30, true, 26}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.design);
        Label* l = s.place(UiStyle::label("Embers", r.design, UiStyle::DANGER), Rect2(0, 0, 200, 40));
        EXPECT_EQ(l->get_theme_font("font"), r.heading ? UiStyle::HEADING_FONT() : UiStyle::BODY_FONT());
        EXPECT_EQ(l->get_theme_font_size("font_size"), r.pixels);
        EXPECT_EQ(l->get_mouse_filter(), Control::MOUSE_FILTER_IGNORE);
        // The shadow is drawn first, a pixel down and right, then the text in its colour.
        std::vector<DrawCommand> texts = strings_of(*l);
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0].color, Color(0, 0, 0, 0.6f));
        EXPECT_EQ(texts[1].color, UiStyle::DANGER);
        EXPECT_EQ(texts[0].points.front() - texts[1].points.front(), Vector2(1, 1));
        EXPECT_EQ(texts[1].font_size, r.pixels);
        l->free();
    }
    // The two weights are two faces: bold text runs wider.
    ASSERT_FALSE(UiStyle::HEADING_FONT()->is_placeholder());
    ASSERT_FALSE(UiStyle::BODY_FONT()->is_placeholder());
    EXPECT_GT(UiStyle::HEADING_FONT()->get_string_size("Campfire embers", 20).x,
              UiStyle::BODY_FONT()->get_string_size("Campfire embers", 20).x);
    // The default colour is the ordinary text colour.
    Label* plain = s.place(UiStyle::label("x", 12), Rect2(0, 0, 50, 20));
    EXPECT_EQ(plain->get_theme_color("font_color"), UiStyle::TEXT);
}

TEST(UiStyle, PanelIsAFlatBoxWithBorderMarginsAndShadow) {
    std::shared_ptr<StyleBoxFlat> p = UiStyle::panel();
    EXPECT_EQ(p->bg_color, UiStyle::PANEL);
    EXPECT_EQ(p->border_color, UiStyle::ACCENT.with_alpha(0.28f));
    for (int side = 0; side < 4; ++side) {
        EXPECT_EQ(p->border_width[side], 1);
        EXPECT_EQ(p->corner_radius[side], 6);
        EXPECT_EQ(p->get_margin(static_cast<Side>(side)), 10.0f);
    }
    EXPECT_EQ(p->shadow_color, Color(0, 0, 0, 0.35f));
    EXPECT_EQ(p->shadow_size, 6);
    std::shared_ptr<StyleBoxFlat> q = UiStyle::panel(Color(0.1f, 0.2f, 0.3f), Color(1, 0, 0), 2);
    EXPECT_EQ(q->bg_color, Color(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(q->border_color, Color(1, 0, 0));
    EXPECT_EQ(q->corner_radius[CORNER_BOTTOM_LEFT], 2);
    // Each call makes its own box, so one screen's change never leaks into another's.
    EXPECT_NE(UiStyle::panel(), UiStyle::panel());
}

TEST(UiStyle, ButtonIsFaintWhenIdleAndAmberFramedWhenHoveredPressedOrFocused) {
    Screen s;
    Button* b = s.place(UiStyle::button("Begin the night"), Rect2(20, 20, 260, 44));
    EXPECT_EQ(b->get_theme_font("font"), UiStyle::HEADING_FONT());
    EXPECT_EQ(b->get_theme_font_size("font_size"), 14);
    EXPECT_EQ(b->get_default_cursor_shape(), Control::CURSOR_POINTING_HAND);
    EXPECT_EQ(b->get_custom_minimum_size(), Vector2(240, 0));
    auto idle = std::dynamic_pointer_cast<StyleBoxFlat>(b->get_theme_stylebox("normal"));
    ASSERT_TRUE(idle);
    EXPECT_EQ(idle->shadow_size, 0);
    EXPECT_EQ(idle->get_margin(SIDE_TOP), 8.0f);
    EXPECT_EQ(idle->get_margin(SIDE_BOTTOM), 8.0f);
    EXPECT_EQ(idle->get_margin(SIDE_LEFT), 10.0f);
    EXPECT_EQ(idle->corner_radius[CORNER_TOP_LEFT], 4);

    const Color idle_fill(1, 1, 1, 0.03f);
    const Color lit_fill = UiStyle::ACCENT.with_alpha(0.16f);
    const Color lit_border = UiStyle::ACCENT.with_alpha(0.75f);
    EXPECT_TRUE(draws_fill(*b, idle_fill));
    EXPECT_FALSE(draws_fill(*b, lit_fill));
    EXPECT_EQ(strings_of(*b).back().color, UiStyle::TEXT);

    // (60, 40) lies inside the button, which spans 20 to 280 across and 20 to 64 down.
    s.move(Vector2(60, 40));
    EXPECT_TRUE(draws_fill(*b, lit_fill));
    EXPECT_TRUE(draws_fill(*b, lit_border));
    EXPECT_EQ(strings_of(*b).back().color, Color(1.0f, 0.94f, 0.8f));

    s.press(Vector2(60, 40), true);
    EXPECT_TRUE(draws_fill(*b, lit_fill));
    EXPECT_EQ(strings_of(*b).back().color, UiStyle::ACCENT);
    // The click leaves the focus behind, which the checks after the pointer has moved off rely on.
    s.press(Vector2(60, 40), false);

    // Pointer gone, focus kept: the lit frame stays and the text is the focus colour.
    s.move(Vector2(600, 400));
    ASSERT_TRUE(b->has_focus());
    EXPECT_TRUE(draws_fill(*b, lit_border));
    EXPECT_EQ(strings_of(*b).back().color, Color(1.0f, 0.94f, 0.8f));
}

TEST(UiStyle, PrimaryButtonIsAnAmberBlockWithADullDisabledLook) {
    Screen s;
    Button* b = s.place(UiStyle::primary_button("PLAY"), Rect2(20, 20, 260, 50));
    EXPECT_EQ(b->get_theme_font("font"), UiStyle::HEADING_FONT());
    EXPECT_EQ(b->get_theme_font_size("font_size"), 17);
    EXPECT_EQ(b->get_custom_minimum_size(), Vector2(240, 0));
    auto idle = std::dynamic_pointer_cast<StyleBoxFlat>(b->get_theme_stylebox("normal"));
    ASSERT_TRUE(idle);
    EXPECT_EQ(idle->border_width[SIDE_TOP], 2);
    EXPECT_EQ(idle->get_margin(SIDE_TOP), 12.0f);
    EXPECT_EQ(idle->shadow_size, 4);
    EXPECT_EQ(idle->shadow_color, Color(1.0f, 0.6f, 0.15f, 0.3f));
    EXPECT_TRUE(draws_fill(*b, Color(0.93f, 0.66f, 0.28f)));
    EXPECT_EQ(strings_of(*b).back().color, Color(0.12f, 0.06f, 0.02f));

    s.move(Vector2(60, 40));
    EXPECT_TRUE(draws_fill(*b, Color(1.0f, 0.78f, 0.38f)));
    EXPECT_TRUE(draws_fill(*b, Color(1.0f, 0.96f, 0.8f)));
    auto lit = std::dynamic_pointer_cast<StyleBoxFlat>(b->get_theme_stylebox("hover"));
    ASSERT_TRUE(lit);
    EXPECT_EQ(lit->shadow_size, 6);
    EXPECT_EQ(strings_of(*b).back().color, Color(0.05f, 0.02f, 0.0f));

    // The pointer still rests on the button, so this also shows that the disabled look wins over
    // the hover look.
    b->set_disabled(true);
    EXPECT_TRUE(draws_fill(*b, Color(0.4f, 0.3f, 0.2f, 0.7f)));
    EXPECT_FALSE(draws_fill(*b, Color(0.93f, 0.66f, 0.28f)));
    EXPECT_EQ(strings_of(*b).back().color, Color(0.12f, 0.06f, 0.02f, 0.55f));
}

TEST(UiStyle, PrimaryButtonBreathesWhileInTheInterfaceWithOneLoopPerStay) {
    Screen s;
    // Made without place, so that it can be looked at before it enters the tree, where the breath
    // begins.
    Button* b = UiStyle::primary_button("PLAY");
    const Color bright(1.12f, 1.06f, 0.96f);
    // Not yet shown: nothing runs.
    EXPECT_EQ(b->get_self_modulate(), Color(1, 1, 1, 1));
    s.tree.get_root()->add_child(b);
    for (int i = 0; i < 54; ++i) s.tree.advance(FRAME);  // 0.9 s: at the bright end
    EXPECT_TRUE(near(b->get_self_modulate(), bright));
    for (int i = 0; i < 54; ++i) s.tree.advance(FRAME);  // back to white
    EXPECT_TRUE(near(b->get_self_modulate(), Color(1, 1, 1, 1)));
    // One breath is 0.9 s up and 0.9 s down. After 0.45 s the sine is at its halfway point: 1 +
    // 0.12 / 2 = 1.06, 1 + 0.06 / 2 = 1.03 and 1 - 0.04 / 2 = 0.98. The tint changes fastest here,
    // so a small error in time shows most, and the tolerance is wider.
    for (int i = 0; i < 27; ++i) s.tree.advance(FRAME);  // halfway up the sine: halfway in tint
    EXPECT_TRUE(near(b->get_self_modulate(), Color(1.06f, 1.03f, 0.98f), 2e-3f));

    // Taken out and shown again: the breath starts over, and a single loop drives it.
    s.tree.get_root()->remove_child(b);
    s.tree.get_root()->add_child(b);
    for (int i = 0; i < 54; ++i) s.tree.advance(FRAME);
    EXPECT_TRUE(near(b->get_self_modulate(), bright));
    for (int i = 0; i < 54; ++i) s.tree.advance(FRAME);
    EXPECT_TRUE(near(b->get_self_modulate(), Color(1, 1, 1, 1)));
}

TEST(UiStyle, IconAndKeyCap) {
    Screen s;
    auto texture = std::make_shared<ImageTexture>();
    TextureRect* i = UiStyle::icon(texture, 24.0f);
    EXPECT_EQ(i->get_texture(), texture);
    EXPECT_EQ(i->get_custom_minimum_size(), Vector2(24, 24));
    EXPECT_EQ(i->stretch_mode, TextureRect::STRETCH_KEEP_ASPECT_CENTERED);
    EXPECT_EQ(i->get_texture_filter(), Texture2D::FILTER_LINEAR_MIPMAP);
    EXPECT_EQ(i->get_mouse_filter(), Control::MOUSE_FILTER_IGNORE);
    // The icon never entered a tree, so nothing else would free it.
    i->free();

    PanelContainer* cap = s.place(UiStyle::key_cap("F"), Rect2(0, 0, 10, 10));
    auto box = std::dynamic_pointer_cast<StyleBoxFlat>(cap->get_theme_stylebox("panel"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->bg_color, Color(0.9f, 0.86f, 0.74f, 0.14f));
    EXPECT_EQ(box->border_color, UiStyle::TEXT.with_alpha(0.45f));
    EXPECT_EQ(box->corner_radius[CORNER_TOP_RIGHT], 3);
    EXPECT_EQ(box->shadow_size, 0);
    EXPECT_EQ(box->get_margin(SIDE_LEFT), 5.0f);
    EXPECT_EQ(box->get_margin(SIDE_RIGHT), 5.0f);
    EXPECT_EQ(box->get_margin(SIDE_TOP), 0.0f);
    EXPECT_EQ(box->get_margin(SIDE_BOTTOM), 0.0f);
    EXPECT_EQ(cap->get_mouse_filter(), Control::MOUSE_FILTER_IGNORE);
    ASSERT_EQ(cap->get_child_count(), 1);
    auto* key = dynamic_cast<Label*>(cap->get_child(0));
    ASSERT_TRUE(key);
    EXPECT_EQ(key->get_text(), "F");
    EXPECT_EQ(key->get_theme_font_size("font_size"), 9);
    // The badge is as wide as its letter and the side margins.
    cap->update_layout();
    EXPECT_EQ(cap->get_combined_minimum_size().x, key->get_combined_minimum_size().x + 10);
}

TEST(UiStyle, IconButtonDrawsItsGlyphAndDimsItWhileDisabled) {
    Screen s;
    Button* close = s.place(UiStyle::icon_button("close", "Close"), Rect2(10, 10, 36, 36));
    EXPECT_EQ(close->tooltip_text, "Close");
    EXPECT_EQ(close->get_custom_minimum_size(), Vector2(36, 36));
    EXPECT_EQ(close->get_h_size_flags(), Control::SIZE_SHRINK_CENTER);
    ASSERT_EQ(close->get_child_count(), 1);
    auto* glyph = dynamic_cast<IconGlyph*>(close->get_child(0));
    ASSERT_TRUE(glyph);
    EXPECT_EQ(glyph->get_mouse_filter(), Control::MOUSE_FILTER_IGNORE);
    // One frame lets the layout run, which stretches the glyph over the 36 by 36 button.
    s.tree.advance(FRAME);
    EXPECT_EQ(glyph->get_size(), Vector2(36, 36));

    // Redraws on each call and keeps only the line strokes, so the same check can follow each
    // change of the disabled state.
    auto lines = [&] {
        glyph->update_draw();
        std::vector<DrawCommand> out;
        for (const DrawCommand& c : glyph->get_draw_commands())
            if (c.type == DrawCommand::LINE) out.push_back(c);
        return out;
    };
    std::vector<DrawCommand> cross = lines();
    // The cross is centred on (18, 18), the middle of the 36 pixel glyph, and reaches 7 pixels
    // each way: 11 to 25.
    ASSERT_EQ(cross.size(), 2u);
    EXPECT_EQ(cross[0].points[0], Vector2(11, 11));
    EXPECT_EQ(cross[0].points[1], Vector2(25, 25));
    EXPECT_EQ(cross[1].points[0], Vector2(11, 25));
    EXPECT_EQ(cross[0].width, 2.5f);
    EXPECT_TRUE(cross[0].antialiased);
    EXPECT_EQ(cross[0].color, UiStyle::TEXT);

    close->set_disabled(true);
    // A frame passes between the switch and the check, which gives the glyph a chance to pick up
    // the button's state.
    s.tree.advance(FRAME);
    EXPECT_EQ(lines()[0].color.a, 0.4f);
    close->set_disabled(false);
    s.tree.advance(FRAME);
    EXPECT_EQ(lines()[0].color.a, 1.0f);

    // Any other glyph is the copy sign: the back sheet's outline, then the front sheet filled and outlined.
    Button* copy = s.place(UiStyle::icon_button("copy", "Copy the code"), Rect2(60, 10, 36, 36));
    s.tree.advance(FRAME);
    auto* sheets = dynamic_cast<IconGlyph*>(copy->get_child(0));
    ASSERT_TRUE(sheets);
    sheets->update_draw();
    std::vector<DrawCommand> rects;
    for (const DrawCommand& c : sheets->get_draw_commands())
        if (c.type == DrawCommand::RECT) rects.push_back(c);
    // The order carries the effect: the front sheet sits 6 pixels left of and below the back one,
    // and its dark fill, drawn second, covers the back outline where they overlap before its own
    // outline goes on top.
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0].rect, Rect2(15, 9, 12, 14));
    EXPECT_FALSE(rects[0].filled);
    EXPECT_EQ(rects[1].rect, Rect2(9, 15, 12, 14));
    EXPECT_TRUE(rects[1].filled);
    EXPECT_EQ(rects[1].color, Color(0.07f, 0.08f, 0.1f));
    EXPECT_FALSE(rects[2].filled);
    EXPECT_EQ(rects[2].width, 2.0f);
}

TEST(UiStyle, CloseOtherOverlaysClosesTheSiblingsInOrderButNeverTheOpenerOrTheMissing) {
    SceneTree tree;
    std::vector<StringName> closed;
    auto* screen = new Node();
    tree.get_root()->add_child(screen);
    // Hangs a named overlay under the screen with the shared log, so closed lists the closings in
    // the order they happen.
    auto add = [&](const char* name) {
        auto* o = new Overlay();
        o->set_name(name);
        o->log = &closed;
        screen->add_child(o);
        return o;
    };
    // Built out of order, and with no letter reader; a node of the right name without `close` is skipped.
    Overlay* builder = add("Builder");
    Overlay* map = add("MapScreen");
    Overlay* pack = add("InventoryPanel");
    auto* letters = new Node();
    letters->set_name("LetterPanel");
    screen->add_child(letters);
    // Journal has a close method too, yet it appears in no expected list: overlays are picked by
    // name, not by what they can do.
    add("Journal");

    UiStyle::close_other_overlays(map);
    // Builder was added before InventoryPanel but closes after it, so the order is UiStyle's own
    // and not that of the children.
    EXPECT_EQ(closed, (std::vector<StringName>{"InventoryPanel", "Builder"}));
    closed.clear();
    UiStyle::close_other_overlays(pack);
    EXPECT_EQ(closed, (std::vector<StringName>{"MapScreen", "Builder"}));
    closed.clear();
    UiStyle::close_other_overlays(builder);
    EXPECT_EQ(closed, (std::vector<StringName>{"InventoryPanel", "MapScreen"}));

    closed.clear();
    // Without a parent there are no siblings to close, and a null opener must be let through as
    // well.
    auto* loose = new Overlay();
    loose->log = &closed;
    UiStyle::close_other_overlays(loose);
    UiStyle::close_other_overlays(nullptr);
    EXPECT_TRUE(closed.empty());
    delete loose;
}

TEST(UiStyle, PulseJumpsAboutTheCentreAndSettlesBack) {
    Screen s;
    Label* l = s.place(UiStyle::label("Quest updated", 13), Rect2(40, 40, 120, 20));
    const Color tint(1.2f, 1.1f, 0.95f);
    UiStyle::pulse(l, tint, 1.1f);
    // Half of the 120 by 20 size, so the label grows evenly from its middle.
    EXPECT_EQ(l->get_pivot_offset(), Vector2(60, 10));
    EXPECT_EQ(l->get_scale(), Vector2(1.1f, 1.1f));
    EXPECT_EQ(l->get_self_modulate(), tint);
    // The scale overshoots below 1 on its way back, as the ease-out of a spring does.
    float least = 2.0f;
    // 18 frames are 0.3 s, by which time the scale has settled while the tint has not.
    for (int i = 0; i < 18; ++i) {
        s.tree.advance(FRAME);
        least = std::min(least, l->get_scale().x);
    }
    EXPECT_LT(least, 0.999f);
    EXPECT_NEAR(l->get_scale().x, 1.0f, 1e-4f);
    // The tint is still on its way (0.45 s, linear): a third of the way left at 0.3 s.
    EXPECT_TRUE(
        near(l->get_self_modulate(), Color(1.0f + 0.2f / 3, 1.0f + 0.1f / 3, 1.0f - 0.05f / 3), 2e-3f));
    // Nine more frames bring the total to 27, the full 0.45 s of the tint.
    for (int i = 0; i < 9; ++i) s.tree.advance(FRAME);
    EXPECT_TRUE(near(l->get_self_modulate(), Color(1, 1, 1, 1)));
    // The default jump is 1.14.
    UiStyle::pulse(l, tint);
    EXPECT_EQ(l->get_scale(), Vector2(1.14f, 1.14f));
    UiStyle::pulse(nullptr, tint);
}
