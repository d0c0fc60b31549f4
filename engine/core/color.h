/*
 * A plain colour value whose methods return new colours and leave the operands alone. Nothing
 * clamps, so components above 1 or below 0 carry through a chain of operations.
 */
#pragma once

#include <cstdint>

// RGBA of 32-bit reals. Components may exceed 1: tints such as (1.9, 0.45, 0.45) brighten.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float pr, float pg, float pb, float pa = 1.0f) : r(pr), g(pg), b(pb), a(pa) {}

    // From 0xRRGGBB or 0xRRGGBBAA as written in art notes.
    static constexpr Color hex_rgb(uint32_t rgb, float alpha = 1.0f) {
        // Each byte is shifted down, masked and divided by 255: 0xff8000 gives 1, about 0.502, and
        // 0.
        return Color(((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f,
                     alpha);
    }
    static constexpr Color from_rgba8(int pr, int pg, int pb, int pa = 255) {
        return Color(pr / 255.0f, pg / 255.0f, pb / 255.0f, pa / 255.0f);
    }

    // `t` of 0 gives this colour and 1 gives `to`; values outside that range extrapolate. Alpha is
    // blended too.
    Color lerp(const Color& to, float t) const {
        return Color(r + (to.r - r) * t, g + (to.g - g) * t, b + (to.b - b) * t, a + (to.a - a) * t);
    }
    Color with_alpha(float alpha) const { return Color(r, g, b, alpha); }
    // Moves each channel towards 1 and keeps alpha: 0.2 at `t` 0.5 becomes 0.6, while an
    // overbright 1.9 drops to 1.45.
    Color lightened(float t) const { return Color(r + (1 - r) * t, g + (1 - g) * t, b + (1 - b) * t, a); }
    Color darkened(float t) const { return Color(r * (1 - t), g * (1 - t), b * (1 - t), a); }
    // The Rec. 709 weights sum to 1, so white gives 1; alpha plays no part.
    float get_luminance() const { return 0.2126f * r + 0.7152f * g + 0.0722f * b; }

    Color operator*(const Color& o) const { return Color(r * o.r, g * o.g, b * o.b, a * o.a); }
    // Alpha is scaled as well, so halving a colour also halves its opacity.
    Color operator*(float s) const { return Color(r * s, g * s, b * s, a * s); }
    Color operator+(const Color& o) const { return Color(r + o.r, g + o.g, b + o.b, a + o.a); }
    Color operator-(const Color& o) const { return Color(r - o.r, g - o.g, b - o.b, a - o.a); }
    bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color& o) const { return !(*this == o); }
};
