/*
 * Checks the basic value types: Variant kinds, conversions and text forms, Dictionary order and
 * lookup, and the maths, vector, rect, transform and colour helpers. Each test builds its own
 * values and leaves nothing behind for the next. Many expected results fix edge behaviour, such as
 * conversions that saturate, rects that exclude their far edge, and text and name keys that find
 * each other.
 */
#include "engine/core/variant.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/math_funcs.h"
#include "engine/core/transform2d.h"

TEST(Variant, KindsKeepTheirWidthsAndIdentity) {
    EXPECT_EQ(Variant(3).get_type(), Variant::INT);
    // 1 << 40 needs more than 32 bits, so a narrower integer would lose it.
    EXPECT_EQ(Variant(int64_t(1) << 40).to_int(), int64_t(1) << 40);
    EXPECT_EQ(Variant(3.0).get_type(), Variant::FLOAT);
    EXPECT_NE(Variant(3), Variant(3.0));  // an int and a real never compare equal
    EXPECT_EQ(Variant("wood").get_type(), Variant::STRING);
    EXPECT_EQ(Variant(StringName("wood")).get_type(), Variant::STRING_NAME);
    EXPECT_EQ(Variant("wood"), Variant(StringName("wood")));  // distinct kinds, equal characters
    EXPECT_NE(Variant("wood"), Variant(StringName("bone")));
    EXPECT_EQ(Variant(Color(1.9f, 0.45f, 0.45f)).to_color().r, 1.9f);  // tints may exceed 1
    EXPECT_EQ(sizeof(Vector2), 8u);
    EXPECT_EQ(sizeof(Color), 16u);
}

TEST(Variant, ConversionsAreSafe) {
    // Reals out of range stop at the nearest int64 limit and NaN becomes 0; a conversion between
    // unrelated kinds gives a default, such as 0.0 for the text "x".
    EXPECT_EQ(Variant(1e300).to_int(), INT64_MAX);
    EXPECT_EQ(Variant(-1e300).to_int(), INT64_MIN);
    EXPECT_EQ(Variant(std::nan("")).to_int(), 0);
    EXPECT_EQ(Variant("x").to_float(), 0.0);
    EXPECT_EQ(Variant(2).to_float(), 2.0);
    EXPECT_EQ(Variant(Vector2(1, 2)).to_color(), Color());
}

TEST(Variant, TextForms) {
    struct Row {
        Variant value;
        const char* text;
    };
    // Whole reals keep their ".0", which tells 2.0 from 2, and texts inside containers print
    // without quotes.
    const Row rows[] = {
        {Variant(), "<null>"},
        {true, "true"},
        {42, "42"},
        {2.0, "2.0"},
        {0.25, "0.25"},
        {Vector2(1, -2.5f), "(1.0, -2.5)"},
        {Array{1, "a"}, "[1, a]"},
        {Dictionary{{"k", 1}}, "{ k: 1 }"},
    };
    for (const Row& r : rows) EXPECT_EQ(r.value.to_string(), r.text);
}

TEST(Variant, DictionaryKeepsInsertionOrder) {
    Dictionary d;
    d["zeta"] = 1;
    d["alpha"] = 2;
    d[StringName("mid")] = 3;
    d[7] = 4;
    d["alpha"] = 5;  // overwriting keeps the first position
    std::vector<std::string> keys;
    for (const Variant& k : d.keys()) keys.push_back(k.to_string());
    EXPECT_EQ(keys, (std::vector<std::string>{"zeta", "alpha", "mid", "7"}));
    EXPECT_EQ(d.get("alpha").to_int(), 5);
    EXPECT_TRUE(d.has(String("mid")));  // a text finds a name key with equal characters
    EXPECT_TRUE(d.erase("zeta"));
    // The remaining entries close the gap, so alpha moves to index 0, and lookup by key must still
    // work after the shift.
    EXPECT_EQ(d.key_at(0).to_string(), "alpha");
    EXPECT_EQ(d.get(7).to_int(), 4);
    EXPECT_EQ(d.get("gone", -1).to_int(), -1);
    // Here "mid" is a text while d holds it as a name; the two still match.
    Dictionary e{{7, 4}, {"mid", 3}, {"alpha", 5}};
    EXPECT_EQ(d, e);  // equality ignores order
}

TEST(Math, Helpers) {
    // Halves go away from zero, so -2.5 gives -3 where rounding half up would give -2.
    EXPECT_EQ(Math::round_half_away(2.5), 3);
    EXPECT_EQ(Math::round_half_away(-2.5), -3);
    EXPECT_EQ(Math::round_half_away(2.49), 2);
    EXPECT_EQ(Math::smoothstep(1, 3, 0.5), 0.0);
    EXPECT_EQ(Math::smoothstep(1, 3, 3.5), 1.0);
    EXPECT_DOUBLE_EQ(Math::smoothstep(1, 3, 2), 0.5);
    // t is 1 / 4 = 0.25, and t * t * (3 - 2t) = 0.0625 * 2.5 = 0.15625.
    EXPECT_DOUBLE_EQ(Math::smoothstep(0, 4, 1), 0.25 * 0.25 * 2.5);
    EXPECT_DOUBLE_EQ(Math::lerp(2, 4, 0.25), 2.5);
    EXPECT_NEAR(Math::wrap_angle(2.5 * Math::PI), Math::PI / 2, 1e-9);
    EXPECT_NEAR(Math::wrap_angle(-Math::PI / 2 - Math::TAU), -Math::PI / 2, 1e-9);
    EXPECT_EQ(Math::move_toward(1, 5, 2), 3);
    // The last argument is the largest step, and the result stops at the target: from 1 with a
    // step of 5 it ends at 2.
    EXPECT_EQ(Math::move_toward(1, 2, 5), 2);
    EXPECT_EQ(Math::move_toward(1, -5, 2), -1);
}

TEST(Math, VectorsAndRects) {
    Vector2 v(3, 4);
    EXPECT_EQ(v.length(), 5.0f);
    EXPECT_EQ(v.limit_length(1).length(), 1.0f);
    EXPECT_EQ(Vector2(0.3f, 0).limit_length(1), Vector2(0.3f, 0));
    // A zero vector has no direction, so it stays zero instead of turning into NaN.
    EXPECT_EQ(Vector2().normalized(), Vector2());
    EXPECT_NEAR(Vector2(1, 0).rotated(Math::PI / 2).y, 1.0f, 1e-6);
    EXPECT_NEAR(Vector2(0, 0).angle_to_point(Vector2(0, 5)), Math::PI / 2, 1e-6);
    EXPECT_EQ(Vector2(0, 0).move_toward(Vector2(10, 0), 3), Vector2(3, 0));
    EXPECT_FALSE(Vector2(NAN, 0).is_finite());
    EXPECT_EQ(Vector2(1, 0).cross(Vector2(0, 1)), 1.0f);

    Rect2 r(-4096, -2688, 8192, 5376);
    EXPECT_TRUE(r.has_point(Vector2(-4096, -2688)));
    EXPECT_FALSE(r.has_point(Vector2(4096, 0)));  // half-open
    // The right edge is -4096 + 8192 = 4096. clamp_point may return it although has_point refuses
    // it.
    EXPECT_EQ(r.clamp_point(Vector2(9999, -9999)), Vector2(4096, -2688));
    EXPECT_EQ(Rect2(0, 0, 2, 2).grow(1), Rect2(-1, -1, 4, 4));
    EXPECT_TRUE(Rect2(0, 0, 2, 2).intersects(Rect2(1, 1, 2, 2)));
    EXPECT_FALSE(Rect2(0, 0, 2, 2).intersects(Rect2(2, 0, 2, 2)));

    // Scale comes first, then rotation, then the offset: (1, 0) becomes (2, 0), then (0, 2), then
    // (10, 2).
    Transform2D t = Transform2D::from_parts(Vector2(10, 0), Math::PI / 2, Vector2(2, 2));
    Vector2 p = t.xform(Vector2(1, 0));
    EXPECT_NEAR(p.x, 10, 1e-5);
    EXPECT_NEAR(p.y, 2, 1e-5);
    Vector2 back = t.affine_inverse().xform(p);
    EXPECT_NEAR(back.x, 1, 1e-5);
    EXPECT_NEAR(back.y, 0, 1e-5);
    EXPECT_EQ(Color(0, 0, 0, 0).lerp(Color(1, 1, 1, 1), 0.5f), Color(0.5f, 0.5f, 0.5f, 0.5f));
}

TEST(Variant, DictionaryLookupsHoldAcrossItsIndexThreshold) {
    Dictionary d;
    for (int i = 0; i < 20; ++i) {
        d[fmt::format("key{}", i)] = i;
        // Rechecking all earlier keys after each insert shows the exact size at which one gets
        // lost. It also looks up text keys by name.
        for (int j = 0; j <= i; ++j) ASSERT_EQ(d.get(StringName(fmt::format("key{}", j))), Variant(j)) << i;
        EXPECT_FALSE(d.has("key20"));
    }
    Dictionary copy = d;
    Dictionary assigned;
    assigned = d;
    for (int i = 19; i >= 0; --i) {
        ASSERT_TRUE(d.erase(fmt::format("key{}", i)));
        EXPECT_FALSE(d.has(fmt::format("key{}", i)));
        for (int j = 0; j < i; ++j) ASSERT_EQ(d.get(fmt::format("key{}", j)), Variant(j)) << i;
    }
    EXPECT_TRUE(d.empty());
    EXPECT_EQ(copy.size(), 20);  // copies own their entries and their index
    EXPECT_EQ(assigned.get("key15"), Variant(15));
    copy["key15"] = "changed";
    EXPECT_EQ(assigned.get("key15"), Variant(15));
    // -0 and 0 are one key, small or large.
    Dictionary zero{{Vector2(0.0f, 1.0f), 1}};
    EXPECT_TRUE(zero.has(Vector2(-0.0f, 1.0f)));
    // Repeats the lookup in a larger dictionary. -0 and 0 compare equal but differ in their bits,
    // so a hash over raw bits would miss the key.
    for (int i = 0; i < 10; ++i) zero[i] = i;
    EXPECT_TRUE(zero.has(Vector2(-0.0f, 1.0f)));
}
