/*
 * Converts bytes to hexadecimal or base64 text and back, with no state between calls. The encoders
 * cannot refuse their input, while the decoders check each character through the two value
 * helpers, which answer -1 for anything outside their alphabet. Both decoders empty the output
 * first, build into a local array and move it out only at the end, so a refused text never leaves
 * half a result.
 */
#include "engine/io/encoding.h"

namespace {

constexpr char HEX[] = "0123456789abcdef";
constexpr char BASE64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int base64_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

String Encoding::hex_encode(const uint8_t* data, size_t size) {
    String out;
    out.resize(size * 2);
    for (size_t i = 0; i < size; ++i) {
        // The high half comes first: byte 0x3f gives '3' and then 'f'.
        out[2 * i] = HEX[data[i] >> 4];
        out[2 * i + 1] = HEX[data[i] & 15];
    }
    return out;
}

Error Encoding::hex_decode(std::string_view text, PackedByteArray& out) {
    out.clear();
    if (text.size() % 2 != 0) return ERR_INVALID_DATA;
    PackedByteArray bytes(text.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        int hi = hex_value(text[2 * i]);
        int lo = hex_value(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return ERR_INVALID_DATA;
        bytes[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    out = std::move(bytes);
    return OK;
}

String Encoding::base64_encode(const uint8_t* data, size_t size) {
    String out;
    // Rounds up to whole groups of three bytes: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((size + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        // Three bytes form one 24-bit number, cut into four 6-bit indexes from the top: "Man" is
        // 0x4d616e and gives "TWFu".
        uint32_t v = uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8 | data[i + 2];
        out += BASE64[v >> 18];
        out += BASE64[(v >> 12) & 63];
        out += BASE64[(v >> 6) & 63];
        out += BASE64[v & 63];
    }
    if (size - i == 1) {
        uint32_t v = uint32_t(data[i]) << 16;
        out += BASE64[v >> 18];
        out += BASE64[(v >> 12) & 63];
        out += "==";
    } else if (size - i == 2) {
        uint32_t v = uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8;
        out += BASE64[v >> 18];
        out += BASE64[(v >> 12) & 63];
        out += BASE64[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

Error Encoding::base64_decode(std::string_view text, PackedByteArray& out) {
    out.clear();
    if (text.size() % 4 != 0) return ERR_INVALID_DATA;
    size_t padding = 0;
    // Only counts the padding; an '=' anywhere else reaches base64_value and is refused there.
    if (!text.empty() && text.back() == '=')
        padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    PackedByteArray bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        size_t pad = last ? padding : 0;
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k) {
            // Padding places add zero bits, so the shifts below are the same for every group.
            int d = k < 4 - pad ? base64_value(text[i + k]) : 0;
            if (d < 0) return ERR_INVALID_DATA;
            v = v << 6 | static_cast<uint32_t>(d);
        }
        // "TQ==" gives v = 0x4d0000 and one byte, 0x4d. "TR==" gives 0x4d1000, the same byte with
        // stray bits below it, and is refused.
        bytes.push_back(static_cast<uint8_t>(v >> 16));
        if (pad < 2) bytes.push_back(static_cast<uint8_t>(v >> 8));
        if (pad < 1) bytes.push_back(static_cast<uint8_t>(v));
        // A canonical text leaves the bits below the last whole byte zero.
        if ((pad == 1 && (v & 0xff) != 0) || (pad == 2 && (v & 0xffff) != 0)) return ERR_INVALID_DATA;
    }
    out = std::move(bytes);
    return OK;
}
