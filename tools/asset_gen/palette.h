#pragma once

#include <cstdint>

// One palette for every picture, taken from the interface's own colours (bone-white text, muted teal,
// firelight amber, danger red, good green, the near-black night panel) and the valley's materials, so that
// icons, sheets and cards read as one dark-forest game.
struct Rgb {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;

    Rgb mix(Rgb o, double t) const { return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t}; }
    Rgb scaled(double k) const { return {r * k, g * k, b * k}; }
};

constexpr Rgb hex(uint32_t v) {
    return {((v >> 16) & 0xff) / 255.0, ((v >> 8) & 0xff) / 255.0, (v & 0xff) / 255.0};
}

namespace Palette {

inline constexpr Rgb OUTLINE = hex(0x11151a);
inline constexpr Rgb TEXT = {0.91, 0.9, 0.81};
inline constexpr Rgb MUTED = {0.6, 0.66, 0.65};
inline constexpr Rgb ACCENT = {0.86, 0.64, 0.36};
inline constexpr Rgb DANGER = {1.0, 0.46, 0.4};
inline constexpr Rgb GOOD = {0.72, 0.92, 0.66};
inline constexpr Rgb PANEL = {0.035, 0.045, 0.055};
inline constexpr Rgb NIGHT = hex(0x17212a);
inline constexpr Rgb DUSK = hex(0x2a3a44);

inline constexpr Rgb WOOD_LIGHT = hex(0xb08050);
inline constexpr Rgb WOOD_DARK = hex(0x553620);
inline constexpr Rgb BONE_LIGHT = hex(0xede6cf);
inline constexpr Rgb BONE_DARK = hex(0x9c907a);
inline constexpr Rgb STONE_LIGHT = hex(0x9aa2a8);
inline constexpr Rgb STONE_DARK = hex(0x4a5258);
inline constexpr Rgb IRON_LIGHT = hex(0xc4ccd2);
inline constexpr Rgb IRON_DARK = hex(0x59626b);
inline constexpr Rgb LEATHER = hex(0x6e4a32);
inline constexpr Rgb LEATHER_DARK = hex(0x3a271b);
inline constexpr Rgb MOSS = hex(0x5e7c48);
inline constexpr Rgb MOSS_DARK = hex(0x2c3e26);
inline constexpr Rgb FIRE = hex(0xffb347);
inline constexpr Rgb EMBER = hex(0xe0602c);
inline constexpr Rgb GOLD = hex(0xefc24e);
inline constexpr Rgb GOLD_DARK = hex(0x9a6b1c);
inline constexpr Rgb MOON = hex(0xcfdcea);
inline constexpr Rgb BLOOD = hex(0xa82a2a);
inline constexpr Rgb VIOLET = hex(0xb875ed);
inline constexpr Rgb AZURE = hex(0x599bed);

// Tier colours of the item catalogue, index = tier - 1.
inline constexpr Rgb TIERS[7] = {hex(0xbfc5ce), hex(0xe45353), hex(0x599bed), hex(0x60c878),
                                 hex(0x39c5ef), hex(0xb875ed), hex(0xefc24e)};

}  // namespace Palette
