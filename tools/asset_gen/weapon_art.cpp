#include "tools/asset_gen/weapon_art.h"

#include <algorithm>
#include <cmath>

using namespace Palette;

namespace {

struct Metal {
    Rgb light;
    Rgb dark;
    Rgb edge;
};

// Distance from the grip to the heel and to the tip along the weapon's axis.
const double AXIS_LENGTH =
    std::hypot(WeaponArt::TIP_X - WeaponArt::GRIP_X, WeaponArt::TIP_Y - WeaponArt::GRIP_Y);
const double HEEL_ALONG = ((WeaponArt::HEEL_X - WeaponArt::GRIP_X) * (WeaponArt::TIP_X - WeaponArt::GRIP_X) +
                           (WeaponArt::HEEL_Y - WeaponArt::GRIP_Y) * (WeaponArt::TIP_Y - WeaponArt::GRIP_Y)) /
                          AXIS_LENGTH;

// Works in the weapon's own frame: x runs from the grip (0) to the tip, negative y is the upper-left side.
void enter_axis(Painter& p) {
    cairo_translate(p.cr(), WeaponArt::GRIP_X, WeaponArt::GRIP_Y);
    cairo_rotate(p.cr(),
                 std::atan2(WeaponArt::TIP_Y - WeaponArt::GRIP_Y, WeaponArt::TIP_X - WeaponArt::GRIP_X));
}

Metal metal_for_tier(int tier) {
    switch (tier) {
        case 1:
            return {hex(0xaab2b8), hex(0x4d555c), hex(0xdfe5ea)};
        case 2:
            return {hex(0xc3cbd1), hex(0x555e66), hex(0xf2f6f8)};
        case 3:
            return {hex(0xcfd8e0), hex(0x56616d), hex(0xffffff)};
        case 4:
            return {hex(0xd6e0e6), hex(0x52606a), hex(0xffffff)};
        case 5:
            return {hex(0xe4ecf2), hex(0x5d6b78), hex(0xffffff)};
        case 6:
            return {hex(0x8f7ab8), hex(0x2a1f40), hex(0xe0c8ff)};
        default:
            return {hex(0xfff1c4), hex(0xb0802a), hex(0xffffff)};
    }
}

Rgb tier_color(int tier) {
    return TIERS[std::clamp(tier - 1, 0, 6)];
}

// The tier's aura behind the weapon, stronger and wider the higher the tier.
void aura(Painter& p, int tier) {
    if (tier < 2) return;
    Rgb c = tier_color(tier);
    double strength = 0.12 + 0.07 * (tier - 2);
    p.glow(66, 58, 40 + tier * 4, c, strength);
    if (tier >= 5) p.glow(84, 38, 26, c.mix(hex(0xffffff), 0.4), strength * 0.8);
}

void sparkles(Painter& p, int tier) {
    if (tier < 5) return;
    Rgb c = tier_color(tier).mix(hex(0xffffff), 0.5);
    p.sparkle(108, 14, 7 + tier, c);
    if (tier >= 6) p.sparkle(80, 22, 5, c, 0.9);
    if (tier >= 7) {
        p.sparkle(112, 46, 6, c, 0.9);
        p.sparkle(60, 40, 4, c, 0.8);
    }
}

void handle(Painter& p, double x0, double x1, double r, Rgb light, Rgb dark, Rgb wrap, bool wrapped) {
    p.rounded_rect(x0, -r, x1 - x0, 2 * r, r * 0.8);
    p.linear(light, dark, 0, -r, 0, r);
    p.fill_ink(2.5);
    if (!wrapped) return;
    for (double x = x0 + 3; x < x1 - 2; x += 5) {
        cairo_move_to(p.cr(), x, -r);
        cairo_line_to(p.cr(), x + 3, r);
        p.stroke(wrap, 1.6, 0.9);
    }
}

void pommel(Painter& p, double x, double r, Rgb light, Rgb dark, Rgb gem, bool with_gem) {
    p.circle(x, 0, r);
    p.linear(light, dark, x - r, -r, x + r, r);
    p.fill_ink(2.5);
    if (with_gem) {
        p.circle(x, 0, r * 0.45);
        p.solid(gem);
        p.fill();
    }
}

// A straight blade from `x0` to the tip, `w` wide at the heel.
void blade(Painter& p, double x0, double w, const Metal& m, double tip_len, bool blunt) {
    double x1 = AXIS_LENGTH;
    if (blunt)
        p.poly({{x0, -w}, {x1 - 2, -w}, {x1, -w * 0.6}, {x1, w}, {x0, w}});
    else
        p.poly({{x0, -w}, {x1 - tip_len, -w * 0.92}, {x1, 0}, {x1 - tip_len, w * 0.92}, {x0, w}});
    p.linear(m.light, m.dark, 0, -w, 0, w);
    p.fill_ink(3);
    // The fuller and the lit edge.
    cairo_move_to(p.cr(), x0 + 4, -w * 0.1);
    cairo_line_to(p.cr(), x1 - tip_len - 6, -w * 0.1);
    p.stroke(m.dark, std::max(1.5, w * 0.3), 0.55);
    cairo_move_to(p.cr(), x0 + 2, -w + 2);
    cairo_line_to(p.cr(), x1 - tip_len, -w * 0.92 + 2);
    p.stroke(m.edge, 1.6, 0.85);
}

void guard(Painter& p, double x, double half, double thick, Rgb light, Rgb dark) {
    p.rounded_rect(x - thick / 2, -half, thick, 2 * half, thick * 0.45);
    p.linear(light, dark, x, -half, x, half);
    p.fill_ink(2.5);
}

// An axe head at `x` on the haft: `front` is the bit's reach to the upper-left, `back` the other side.
void axe_bit(Painter& p, double x, double reach, double height, const Metal& m, int side, bool beard) {
    cairo_t* cr = p.cr();
    double s = side;
    cairo_new_path(cr);
    cairo_move_to(cr, x - height * 0.3, 0);
    cairo_line_to(cr, x - height * 0.35, s * reach * 0.35);
    if (beard)
        cairo_curve_to(cr, x - height * 1.1, s * reach * 0.7, x - height * 0.9, s * reach, x - height * 0.7,
                       s * reach * 1.05);
    else
        cairo_curve_to(cr, x - height * 0.8, s * reach * 0.7, x - height * 0.7, s * reach, x - height * 0.55,
                       s * reach * 1.05);
    cairo_curve_to(cr, x, s * reach * 1.2, x + height * 0.4, s * reach * 1.1, x + height * 0.75,
                   s * reach * 0.95);
    cairo_curve_to(cr, x + height * 0.55, s * reach * 0.65, x + height * 0.35, s * reach * 0.35,
                   x + height * 0.3, 0);
    cairo_close_path(cr);
    p.linear(m.light, m.dark, x, s * reach, x, 0);
    p.fill_ink(3);
    cairo_new_path(cr);
    cairo_move_to(cr, x - height * 0.55, s * reach * 1.02);
    cairo_curve_to(cr, x, s * reach * 1.16, x + height * 0.4, s * reach * 1.06, x + height * 0.7,
                   s * reach * 0.92);
    p.stroke(m.edge, 2, 0.9);
}

void hammer_head(Painter& p, double x, double len, double h, const Metal& m) {
    p.rounded_rect(x - h / 2, -len * 0.55, h, len, 4);
    p.linear(m.light, m.dark, x - h / 2, -len * 0.55, x + h / 2, len * 0.45);
    p.fill_ink(3);
    for (double y : {-len * 0.55, len * 0.45 - 6}) {
        p.rounded_rect(x - h / 2 - 2, y, h + 4, 6, 2);
        p.linear(m.edge, m.dark, 0, y, 0, y + 6);
        p.fill_ink(2);
    }
}

void runes(Painter& p, double x0, double x1, double y, Rgb c) {
    cairo_t* cr = p.cr();
    for (double x = x0; x < x1; x += 9) {
        cairo_move_to(cr, x, y - 3);
        cairo_line_to(cr, x + 3, y + 3);
        cairo_line_to(cr, x + 6, y - 3);
        p.stroke(c, 1.6);
    }
}

// ---- Calling lines ---------------------------------------------------------------------------------------

void sword_line(Painter& p, int tier, bool knight) {
    Metal m = metal_for_tier(tier);
    Rgb accent = tier_color(tier);
    bool ivory = knight && tier == 3;
    if (ivory) m = {BONE_LIGHT, BONE_DARK, hex(0xffffff)};
    double w = 7.5 + tier * 0.9 + (knight && tier >= 4 ? 2.0 : 0.0);
    Rgb grip_light = tier >= 5 ? hex(0x5a3a5e) : LEATHER;
    handle(p, -12, HEEL_ALONG - 4, 4.2, grip_light.mix(hex(0xffffff), 0.2), LEATHER_DARK, LEATHER_DARK, true);
    pommel(p, -15, 5.5 + tier * 0.3, tier >= 5 ? GOLD : m.light, tier >= 5 ? GOLD_DARK : m.dark, accent,
           tier >= 2);
    blade(p, HEEL_ALONG, w, m, 14 + w, !knight && tier == 5);
    if (!knight && tier == 3) {
        // A basket hilt around the hand.
        cairo_new_path(p.cr());
        cairo_move_to(p.cr(), HEEL_ALONG - 2, -w - 4);
        cairo_curve_to(p.cr(), 20, 18, 4, 16, -6, 6);
        p.stroke(OUTLINE, 6);
        cairo_move_to(p.cr(), HEEL_ALONG - 2, -w - 4);
        cairo_curve_to(p.cr(), 20, 18, 4, 16, -6, 6);
        p.stroke(m.light, 3);
    }
    double half = 13 + tier * 1.2;
    if (knight && tier == 5) {
        // The dawn fang: a curved guard like two jaws.
        p.poly({{HEEL_ALONG - 6, -half},
                {HEEL_ALONG + 6, -half - 6},
                {HEEL_ALONG + 2, 0},
                {HEEL_ALONG + 6, half + 6},
                {HEEL_ALONG - 6, half}});
        p.linear(GOLD, GOLD_DARK, 0, -half, 0, half);
        p.fill_ink(2.5);
    } else {
        guard(p, HEEL_ALONG - 2, half, 6, tier >= 5 ? GOLD : m.light, tier >= 5 ? GOLD_DARK : m.dark);
    }
    if (tier >= 2) {
        p.circle(HEEL_ALONG - 2, 0, 3.2);
        p.solid(accent);
        p.fill_ink(1.5);
    }
    if (tier >= 4) runes(p, HEEL_ALONG + 8, AXIS_LENGTH - 24, 0, accent.mix(hex(0xffffff), 0.3));
}

void axe_line(Painter& p, int tier) {
    Metal m = metal_for_tier(tier);
    if (tier == 3) m = {hex(0xe06a5e), hex(0x5a1414), hex(0xffc0b0)};
    Rgb accent = tier_color(tier);
    double head_x = AXIS_LENGTH - 20;
    handle(p, -18, AXIS_LENGTH - 4, 4.0 + tier * 0.15, WOOD_LIGHT, WOOD_DARK, LEATHER_DARK, false);
    handle(p, -8, 14, 4.6, LEATHER.mix(hex(0xffffff), 0.15), LEATHER_DARK, LEATHER_DARK, true);
    double reach = 22 + tier * 2.2;
    double height = 16 + tier * 1.4;
    bool beard = tier == 2 || tier >= 4;
    axe_bit(p, head_x, reach, height, m, -1, beard);
    if (tier != 2) axe_bit(p, head_x, reach * 0.85, height * 0.9, m, 1, beard);
    p.rounded_rect(head_x - 7, -7, 14, 14, 3);
    p.linear(tier >= 5 ? GOLD : m.light, tier >= 5 ? GOLD_DARK : m.dark, head_x - 7, -7, head_x + 7, 7);
    p.fill_ink(2.5);
    if (tier >= 2) {
        p.circle(head_x, 0, 3);
        p.solid(accent);
        p.fill();
    }
    // Spike at the top of the haft.
    p.poly({{AXIS_LENGTH - 6, -4}, {AXIS_LENGTH + 8, 0}, {AXIS_LENGTH - 6, 4}});
    p.linear(m.light, m.dark, 0, -4, 0, 4);
    p.fill_ink(2);
    if (tier >= 4) runes(p, head_x - 6, head_x + 6, -reach * 0.7, accent.mix(hex(0xffffff), 0.3));
}

void hammer_line(Painter& p, int tier) {
    Metal m = metal_for_tier(tier);
    Rgb accent = tier_color(tier);
    double head_x = AXIS_LENGTH - 16;
    handle(p, -18, head_x, 4.0 + tier * 0.15, WOOD_LIGHT, WOOD_DARK, LEATHER_DARK, false);
    handle(p, -10, 12, 4.6, LEATHER.mix(hex(0xffffff), 0.15), LEATHER_DARK, LEATHER_DARK, true);
    double len = 40 + tier * 3.0;
    double h = 20 + tier * 2.0;
    if (tier == 5 || tier == 7) m = {hex(0xffe3a0), GOLD_DARK, hex(0xffffff)};
    hammer_head(p, head_x, len, h, m);
    if (tier == 3) {
        // Pistons along the head.
        for (double y : {-len * 0.35, len * 0.15}) {
            p.rounded_rect(head_x + h / 2 - 2, y, 9, 12, 2);
            p.linear(hex(0xc9a065), hex(0x6b4a1e), 0, y, 0, y + 12);
            p.fill_ink(2);
        }
        p.glow(head_x, -len * 0.6, 12, hex(0xdde4ea), 0.6);
    }
    if (tier >= 4) {
        cairo_move_to(p.cr(), head_x - h * 0.3, -len * 0.3);
        cairo_line_to(p.cr(), head_x + h * 0.3, -len * 0.3 + 8);
        cairo_line_to(p.cr(), head_x - h * 0.3, -len * 0.3 + 16);
        cairo_line_to(p.cr(), head_x + h * 0.3, -len * 0.3 + 24);
        p.stroke(accent.mix(hex(0xffffff), 0.4), 2.2);
    }
    if (tier >= 2) {
        p.circle(head_x, -len * 0.05, 3.5);
        p.solid(accent);
        p.fill_ink(1.5);
    }
}

void bow_line(Painter& p, int tier) {
    cairo_t* cr = p.cr();
    Rgb wood_l = tier == 4 ? hex(0xe8e2d2) : tier >= 6 ? metal_for_tier(tier).light : WOOD_LIGHT;
    Rgb wood_d = tier == 4 ? hex(0x9a9380) : tier >= 6 ? metal_for_tier(tier).dark : WOOD_DARK;
    if (tier == 2) wood_l = hex(0xc08850);
    double a = -14, b = AXIS_LENGTH + 6;
    double bulge = -40 - tier * 2.5;
    double mid = (a + b) / 2;
    Rgb string = tier >= 5 ? hex(0xfff0b0) : TEXT;
    if (tier >= 5) {
        cairo_move_to(cr, a + 4, 0);
        cairo_line_to(cr, b - 4, 0);
        p.stroke(tier_color(tier), 7, 0.35);
    }
    cairo_move_to(cr, a + 4, 0);
    cairo_line_to(cr, b - 4, 0);
    p.stroke(string, 1.8);
    // The stave, thick in the middle and tapering to the tips.
    bool recurve = tier == 3 || tier >= 5;
    auto stave = [&] {
        cairo_new_path(cr);
        cairo_move_to(cr, a, 0);
        if (recurve) {
            cairo_curve_to(cr, a + 8, bulge * 0.1, mid - 26, bulge * 1.25, mid, bulge * 0.95);
            cairo_curve_to(cr, mid + 26, bulge * 1.25, b - 8, bulge * 0.1, b, 0);
        } else {
            cairo_curve_to(cr, a + 16, bulge * 0.6, mid - 24, bulge, mid, bulge);
            cairo_curve_to(cr, mid + 24, bulge, b - 16, bulge * 0.6, b, 0);
        }
    };
    stave();
    p.stroke(OUTLINE, 5 + tier * 0.5 + 3);
    stave();
    p.linear(wood_l, wood_d, mid, bulge - 6, mid, bulge + 6);
    cairo_set_line_width(cr, 5 + tier * 0.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    double grip_y = recurve ? bulge * 0.95 : bulge;
    p.rounded_rect(mid - 9, grip_y - 5, 18, 10, 3);
    p.linear(LEATHER.mix(hex(0xffffff), 0.15), LEATHER_DARK, 0, grip_y - 5, 0, grip_y + 5);
    p.fill_ink(2);
    if (tier >= 2) {
        p.circle(mid, grip_y, 3);
        p.solid(tier_color(tier));
        p.fill();
    }
    // Tip caps.
    for (double x : {a, b}) {
        p.circle(x, 0, 3.5);
        p.solid(tier >= 5 ? GOLD : BONE_LIGHT);
        p.fill_ink(1.5);
    }
    // A nocked arrow along the string for the lower tiers, so the bow reads at small size.
    if (tier <= 2) {
        cairo_move_to(cr, mid, 4);
        cairo_line_to(cr, mid, bulge - 14);
        p.stroke(OUTLINE, 4);
        cairo_move_to(cr, mid, 4);
        cairo_line_to(cr, mid, bulge - 14);
        p.stroke(WOOD_LIGHT, 2);
        p.poly({{mid - 5, bulge - 12}, {mid, bulge - 22}, {mid + 5, bulge - 12}});
        p.solid(IRON_LIGHT);
        p.fill_ink(1.5);
    }
}

void book(Painter& p, int tier) {
    cairo_t* cr = p.cr();
    Rgb cover = tier == 1 ? hex(0x6b3a2a) : hex(0x3a2a5e);
    Rgb trim = tier == 1 ? BONE_DARK : GOLD;
    p.ground_shadow(64, 108, 42, 8);
    cairo_save(cr);
    cairo_translate(cr, 64, 64);
    cairo_rotate(cr, -0.25);
    p.rounded_rect(-38, -30, 76, 64, 5);
    p.linear(BONE_LIGHT, BONE_DARK, 0, -30, 0, 34);
    p.fill_ink(3);
    p.rounded_rect(-40, -36, 80, 64, 6);
    p.linear(cover.mix(hex(0xffffff), 0.2), cover.scaled(0.5), -40, -36, 40, 28);
    p.fill_ink(3);
    p.rounded_rect(-34, -30, 68, 52, 4);
    p.stroke(trim, 2);
    // The cross of the faith.
    p.poly({{-4, -24},
            {4, -24},
            {4, -12},
            {14, -12},
            {14, -4},
            {4, -4},
            {4, 16},
            {-4, 16},
            {-4, -4},
            {-14, -4},
            {-14, -12},
            {-4, -12}});
    p.linear(tier == 1 ? BONE_LIGHT : hex(0xffe9a8), tier == 1 ? BONE_DARK : GOLD_DARK, -14, -24, 14, 16);
    p.fill_ink(2);
    cairo_restore(cr);
    if (tier >= 2) p.glow(64, 56, 30, GOLD, 0.3);
}

void sceptre(Painter& p, int tier) {
    Metal m = metal_for_tier(tier);
    Rgb accent = tier_color(tier);
    double head = AXIS_LENGTH - 16;
    handle(p, -18, head - 6, 3.8, tier >= 4 ? hex(0xf0d28a) : WOOD_LIGHT, tier >= 4 ? GOLD_DARK : WOOD_DARK,
           LEATHER_DARK, false);
    handle(p, -8, 12, 4.4, hex(0xf2ecdc), BONE_DARK, BONE_DARK, true);
    cairo_t* cr = p.cr();
    p.glow(head, 0, 26 + tier * 2, tier == 3 ? AZURE : GOLD, 0.5);
    if (tier == 3) {
        // The morning star: a star on the staff.
        int n = 8;
        cairo_new_path(cr);
        for (int i = 0; i < n * 2; ++i) {
            double r = i % 2 ? 8 : 20;
            double a = i * M_PI / n;
            double x = head + std::cos(a) * r, y = std::sin(a) * r;
            if (i == 0)
                cairo_move_to(cr, x, y);
            else
                cairo_line_to(cr, x, y);
        }
        cairo_close_path(cr);
        p.radial(head, 0, 20, hex(0xffffff), 1, hex(0x8ab8f0), 1);
        p.fill_ink(2.5);
    } else if (tier == 4) {
        // The sunlit sceptre: a sun disc with rays.
        for (int i = 0; i < 10; ++i) {
            double a = i * M_PI / 5;
            p.poly({{head + std::cos(a - 0.15) * 12, std::sin(a - 0.15) * 12},
                    {head + std::cos(a) * 24, std::sin(a) * 24},
                    {head + std::cos(a + 0.15) * 12, std::sin(a + 0.15) * 12}});
            p.linear(hex(0xffe9a8), GOLD_DARK, head, -24, head, 24);
            p.fill_ink(1.5);
        }
        p.circle(head, 0, 12);
        p.radial(head - 3, -3, 13, hex(0xfffbe6), 1, GOLD, 1);
        p.fill_ink(2.5);
    } else {
        // The Sanctus: a shard of dawn held in a gold claw.
        Rgb shard = tier == 6 ? hex(0xd8b8ff) : hex(0xfff2c0);
        p.poly({{head - 10, 0}, {head + 6, -12}, {head + 26, 0}, {head + 6, 12}});
        p.radial(head + 4, 0, 24, hex(0xffffff), 1, shard, 1);
        p.fill_ink(2.5);
        for (int side : {-1, 1}) {
            cairo_move_to(cr, head - 12, 0);
            cairo_curve_to(cr, head - 10, side * 14, head, side * 16, head + 4, side * 14);
            p.stroke(OUTLINE, 5);
            cairo_move_to(cr, head - 12, 0);
            cairo_curve_to(cr, head - 10, side * 14, head, side * 16, head + 4, side * 14);
            p.stroke(tier == 6 ? m.light : GOLD, 2.5);
        }
    }
    p.circle(-20, 0, 5);
    p.solid(accent);
    p.fill_ink(2);
}

}  // namespace

void WeaponArt::paint_tool(Painter& p, const AssetEntry& entry) {
    const std::string& k = entry.key;
    p.save();
    enter_axis(p);
    Metal stone_grey = {hex(0xa8acae), hex(0x50565a), hex(0xd8dcde)};
    Metal stone_brown = {hex(0xb08a66), hex(0x5a3e2a), hex(0xd8bc98)};
    Metal pale_wood = {hex(0xd6b07a), hex(0x7a5430), hex(0xf0d8b0)};
    Metal iron = {IRON_LIGHT, IRON_DARK, hex(0xffffff)};
    if (k == "wood_axe" || k == "brown_stone_axe") {
        const Metal& head = k == "wood_axe" ? pale_wood : stone_brown;
        handle(p, -18, AXIS_LENGTH - 6, 4, WOOD_LIGHT, WOOD_DARK, LEATHER_DARK, false);
        axe_bit(p, AXIS_LENGTH - 20, k == "wood_axe" ? 22 : 26, k == "wood_axe" ? 18 : 22, head, -1, false);
        for (double x : {AXIS_LENGTH - 26, AXIS_LENGTH - 16}) {
            cairo_move_to(p.cr(), x, -6);
            cairo_line_to(p.cr(), x + 3, 6);
            p.stroke(LEATHER, 3);
        }
    } else if (k == "wood_sword" || k == "grey_stone_sword") {
        const Metal& m = k == "wood_sword" ? pale_wood : stone_grey;
        double w = k == "wood_sword" ? 6.5 : 8.5;
        handle(p, -12, HEEL_ALONG - 4, 4, LEATHER.mix(hex(0xffffff), 0.15), LEATHER_DARK, LEATHER_DARK, true);
        pommel(p, -14, 5.5, WOOD_LIGHT, WOOD_DARK, ACCENT, false);
        blade(p, HEEL_ALONG, w, m, 16, false);
        guard(p, HEEL_ALONG - 2, 13, 6, WOOD_LIGHT, WOOD_DARK);
    } else if (k == "wooden_spear") {
        handle(p, -24, AXIS_LENGTH - 22, 3.6, WOOD_LIGHT, WOOD_DARK, LEATHER_DARK, false);
        p.poly({{AXIS_LENGTH - 30, -8},
                {AXIS_LENGTH - 10, -6},
                {AXIS_LENGTH + 4, 0},
                {AXIS_LENGTH - 10, 6},
                {AXIS_LENGTH - 30, 8},
                {AXIS_LENGTH - 26, 0}});
        p.linear(stone_grey.light, stone_grey.dark, 0, -8, 0, 8);
        p.fill_ink(2.5);
        for (double x : {AXIS_LENGTH - 34, AXIS_LENGTH - 29}) {
            cairo_move_to(p.cr(), x, -5);
            cairo_line_to(p.cr(), x + 2, 5);
            p.stroke(LEATHER, 2.5);
        }
    } else {  // wrench
        handle(p, -16, AXIS_LENGTH - 22, 5, iron.light, iron.dark, iron.dark, false);
        handle(p, -12, 14, 5.6, hex(0xa83a2a), hex(0x4a1610), hex(0x2a0a08), true);
        // An open-ended head whose slot opens to the upper left, so the tip itself is solid iron.
        cairo_t* cr = p.cr();
        const double cx = AXIS_LENGTH - 6, r = 17, half = 5, phi = -M_PI / 2 + 0.3;
        const double beta = std::asin(half / r);
        const double bx = cx + std::cos(phi) * 2, by = std::sin(phi) * 2;
        cairo_new_path(cr);
        cairo_arc(cr, cx, 0, r, phi + beta, phi - beta + 2 * M_PI);
        cairo_line_to(cr, bx + std::cos(phi - M_PI / 2) * half, by + std::sin(phi - M_PI / 2) * half);
        cairo_arc_negative(cr, bx, by, half, phi - M_PI / 2, phi - 1.5 * M_PI);
        cairo_close_path(cr);
        p.linear(iron.light, iron.dark, 0, -17, 0, 17);
        p.fill_ink(3);
    }
    p.restore();
}

void WeaponArt::paint_weapon(Painter& p, const AssetEntry& entry) {
    int tier = entry.tier;
    const std::string& calling = entry.key;
    aura(p, tier);
    if (calling == "cleric" && tier <= 2) {
        book(p, tier);
        sparkles(p, tier);
        return;
    }
    p.save();
    enter_axis(p);
    if (calling == "ranger")
        bow_line(p, tier);
    else if (calling == "engineer")
        hammer_line(p, tier);
    else if (calling == "cleric")
        sceptre(p, tier);
    else if (calling == "berserker")
        axe_line(p, tier);
    else
        sword_line(p, tier, calling == "wild_knight");
    p.restore();
    sparkles(p, tier);
}
