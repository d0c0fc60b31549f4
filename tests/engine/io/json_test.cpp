/*
 * Pins down how Json turns a Variant into text and back. The tests check the kind of each number
 * and the order of keys as well as the values, because a plain comparison can miss both. On the
 * refusing side they require a nil result with the error, and a message in Json::last_error that a
 * later reader can use.
 */
#include "engine/io/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

TEST(Json, ValuesRoundTripWithTheirKinds) {
    Dictionary profile{
        {"version", 1},
        {"name", "Player"},
        {"points", 1.5},
        {"whole_real", 3.0},
        {"negative_zero", -0.0},
        {"big", INT64_MIN},
        {"callings", Dictionary{{"zeta", Array{}}, {"alpha", Dictionary{}}, {"mid", Array{true, nullptr}}}},
        {"text", "quote \" backslash \\ tab \t unicode \xc3\xa4"}};
    Variant back;
    ASSERT_EQ(Json::parse(Json::stringify(profile), back), OK) << Json::last_error;
    const Dictionary& d = *back.get_if<Dictionary>();
    EXPECT_EQ(d, profile);
    EXPECT_EQ(d.get("version").get_type(), Variant::INT);
    EXPECT_EQ(d.get("whole_real").get_type(), Variant::FLOAT);  // 3.0 stays a real
    // -0.0 compares equal to 0.0, so the sign bit has to be read to see that it survived.
    EXPECT_TRUE(std::signbit(d.get("negative_zero").to_float()));
    // Keys come back in the order they were written, also inside nested objects.
    EXPECT_EQ(d.keys()[0], Variant("version"));
    Dictionary callings = d.get("callings").to_dictionary();
    // The written order is not alphabetical, so a parser that sorted its keys would give alpha,
    // mid, zeta and fail.
    EXPECT_EQ(callings.keys(), (std::vector<Variant>{"zeta", "alpha", "mid"}));
}

TEST(Json, WritesWhatJsonCannotHoldSafely) {
    EXPECT_EQ(Json::stringify(std::numeric_limits<double>::quiet_NaN()), "null");
    EXPECT_EQ(Json::stringify(-std::numeric_limits<double>::infinity()), "null");
    EXPECT_EQ(Json::stringify(StringName("wood")), "\"wood\"");
    EXPECT_EQ(Json::stringify(PackedByteArray{1, 255}), "[1,255]");
    EXPECT_EQ(Json::stringify(Dictionary{{7, "seven"}}), "{\"7\":\"seven\"}");
    // 0xff cannot occur in UTF-8, so it is written as U+FFFD, the bytes ef bf bd.
    EXPECT_EQ(Json::stringify(String("bad \xff byte")), "\"bad \xef\xbf\xbd byte\"");
    EXPECT_EQ(Json::stringify(Dictionary{{"a", Array{1, 2}}, {"b", Dictionary{}}}, "\t"),
              "{\n\t\"a\": [\n\t\t1,\n\t\t2\n\t],\n\t\"b\": {}\n}");
}

TEST(Json, NumbersAreReadSafely) {
    struct Row {
        const char* text;
        Variant::Type type;
        double value;
    };
    const Row rows[] = {
        {"9223372036854775807", Variant::INT, 9223372036854775807.0},
        {"-9223372036854775808", Variant::INT, -9223372036854775808.0},
        {"9223372036854775808", Variant::FLOAT, 9223372036854775808.0},  // past int64: a real
        {"18446744073709551616", Variant::FLOAT, 18446744073709551616.0},
        {"1e3", Variant::FLOAT, 1000.0},
        {"-0", Variant::INT, 0.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        Variant v;
        ASSERT_EQ(Json::parse(r.text, v), OK) << Json::last_error;
        // The type check matters most at the int64 limit: as doubles 9223372036854775807 and
        // 9223372036854775808 are both 2^63, so the value alone cannot tell the first row from the
        // third.
        EXPECT_EQ(v.get_type(), r.type);
        EXPECT_EQ(v.to_float(), r.value);
    }
    Variant huge;
    // 1e400 is past the largest double, about 1.8e308, and must be an error instead of an
    // infinity.
    EXPECT_EQ(Json::parse("[1e400]", huge), ERR_PARSE_ERROR);
    EXPECT_TRUE(huge.is_nil());
}

TEST(Json, RefusesBadTextWithAMessage) {
    const char* refused[] = {
        "", "{", "[1,]", "{\"a\" 1}", "{\"a\":1} x", "nul", "[\"\xff\"]", "NaN", "'single'", "{\"a\":1,}",
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        // Starts as 5, so nil afterwards proves that the failed parse cleared it.
        Variant v = 5;
        EXPECT_EQ(Json::parse(text, v), ERR_PARSE_ERROR);
        EXPECT_TRUE(v.is_nil());
        EXPECT_FALSE(Json::last_error.empty());
    }
    // Deep nesting is refused instead of exhausting the stack.
    std::string deep(100000, '[');
    Variant v;
    // The brackets balance, so depth is the one reason left to refuse this text.
    EXPECT_EQ(Json::parse(deep + std::string(100000, ']'), v), ERR_PARSE_ERROR);
    EXPECT_NE(Json::last_error.find("deep"), String::npos);
    // Exactly MAX_DEPTH levels must still parse: the limit is inclusive.
    std::string ok_depth(Json::MAX_DEPTH, '[');
    EXPECT_EQ(Json::parse(ok_depth + std::string(Json::MAX_DEPTH, ']'), v), OK);
}

TEST(Json, RepeatedKeysKeepTheLastValue) {
    Variant v;
    ASSERT_EQ(Json::parse("{\"a\": 1, \"b\": 2, \"a\": 3}", v), OK);
    EXPECT_EQ(*v.get_if<Dictionary>(), (Dictionary{{"a", 3}, {"b", 2}}));
    // The later value 3 replaces 1 in place, so "a" stays ahead of "b".
    EXPECT_EQ(v.get_if<Dictionary>()->keys()[0], Variant("a"));
}
