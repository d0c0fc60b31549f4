/*
 * Checks the Text helpers on UTF-8 strings: trimming, cutting and counting by character,
 * validation and printf-style formatting. Counts are in characters rather than bytes, and a byte
 * that fits no sequence counts as one character.
 */
#include "engine/core/text.h"

#include <gtest/gtest.h>

TEST(Text, TrimAndCutKeepCharactersWhole) {
    EXPECT_EQ(Text::trim("  \t Player \r\n"), "Player");
    EXPECT_EQ(Text::trim(" \t\n "), "");
    EXPECT_EQ(Text::trim(" J\xc3\xb6rg "), "J\xc3\xb6rg");
    // left is the cut after count characters, while length counts the whole text, so the two
    // differ when something is cut off.
    struct Row {
        const char* text;
        size_t count;
        const char* left;
        size_t length;
    };
    const Row rows[] = {
        {"Player", 3, "Pla", 6},
        {"J\xc3\xb6rg", 2, "J\xc3\xb6", 4},  // a two-byte letter stays whole
        {"\xe2\x9c\x93\xe2\x9c\x93\xe2\x9c\x93", 2, "\xe2\x9c\x93\xe2\x9c\x93", 3},
        {"\xf0\x9f\x94\xa5 fire", 1, "\xf0\x9f\x94\xa5", 6},  // a four-byte emoji
        {"ab", 10, "ab", 2},
        {"a\xff"
         "b",
         2, "a\xff", 3},             // a broken byte counts as one
        {"\xe2\x9c", 1, "\xe2", 2},  // a truncated sequence never swallows the rest
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(Text::left(r.text, r.count), r.left);
        EXPECT_EQ(Text::length(r.text), r.length);
    }
    // The profile's display name: trimmed, then its first 24 characters.
    std::string name = "   " + std::string(30, 'x');
    EXPECT_EQ(Text::left(Text::trim(name), 24), std::string(24, 'x'));
}

TEST(Text, ValidatesUtf8) {
    EXPECT_TRUE(Text::is_valid_utf8("plain \xc3\xa4 \xe2\x9c\x93 \xf0\x9f\x94\xa5"));
    for (const char* bad : {"\xff", "\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x28\xa1"}) {
        SCOPED_TRACE(bad);
        // Validation is stricter than cutting: left and length accept a lone \xff as one
        // character, but here it makes the text invalid.
        EXPECT_FALSE(Text::is_valid_utf8(bad));
    }
}

TEST(Text, FormatsPrintfStyleTextsWithoutThrowing) {
    EXPECT_EQ(Text::format("Needs %d more point%s", 1, ""), "Needs 1 more point");
    EXPECT_EQ(Text::format("Needs %d more point%s", 3, "s"), "Needs 3 more points");
    EXPECT_EQ(Text::format("export-smoke-%d.save", 4242), "export-smoke-4242.save");
    EXPECT_EQ(Text::format("+%d %s", 12, std::string("Wood")), "+12 Wood");
    EXPECT_EQ(Text::format("%.1f%%", 99.95), "100.0%");
    // A format that its arguments cannot satisfy comes back unchanged, so a bad message still
    // shows up as readable text.
    EXPECT_EQ(Text::format("Export smoke: %d failures"), "Export smoke: %d failures");  // missing argument
    EXPECT_EQ(Text::format("%q broken", 1), "%q broken");
}
