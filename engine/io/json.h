#pragma once

#include <string_view>

#include "engine/core/error.h"
#include "engine/core/variant.h"

// JSON text to and from values, through nlohmann-json, without ever throwing into the game.
//
// Reading: objects become dictionaries (text keys, in the order of the text; a repeated key keeps its last
// value), arrays arrays, whole numbers that fit 64 bits integers, other numbers reals, strings texts. A
// number too large for a real, nesting deeper than MAX_DEPTH, bad UTF-8 or any syntax error refuses the
// whole text.
//
// Writing: dictionary keys as their text form in their order, reals with a decimal point so they read back
// as reals, non-finite reals as null, names as texts, byte arrays as arrays of numbers, vectors, rectangles,
// transforms and colours as their text form.
class Json {
public:
    static constexpr int MAX_DEPTH = 256;

    // ERR_PARSE_ERROR with the reason and position in `last_error`; `out` is nil then.
    [[nodiscard]] static Error parse(std::string_view text, Variant& out);
    // `indent` is one character repeated per level ("\t", "  "); empty writes everything on one line.
    static String stringify(const Variant& value, std::string_view indent = {});

    static String last_error;
};
