#include "tools/asset_gen/harvest_art.h"

#include <cmath>

#include "tools/asset_gen/asset_random.h"

using namespace Palette;

namespace {

// A lumpy rock filling `w` by `h` above the foot line at `foot_y`, centred on `cx`, lit from the upper
// left, with moss on its crown and a crack or two.
void boulder(Painter& p, double cx, double foot_y, double w, double h, AssetRandom& rng) {
    cairo_t* cr = p.cr();
    p.ground_shadow(cx, foot_y - 2, w * 0.5, h * 0.12, 0.5);
    const int n = 11;
    const double rx = w / 2, ry = h / 2, cy = foot_y - ry;
    cairo_new_path(cr);
    for (int i = 0; i < n; ++i) {
        const double a = M_PI + i * 2 * M_PI / n;
        const double k = 0.88 + 0.12 * rng.unit();
        double x = cx + std::cos(a) * rx * k, y = cy + std::sin(a) * ry * k;
        // The underside rests flat on the ground.
        if (y > foot_y) y = foot_y;
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    p.linear(STONE_LIGHT.mix(hex(0xffffff), 0.15), STONE_DARK, cx - rx, cy - ry, cx + rx * 0.6, foot_y);
    p.fill_ink(2.5);
    p.ellipse(cx - rx * 0.3, cy - ry * 0.35, rx * 0.35, ry * 0.22);
    p.solid(hex(0xffffff), 0.18);
    p.fill();
    p.ellipse(cx + rx * 0.1, cy - ry * 0.78, rx * 0.4, ry * 0.16);
    p.solid(MOSS, 0.75);
    p.fill();
    cairo_move_to(cr, cx + rx * 0.25, cy - ry * 0.3);
    cairo_line_to(cr, cx + rx * 0.1, cy + ry * 0.1);
    cairo_line_to(cr, cx + rx * 0.3, cy + ry * 0.5);
    p.stroke(STONE_DARK.scaled(0.6), 1.4, 0.9);
}

// A wooden chest bound in iron whose lock, straps and corner plates wear the tier's colour; it spans the
// 112 px between x 8 and 120 and rests on the foot line at y 116.
void chest(Painter& p, int tier) {
    const Rgb trim = TIERS[tier < 0 || tier > 6 ? 0 : tier];
    p.ground_shadow(64, 114, 56, 8, 0.5);
    // The body.
    p.rounded_rect(8, 62, 112, 54, 5);
    p.linear(WOOD_LIGHT, WOOD_DARK, 8, 62, 8, 116);
    p.fill_ink(3);
    // The arched lid.
    cairo_t* cr = p.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, 8, 64);
    cairo_curve_to(cr, 8, 30, 120, 30, 120, 64);
    cairo_close_path(cr);
    p.linear(WOOD_LIGHT.mix(hex(0xffffff), 0.1), WOOD_DARK, 8, 36, 8, 64);
    p.fill_ink(3);
    // Straps and the lid's rim in the tier's colour.
    for (double x : {24.0, 98.0}) {
        p.rounded_rect(x, 40, 8, 76, 2);
        p.linear(trim.mix(hex(0xffffff), 0.3), trim.scaled(0.6), x, 0, x + 8, 0);
        p.fill_ink(2);
    }
    p.rounded_rect(8, 60, 112, 7, 2);
    p.linear(trim.mix(hex(0xffffff), 0.3), trim.scaled(0.55), 0, 60, 0, 67);
    p.fill_ink(2);
    // The lock.
    p.rounded_rect(54, 58, 20, 22, 4);
    p.linear(trim.mix(hex(0xffffff), 0.45), trim.scaled(0.5), 54, 58, 74, 80);
    p.fill_ink(2.5);
    p.circle(64, 68, 3);
    p.solid(OUTLINE);
    p.fill();
    if (tier >= 5) p.sparkle(96, 36, 8, trim.mix(hex(0xffffff), 0.5), 0.9);
}

// A leather pack with its flap, strap and buckle, 112 px across between x 8 and 120, standing on y 120.
void backpack(Painter& p) {
    p.ground_shadow(64, 118, 50, 7, 0.5);
    p.rounded_rect(14, 30, 100, 90, 22);
    p.linear(LEATHER.mix(hex(0xffffff), 0.12), LEATHER_DARK, 14, 30, 114, 120);
    p.fill_ink(3);
    // Side pockets.
    for (double x : {8.0, 102.0}) {
        p.rounded_rect(x, 64, 18, 44, 6);
        p.linear(LEATHER, LEATHER_DARK, x, 64, x + 18, 108);
        p.fill_ink(2.5);
    }
    // The flap and its buckle.
    p.rounded_rect(22, 26, 84, 46, 16);
    p.linear(LEATHER.mix(hex(0xffffff), 0.2), LEATHER, 22, 26, 22, 72);
    p.fill_ink(3);
    p.rounded_rect(58, 60, 12, 34, 3);
    p.linear(LEATHER_DARK.mix(hex(0xffffff), 0.1), LEATHER_DARK, 58, 60, 70, 94);
    p.fill_ink(2);
    p.rounded_rect(55, 72, 18, 12, 2);
    p.linear(GOLD, GOLD_DARK, 55, 72, 73, 84);
    p.fill_ink(2);
    // The carrying loop.
    cairo_t* cr = p.cr();
    cairo_new_path(cr);
    cairo_arc(cr, 64, 28, 14, M_PI, 2 * M_PI);
    p.stroke(LEATHER_DARK, 5);
}

// A weathered wooden cross on a mound, painted on a grid of 10 picture pixels: its arms span the 840 px
// between x 350 and 1190 and the mound rests on the foot line at y 1400.
void grave_cross(Painter& p) {
    cairo_t* cr = p.cr();
    cairo_scale(cr, 10, 10);
    p.ground_shadow(77, 139, 44, 5, 0.5);
    // The mound of turned earth.
    cairo_new_path(cr);
    cairo_move_to(cr, 40, 140);
    cairo_curve_to(cr, 48, 122, 106, 122, 114, 140);
    cairo_close_path(cr);
    p.linear(hex(0x6a5440), hex(0x2e2319), 40, 122, 40, 140);
    p.fill_ink(0.4);
    // The upright and the beam.
    p.rounded_rect(70, 14, 14, 118, 1.5);
    p.linear(WOOD_LIGHT, WOOD_DARK, 70, 0, 84, 0);
    p.fill_ink(0.5);
    p.rounded_rect(35, 40, 84, 13, 1.5);
    p.linear(WOOD_LIGHT.mix(hex(0xffffff), 0.08), WOOD_DARK, 0, 40, 0, 53);
    p.fill_ink(0.5);
    // The lashing where they cross, and grain along the wood.
    for (double y : {42.0, 46.0, 50.0}) {
        cairo_move_to(cr, 69, y);
        cairo_line_to(cr, 85, y + 2);
        p.stroke(hex(0xcdb58a), 0.8, 0.9);
    }
    for (double x : {74.0, 79.0}) {
        cairo_move_to(cr, x, 58);
        cairo_line_to(cr, x + 0.5, 126);
        p.stroke(WOOD_DARK.scaled(0.7), 0.35, 0.7);
    }
}

// A journal page torn from its binding, lying a little askew: yellowed paper between x 8 and 120 with a
// ragged left edge, lines of faded ink and a stain, its foot on y 118.
void journal_page(Painter& p) {
    cairo_t* cr = p.cr();
    p.ground_shadow(64, 117, 50, 5, 0.35);
    cairo_new_path(cr);
    cairo_move_to(cr, 30, 14);
    cairo_line_to(cr, 120, 10);
    cairo_line_to(cr, 114, 116);
    cairo_line_to(cr, 18, 118);
    // The torn edge, zigzagging back up to the top.
    for (int i = 0; i < 12; ++i) {
        const double y = 118 - (i + 1) * 104.0 / 12;
        cairo_line_to(cr, (i % 2 ? 8 : 14) + (i % 3) * 2, y);
    }
    cairo_close_path(cr);
    p.linear(hex(0xf0e2bc), hex(0xc9b285), 20, 12, 110, 118);
    p.fill_ink(2.5);
    for (int line = 0; line < 8; ++line) {
        const double y = 30 + line * 10.5;
        cairo_move_to(cr, 28, y);
        cairo_line_to(cr, line == 7 ? 70 : 104 - (line % 3) * 6, y - 1);
        p.stroke(hex(0x5a4632), 1.6, 0.55);
    }
    p.ellipse(90, 96, 12, 8);
    p.solid(hex(0x8a6a3a), 0.25);
    p.fill();
    cairo_move_to(cr, 22, 22);
    cairo_line_to(cr, 22, 112);
    p.stroke(hex(0xa0483a), 1.0, 0.35);
}

}  // namespace

void HarvestArt::paint(Painter& p, const AssetEntry& entry) {
    AssetRandom rng = AssetRandom::from_name(entry.logical);
    if (entry.key == "rock_002") {
        boulder(p, 38, 48, 70, 42, rng);
    } else if (entry.key == "rock_003") {
        boulder(p, 35, 49, 64, 46, rng);
    } else if (entry.key == "chest") {
        chest(p, entry.tier);
    } else if (entry.key == "backpack") {
        backpack(p);
    } else if (entry.key == "page") {
        journal_page(p);
    } else if (entry.key == "cross") {
        grave_cross(p);
    }
}
