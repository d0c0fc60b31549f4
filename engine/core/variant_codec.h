#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/error.h"
#include "engine/core/variant.h"

// The binary form of values: the checkpoint's payload and every co-op message. Each value is a one-byte
// tag followed by its body, little-endian: integers and reals as 8 bytes, vector, rectangle, transform and
// colour parts as 4-byte reals, texts, names and byte arrays as a 4-byte length and their bytes, arrays and
// dictionaries as a 4-byte count and their items (dictionary keys in their order). Reals keep their exact
// bits, NaN included.
//
// Decoding reads untrusted bytes: every length and count is checked against the bytes that remain before
// anything is allocated, nesting is capped, the memory a decoded value takes is capped, and an unknown tag,
// a repeated dictionary key or bytes left over refuse the whole input.
class VariantCodec {
public:
    enum Tag : uint8_t {
        TAG_NIL,
        TAG_FALSE,
        TAG_TRUE,
        TAG_INT,
        TAG_FLOAT,
        TAG_STRING,
        TAG_STRING_NAME,
        TAG_VECTOR2,
        TAG_RECT2,
        TAG_TRANSFORM2D,
        TAG_COLOR,
        TAG_ARRAY,
        TAG_DICTIONARY,
        TAG_BYTES,
        TAG_MAX
    };

    // At most this many arrays and dictionaries inside one another.
    static constexpr int MAX_DEPTH = 64;
    // The default cap on the input and on the memory its value takes once decoded.
    static constexpr size_t DEFAULT_MAX_SIZE = size_t(64) << 20;

    // The exact number of bytes `encode` writes for the value.
    static size_t encoded_size(const Variant& value);

    // Appends the value's bytes to `out`. ERR_INVALID_PARAMETER, writing nothing, for a value nested deeper
    // than MAX_DEPTH or holding a text or list too long for a 4-byte length.
    [[nodiscard]] static Error encode(const Variant& value, PackedByteArray& out);
    // The value's bytes, or empty when `encode` refuses it.
    static PackedByteArray encode(const Variant& value);

    // Decodes exactly one value filling all `size` bytes. ERR_INVALID_DATA for malformed input and
    // ERR_OUT_OF_MEMORY when the input or its value would pass `max_size` bytes; `out` is nil then, and
    // `last_error` says what was wrong.
    [[nodiscard]] static Error decode(const uint8_t* data, size_t size, Variant& out,
                                      size_t max_size = DEFAULT_MAX_SIZE);
    [[nodiscard]] static Error decode(const PackedByteArray& data, Variant& out,
                                      size_t max_size = DEFAULT_MAX_SIZE) {
        return decode(data.data(), data.size(), out, max_size);
    }

    static const char* last_error;
};
