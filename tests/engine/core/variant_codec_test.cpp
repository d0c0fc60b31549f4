/*
 * Pins down the binary form of VariantCodec: values survive encoding and decoding bit for bit, a
 * small record has fixed bytes, and damaged, oversized or too deeply nested input ends in an
 * error. round_trip encodes and decodes a value and also checks encoded_size against the real
 * length; expect_identical then compares more strictly than Variant's own equality. Refusals are
 * provoked with hand-written bytes, by cutting a record at each length and by inverting its bytes
 * one at a time.
 */
#include "engine/core/variant_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Comparing bit patterns tells -0.0 from 0.0 and lets a NaN match itself; memcpy reads the pattern
// without breaking the aliasing rules.
uint64_t bits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, 8);
    return b;
}

uint32_t bits(float v) {
    uint32_t b;
    std::memcpy(&b, &v, 4);
    return b;
}

// Equal kinds and bit-identical reals all the way down (plain equality calls NaN unequal and a text equal
// to a name).
void expect_identical(const Variant& a, const Variant& b) {
    // Must come before the switch, since the branches read b as the kind of a. A failure leaves
    // just this call, so a caller comparing containers goes on with its next item.
    ASSERT_EQ(a.get_type(), b.get_type());
    switch (a.get_type()) {
        case Variant::FLOAT:
            EXPECT_EQ(bits(*a.get_if<double>()), bits(*b.get_if<double>()));
            break;
        case Variant::VECTOR2:
            EXPECT_EQ(bits(a.get_if<Vector2>()->x), bits(b.get_if<Vector2>()->x));
            EXPECT_EQ(bits(a.get_if<Vector2>()->y), bits(b.get_if<Vector2>()->y));
            break;
        case Variant::COLOR:
            // Compares raw bytes, so a -0 component differs from 0 here although the floats
            // compare equal.
            EXPECT_EQ(std::memcmp(a.get_if<Color>(), b.get_if<Color>(), sizeof(Color)), 0);
            break;
        case Variant::ARRAY: {
            const Array& x = *a.get_if<Array>();
            const Array& y = *b.get_if<Array>();
            ASSERT_EQ(x.size(), y.size());
            for (int64_t i = 0; i < x.size(); ++i) expect_identical(x[i], y[i]);
            break;
        }
        case Variant::DICTIONARY: {
            const Dictionary& x = *a.get_if<Dictionary>();
            const Dictionary& y = *b.get_if<Dictionary>();
            ASSERT_EQ(x.size(), y.size());
            for (int64_t i = 0; i < x.size(); ++i) {
                expect_identical(x.key_at(i), y.key_at(i));  // same order
                expect_identical(x.value_at(i), y.value_at(i));
            }
            break;
        }
        default:
            EXPECT_EQ(a, b);
    }
}

// Uses EXPECT because ASSERT needs a function that returns void. A failed decode is reported with
// last_error, and the caller still gets back whatever decode left.
Variant round_trip(const Variant& v) {
    PackedByteArray bytes = VariantCodec::encode(v);
    EXPECT_EQ(bytes.size(), VariantCodec::encoded_size(v));
    Variant back;
    EXPECT_EQ(VariantCodec::decode(bytes, back), OK) << VariantCodec::last_error;
    return back;
}

// Wraps an int in that many arrays: depth 0 gives 1 and depth 2 gives [[1]].
Variant nested_arrays(int depth) {
    Variant v = 1;
    for (int i = 0; i < depth; ++i) v = Array{v};
    return v;
}

// A NaN with extra low bits set (0x123), so a codec that replaced NaNs with one standard pattern
// would fail the comparison.
float nan_with_payload() {
    uint32_t b = 0x7fc00123u;
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}

}  // namespace

TEST(VariantCodec, EveryKindRoundTripsExactly) {
    const double quiet_nan = std::numeric_limits<double>::quiet_NaN();
    Transform2D turned(0.5, Vector2(3, -4));
    // Lookalikes such as 3 and 3.0, or a text and a name with the same characters, are listed
    // together because the kind has to survive too. The explicit length 10 keeps the part after
    // the nul, which a plain C string would lose.
    const Variant values[] = {
        Variant(),
        true,
        false,
        int64_t(0),
        INT64_MIN,
        INT64_MAX,
        3,
        3.0,
        -0.0,
        quiet_nan,
        -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::denorm_min(),
        "wood",
        StringName("wood"),
        "",
        StringName(),
        String("nul\0inside", 10),
        "Brandfackel \xc3\xa4\xe2\x9c\x93",
        Vector2(-0.0f, nan_with_payload()),
        Rect2(-4096, -2688, 8192, 5376),
        turned,
        Color(1.9f, 0.45f, 0.45f, 0.0f),
        PackedByteArray{0, 1, 254, 255},
        PackedByteArray(),
        Array(),
        Array{1, 1.0, "1", StringName("1"), Array{Dictionary{{"k", Vector2(1, 2)}}}},
        Dictionary(),
        Dictionary{{"zeta", 1}, {"alpha", 2}, {StringName("mid"), 3}, {7, "seven"}, {Vector2(1, 1), Array{}}},
    };
    for (const Variant& v : values) {
        SCOPED_TRACE(v.to_string());
        expect_identical(round_trip(v), v);
    }
    // A whole snapshot-like record at once.
    Dictionary snapshot{
        {"version", 1},
        {"approach", quiet_nan},
        {"player", Dictionary{{"role", StringName("cleric")}, {"position", Vector2(10.5f, -3)}}},
        {"map", Dictionary{{"fog", PackedByteArray(688128, 7)}}},
        {"saved_at", "2026-12-31T01:02:03"}};
    expect_identical(round_trip(snapshot), snapshot);
}

TEST(VariantCodec, WireFormIsPinned) {
    // Peers of different builds must read each other: the bytes of a small record never change.
    Dictionary d{{"a", 1}, {StringName("b"), Array{true, 0.5}}, {"c", Vector2(1, 2)}};
    // A value starts with its tag. Texts, names and containers follow it with a four-byte length
    // or count, lowest byte first. Dictionary entries are simply key then value, in insertion
    // order, so a change of order changes the bytes.
    PackedByteArray expected = {
        12, 3, 0, 0,    0,                         // dictionary of 3
        5,  1, 0, 0,    0,    'a',                 // text "a"
        3,  1, 0, 0,    0,    0,   0, 0,    0,     // int 1
        6,  1, 0, 0,    0,    'b',                 // name "b"
        11, 2, 0, 0,    0,                         // array of 2
        2,                                         // true
        4,  0, 0, 0,    0,    0,   0, 0xe0, 0x3f,  // 0.5
        5,  1, 0, 0,    0,    'c',                 // text "c"
        7,  0, 0, 0x80, 0x3f, 0,   0, 0,    0x40,  // vector (1, 2)
    };
    EXPECT_EQ(VariantCodec::encode(d), expected);
}

TEST(VariantCodec, RefusesHostileInput) {
    struct Row {
        const char* what;
        PackedByteArray bytes;
        Error error;
    };
    // A dictionary of 2 needs at least four more bytes, one tag for each key and value, so three
    // are too few. The repeated key is nil twice, and the text and name "k" clash because equal
    // characters make them the same key.
    const Row rows[] = {
        {"empty", {}, ERR_INVALID_DATA},
        {"unknown tag", {14}, ERR_INVALID_DATA},
        {"tag 255", {255}, ERR_INVALID_DATA},
        {"trailing byte", {0, 0}, ERR_INVALID_DATA},
        {"short int", {3, 1, 2, 3}, ERR_INVALID_DATA},
        {"text longer than the rest", {5, 10, 0, 0, 0, 'a'}, ERR_INVALID_DATA},
        {"text of 4 GiB", {5, 0xff, 0xff, 0xff, 0xff}, ERR_INVALID_DATA},
        {"bytes of 4 GiB", {13, 0xff, 0xff, 0xff, 0xff, 1, 2}, ERR_INVALID_DATA},
        {"array of 4 billion", {11, 0xff, 0xff, 0xff, 0xff, 0}, ERR_INVALID_DATA},
        {"dictionary of 4 billion", {12, 0xff, 0xff, 0xff, 0xff, 0, 0}, ERR_INVALID_DATA},
        {"dictionary count of 2 with 3 bytes", {12, 2, 0, 0, 0, 0, 0, 0}, ERR_INVALID_DATA},
        {"repeated key", {12, 2, 0, 0, 0, 0, 0, 0, 1}, ERR_INVALID_DATA},
        {"text and name key alike",
         {12, 2, 0, 0, 0, 5, 1, 0, 0, 0, 'k', 0, 6, 1, 0, 0, 0, 'k', 0},
         ERR_INVALID_DATA},
        {"short vector", {7, 0, 0, 0x80}, ERR_INVALID_DATA},
        {"short transform", {9, 0, 0, 0, 0, 0, 0, 0, 0}, ERR_INVALID_DATA},
        {"array with a bad item", {11, 1, 0, 0, 0, 99}, ERR_INVALID_DATA},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Starts as 5 so that the nil check below shows a failed decode clears the output.
        Variant out = 5;
        EXPECT_EQ(VariantCodec::decode(r.bytes, out), r.error);
        EXPECT_TRUE(out.is_nil());
        EXPECT_STRNE(VariantCodec::last_error, "");
    }
}

TEST(VariantCodec, TruncationAtEveryByteIsRefused) {
    Dictionary d{{"name", StringName("wood_axe")},
                 {"pos", Vector2(1, 2)},
                 {"t", Transform2D()},
                 {"list", Array{1, 2.5, Color(1, 0, 0), Rect2(1, 2, 3, 4), PackedByteArray{9, 9}}}};
    PackedByteArray bytes = VariantCodec::encode(d);
    // Covers each proper prefix, from no bytes up to one short of the record; the full length is
    // left out because it decodes.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        Variant out;
        EXPECT_EQ(VariantCodec::decode(bytes.data(), cut, out), ERR_INVALID_DATA);
    }
    // And every single flipped tag or length byte either decodes to something or is refused, never crashes.
    for (size_t i = 0; i < bytes.size(); ++i) {
        PackedByteArray damaged = bytes;
        // Inverts all eight bits, so a count of 4 becomes 251.
        damaged[i] ^= 0xff;
        Variant out;
        Error e = VariantCodec::decode(damaged, out);
        EXPECT_TRUE(e == OK || e == ERR_INVALID_DATA || e == ERR_OUT_OF_MEMORY);
    }
}

TEST(VariantCodec, NestingIsCappedBothWays) {
    Variant deepest_allowed = nested_arrays(VariantCodec::MAX_DEPTH);
    Variant too_deep = nested_arrays(VariantCodec::MAX_DEPTH + 1);
    // The cap is inclusive: MAX_DEPTH arrays around an int pass in both directions, and one more
    // is refused.
    EXPECT_EQ(round_trip(deepest_allowed), deepest_allowed);
    PackedByteArray out{1, 2};
    EXPECT_EQ(VariantCodec::encode(too_deep, out), ERR_INVALID_PARAMETER);
    EXPECT_EQ(out, (PackedByteArray{1, 2}));  // nothing written

    // Hand-made bytes of 10,000 nested arrays: refused without running out of stack.
    PackedByteArray bytes;
    // Each five-byte group opens an array of one item and the final 0 is the innermost nil, so the
    // input is complete and depth is the one reason to refuse it.
    for (int i = 0; i < 10000; ++i) bytes.insert(bytes.end(), {11, 1, 0, 0, 0});
    bytes.push_back(0);
    Variant v;
    EXPECT_EQ(VariantCodec::decode(bytes, v), ERR_INVALID_DATA);
    EXPECT_STREQ(VariantCodec::last_error, "nested too deep");
}

TEST(VariantCodec, SizeCapBoundsInputAndDecodedMemory) {
    Array many;
    many.resize(1000);  // 1000 nils: 1005 bytes that would take far more memory once decoded
    PackedByteArray bytes = VariantCodec::encode(many);
    Variant out;
    EXPECT_EQ(VariantCodec::decode(bytes, out), OK);
    // The 1005 input bytes fit under 4096, so this refusal comes from the size of the decoded
    // values.
    EXPECT_EQ(VariantCodec::decode(bytes, out, 4096), ERR_OUT_OF_MEMORY);
    EXPECT_EQ(VariantCodec::decode(bytes, out, 1000), ERR_OUT_OF_MEMORY);  // the input itself is too long
    PackedByteArray text = VariantCodec::encode(String(5000, 'x'));
    // The encoded text takes 1 + 4 + 5000 = 5005 bytes, one more than this cap.
    EXPECT_EQ(VariantCodec::decode(text, out, 5004), ERR_OUT_OF_MEMORY);
    EXPECT_EQ(VariantCodec::decode(text, out, 1 << 16), OK);
}
