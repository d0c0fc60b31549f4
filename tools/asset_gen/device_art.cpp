#include "tools/asset_gen/device_art.h"

#include <cmath>

using namespace Palette;

void DeviceArt::paint_turret(Painter& p, const AssetEntry& entry) {
    cairo_t* cr = p.cr();
    // Drawn on a 128 px square and scaled to the picture's own size.
    const double s = entry.width / 128.0;
    cairo_scale(cr, s, s);
    const double fx = 128.0 * PIVOT_X, fy = 128.0 * PIVOT_Y;
    p.ground_shadow(fx, fy + 4, 40, 26, 0.35);
    // Three splayed legs with pads, so the turret's width reads as 0.88 of the picture.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (double deg : {160.0, 20.0, 270.0}) {
        const double a = deg * M_PI / 180.0;
        const double ex = fx + 52.0 * std::cos(a), ey = fy + 52.0 * std::sin(a) * (deg == 270.0 ? 0.8 : 1.0);
        cairo_move_to(cr, fx, fy);
        cairo_line_to(cr, ex, ey);
        p.stroke(OUTLINE, 10);
        cairo_move_to(cr, fx, fy);
        cairo_line_to(cr, ex, ey);
        p.stroke(IRON_DARK, 6);
        p.circle(ex, ey, 6);
        p.linear(STONE_LIGHT, STONE_DARK, ex - 6, ey - 6, ex + 6, ey + 6);
        p.fill_ink(2.5);
    }
    // The base ring the head turns on.
    p.circle(fx, fy, 24);
    p.linear(IRON_LIGHT, IRON_DARK, fx - 24, fy - 24, fx + 24, fy + 24);
    p.fill_ink(3);
    p.circle(fx, fy, 18);
    p.solid(IRON_DARK.scaled(0.8));
    p.fill();
    // The head, turned so that its barrel points along the picture's forward angle.
    p.save();
    cairo_translate(cr, fx, fy);
    cairo_rotate(cr, BARREL_ANGLE);
    // An ammunition drum on its flank, a brass lid over it.
    p.rounded_rect(-10, 12, 20, 13, 3);
    p.linear(WOOD_LIGHT, WOOD_DARK, -10, 12, 10, 25);
    p.fill_ink(2.5);
    // The barrel, long and plain, with a brake at its mouth.
    p.rounded_rect(4, -5.5, 46, 11, 3);
    p.linear(IRON_LIGHT, IRON_DARK, 4, -5.5, 4, 5.5);
    p.fill_ink(3);
    cairo_move_to(cr, 10, -2);
    cairo_line_to(cr, 44, -2);
    p.stroke(hex(0xeef2f5), 1.5, 0.7);
    p.rounded_rect(46, -8, 10, 16, 2);
    p.linear(STONE_LIGHT, STONE_DARK, 46, -8, 56, 8);
    p.fill_ink(2.5);
    // The housing over the pivot, with a hot lamp at its back.
    p.rounded_rect(-16, -13, 30, 26, 7);
    p.linear(GOLD, GOLD_DARK, -16, -13, 14, 13);
    p.fill_ink(3);
    p.rounded_rect(-10, -8, 18, 16, 4);
    p.linear(IRON_LIGHT, IRON_DARK, -10, -8, 8, 8);
    p.fill_ink(2);
    p.glow(-12, 0, 9, FIRE, 0.8);
    p.circle(-12, 0, 3);
    p.solid(hex(0xffe2a0));
    p.fill();
    p.restore();
}
