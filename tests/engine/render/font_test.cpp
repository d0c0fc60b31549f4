/*
 * Checks font lookup, glyph metrics, string layout and UTF-8 decoding. The metric and layout tests
 * load the same system font and stop early if it is not loaded; expected values are mostly
 * relations between measurements, so they do not depend on exact glyph shapes.
 */
#include "engine/render/font.h"

#include <gtest/gtest.h>

#include "engine/render/canvas_draw_list.h"
#include "engine/render/system_font.h"

namespace {

std::shared_ptr<Font> lato() {
    auto f = Font::load_system("Lato");
    return f;
}

}  // namespace

TEST(Font, SystemLookupFallsBackToSans) {
    EXPECT_FALSE(SystemFont::find_file("Lato").empty());
    String fallback = SystemFont::find_file("No Such Family 123");
    EXPECT_FALSE(fallback.empty());
    auto f = lato();
    ASSERT_TRUE(f->is_loaded());
    // Lookup of an unknown family also returns a file, so the name is checked to prove that this
    // is no fallback.
    EXPECT_EQ(f->get_family_name(), "Lato");
}

TEST(Font, MetricsScaleWithSizeAndGlyphsShareAPage) {
    auto f = lato();
    ASSERT_TRUE(f->is_loaded());
    EXPECT_GT(f->get_ascent(32), f->get_ascent(16));
    EXPECT_NEAR(f->get_height(32), 2 * f->get_height(16), 2.0f);
    EXPECT_GE(f->get_line_height(16), f->get_height(16) - 1);
    float wide = f->get_string_size("WWW", 20).x, narrow = f->get_string_size("iii", 20).x;
    EXPECT_GT(wide, narrow);
    EXPECT_EQ(f->get_string_size("", 20).x, 0.0f);
    const Font::Glyph& a = f->get_glyph('A', 24);
    const Font::Glyph& outlined = f->get_glyph('A', 24, 3);
    EXPECT_GT(outlined.size.x, a.size.x + 4);  // three pixels on each side
    // Plain and outlined glyphs sit on one page, so text with an outline needs no change of
    // texture.
    EXPECT_EQ(a.texture, outlined.texture);
    EXPECT_EQ(f->get_page_count(), 1);
    // A space has nothing to draw but must still move the pen forward.
    EXPECT_EQ(f->get_glyph(' ', 24).texture, nullptr);
    EXPECT_GT(f->get_glyph(' ', 24).advance, 0.0f);
}

TEST(Font, StringIsAlignedInItsWidthWithOutlineBeneath) {
    auto f = lato();
    ASSERT_TRUE(f->is_loaded());
    float w = f->get_string_size("Hi", 20).x;
    struct Row {
        HorizontalAlignment align;
        float left;
    };
    const Row rows[] = {{HORIZONTAL_ALIGNMENT_LEFT, 0},
                        {HORIZONTAL_ALIGNMENT_CENTER, std::floor((200 - w) / 2)},
                        {HORIZONTAL_ALIGNMENT_RIGHT, 200 - w}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.align);
        CanvasDrawList list;
        list.add_string(f, Vector2(0, 50), "Hi", r.align, 200, 20, Color(1, 1, 1), 2, Color(0, 0, 0));
        ASSERT_EQ(list.commands.size(), 1u);
        EXPECT_EQ(list.commands[0].type, DrawCommand::STRING);
        // Two glyphs outlined, then the same two plain: the outline quads come first.
        ASSERT_EQ(list.vertices.size(), 16u);
        EXPECT_EQ(list.vertices[0].color, Color(0, 0, 0));
        EXPECT_EQ(list.vertices[8].color, Color(1, 1, 1));
        // The outline is drawn first and reaches past the letter, so the left bound is the aligned
        // start plus the outlined glyph's own offset.
        EXPECT_NEAR(list.bounds.position.x, r.left + f->get_glyph('H', 20, 2).offset.x, 1.0f);
    }
}

TEST(Font, BrokenUtf8DecodesToReplacementAndContinues) {
    // C3 A9 is a whole sequence and gives E9; FF can never start one; E2 82 lacks its third byte
    // and gives one replacement for each byte. The literal is split because the letter b is a hex
    // digit and would otherwise be read as part of the FF escape.
    std::vector<uint32_t> cps = Font::decode_utf8(
        "a\xC3\xA9\xFF"
        "b\xE2\x82");
    EXPECT_EQ(cps, (std::vector<uint32_t>{'a', 0xE9, 0xFFFD, 'b', 0xFFFD, 0xFFFD}));
}
