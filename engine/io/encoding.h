#pragma once

#include <string_view>

#include "engine/core/error.h"
#include "engine/core/variant.h"

// Hexadecimal and base64 text of byte strings. Decoding is strict: anything but the canonical form of
// some bytes is refused, so two different texts never stand for the same ticket or digest.
class Encoding {
public:
    static String hex_encode(const uint8_t* data, size_t size);  // lower case
    static String hex_encode(const PackedByteArray& data) { return hex_encode(data.data(), data.size()); }
    // Accepts upper and lower case digits; an odd length or another character is ERR_INVALID_DATA.
    [[nodiscard]] static Error hex_decode(std::string_view text, PackedByteArray& out);

    // Standard alphabet (RFC 4648) with "=" padding.
    static String base64_encode(const uint8_t* data, size_t size);
    static String base64_encode(const PackedByteArray& data) {
        return base64_encode(data.data(), data.size());
    }
    // ERR_INVALID_DATA for a length that is not a multiple of 4, a character outside the alphabet, padding
    // anywhere but the end or more than two "=", or unused bits that are not zero. `out` is left empty then.
    [[nodiscard]] static Error base64_decode(std::string_view text, PackedByteArray& out);
};
