/*
 * Turns one remote call into bytes and back, with the same name rule and size limit checked in
 * both directions. Encoding writes the header and lets the value codec append the arguments;
 * decoding checks the header first, then the arguments, and fills the caller's outputs only once
 * everything has passed.
 */
#include "engine/net/remote_call_packet.h"

#include "engine/core/variant_codec.h"

namespace {

// The arguments are one list in the binary value codec, so every kind keeps its type on the wire.
[[nodiscard]] Error encode_args(const Array& args, PackedByteArray& out) {
    return VariantCodec::encode(Variant(args), out);
}

[[nodiscard]] Error decode_args(const uint8_t* data, size_t size, Array& args) {
    Variant value;
    if (VariantCodec::decode(data, size, value, RemoteCallPacket::MAX_DECODED) != OK) return ERR_INVALID_DATA;
    // A well-formed value of another kind, such as a lone number, is refused: the arguments must
    // be a list.
    Array* list = value.get_if<Array>();
    if (!list) return ERR_INVALID_DATA;
    args = std::move(*list);
    return OK;
}

}  // namespace

bool RemoteCallPacket::is_valid_name(std::string_view name) {
    if (name.empty() || name.size() > MAX_NAME) return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

Error RemoteCallPacket::encode(const StringName& name, const Array& args, PackedByteArray& out) {
    const String& text = name.str();
    if (!is_valid_name(text)) return ERR_INVALID_PARAMETER;
    out.clear();
    out.push_back(TAG_CALL);
    out.push_back(static_cast<uint8_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
    if (Error e = encode_args(args, out); e != OK) return e;
    return out.size() > MAX_BYTES ? ERR_INVALID_PARAMETER : OK;
}

Error RemoteCallPacket::decode(const uint8_t* data, size_t size, String& name, Array& args) {
    // The shortest header is three bytes: tag, length and one name character.
    if (!data || size < 3 || size > MAX_BYTES || data[0] != TAG_CALL) return ERR_INVALID_DATA;
    const size_t length = data[1];
    // Two bytes precede the name, so a 10-byte packet has room for a name of at most 8.
    if (length == 0 || length > MAX_NAME || length > size - 2) return ERR_INVALID_DATA;
    std::string_view text(reinterpret_cast<const char*>(data + 2), length);
    if (!is_valid_name(text)) return ERR_INVALID_DATA;
    Array decoded;
    if (decode_args(data + 2 + length, size - 2 - length, decoded) != OK) return ERR_INVALID_DATA;
    name.assign(text);
    args = std::move(decoded);
    return OK;
}
