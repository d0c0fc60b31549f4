#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/error.h"
#include "engine/core/variant.h"

// The bytes of one remote call: a tag byte, the call's name (1 to MAX_NAME letters, digits and
// underscores, after its length byte), then the argument list in the binary value codec. Decoding reads bytes
// a peer chose, so every length is checked against what remains and nothing past the end is read.
class RemoteCallPacket {
public:
    static constexpr uint8_t TAG_CALL = 0xC1;
    static constexpr size_t MAX_NAME = 63;
    // No call of the game comes near this (the largest, a guest's first full world state, is about
    // 600 KiB); a larger packet is refused before it is decoded.
    static constexpr size_t MAX_BYTES = 1u << 20;
    // The memory a packet's decoded arguments may take. Values take far more room than their bytes: that
    // first full state takes about 8.7 MiB once decoded.
    static constexpr size_t MAX_DECODED = 16u << 20;

    [[nodiscard]] static Error encode(const StringName& name, const Array& args, PackedByteArray& out);
    // Fills `name` and `args` from a whole packet; any fault (truncation, wrong tag, a bad name,
    // malformed arguments, bytes left over, more than MAX_BYTES) answers ERR_INVALID_DATA. The name stays
    // plain text: interning every name a peer makes up would let it grow the name table without end.
    [[nodiscard]] static Error decode(const uint8_t* data, size_t size, String& name, Array& args);

    static bool is_valid_name(std::string_view name);
};
