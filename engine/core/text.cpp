#include "engine/core/text.h"

namespace {

bool is_space(unsigned char c) {
    return c <= ' ' || c == 0x7f;
}

// The byte length of the well-formed sequence at `i`, or 0 when it is not one.
size_t sequence_length(std::string_view s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) return 1;
    size_t n;
    uint32_t cp;
    if ((c & 0xe0) == 0xc0) {
        n = 2;
        cp = c & 0x1f;
    } else if ((c & 0xf0) == 0xe0) {
        n = 3;
        cp = c & 0x0f;
    } else if ((c & 0xf8) == 0xf0) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xc0) != 0x80) return 0;
        cp = cp << 6 | (cc & 0x3f);
    }
    // Overlong forms, surrogates and points past U+10FFFF are not UTF-8.
    static constexpr uint32_t LEAST[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < LEAST[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
    return n;
}

// Each step moves over one character, or one byte of a broken sequence.
size_t step(std::string_view s, size_t i) {
    size_t n = sequence_length(s, i);
    return n ? n : 1;
}

}  // namespace

std::string Text::trim(std::string_view text) {
    size_t a = 0, b = text.size();
    while (a < b && is_space(static_cast<unsigned char>(text[a]))) ++a;
    while (b > a && is_space(static_cast<unsigned char>(text[b - 1]))) --b;
    return std::string(text.substr(a, b - a));
}

size_t Text::length(std::string_view text) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); i += step(text, i)) ++count;
    return count;
}

std::string Text::left(std::string_view text, size_t count) {
    size_t i = 0;
    for (size_t n = 0; n < count && i < text.size(); ++n) i += step(text, i);
    return std::string(text.substr(0, i));
}

bool Text::is_valid_utf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        size_t n = sequence_length(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}
