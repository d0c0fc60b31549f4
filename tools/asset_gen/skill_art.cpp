/*
 * Turns each square of a sheet entry into a framed icon: the square is mapped onto a 100-unit
 * space, a medallion tinted by the calling is laid down, and a drawing chosen by the skill's name
 * is painted on top. The small shape helpers are shared between those drawings and work in the
 * same units. Everything goes through one cairo context, so a helper that moves or turns it saves
 * and restores it around its own work. Painting order is depth order, with glows and ground marks
 * first and the main object over them. Filling or stroking consumes the path, which is why a line
 * with a dark rim builds its path twice.
 */
#include "tools/asset_gen/skill_art.h"

#include <cmath>
#include <tuple>

using namespace Palette;

namespace {

// An unlisted calling is not an error: it falls through to the pale grey at the end, so a misspelt
// name shows up as a grey medallion.
Rgb calling_color(const std::string& calling) {
    if (calling == "ranger") return hex(0x6f9a4e);
    if (calling == "engineer") return hex(0xd0793a);
    if (calling == "cleric") return hex(0xe2b850);
    if (calling == "berserker") return hex(0xc4403a);
    if (calling == "wild_knight") return hex(0x8fb4dc);
    return hex(0xb8c0c8);
}

// Lines sit 9 units apart and each is 5 shorter than the one above. With x 14, n 3 and len 36 they
// end at x 50, 45 and 40. Keep len above 5 * (n - 1), or the last lines shrink to nothing and then
// run backwards.
void speed_lines(Painter& p, double x, double y, int n, double len) {
    for (int i = 0; i < n; ++i) {
        cairo_move_to(p.cr(), x, y + i * 9);
        cairo_line_to(p.cr(), x + len - i * 5, y + i * 9);
        p.stroke(TEXT, 3.5, 0.85);
    }
}

// Moves the origin to the tail and turns the x axis towards the tip, so the outline can be written
// as if the arrow lay flat. The head takes the last 2 * w of the length and the shaft the rest:
// from (34, 70) to (86, 28) is about 66.8 long, so with w 12 the head begins at 42.8. The length
// must exceed 2 * w, or the shaft folds back past the tail.
void arrow(Painter& p, double x0, double y0, double x1, double y1, double w, Rgb c) {
    cairo_t* cr = p.cr();
    double a = std::atan2(y1 - y0, x1 - x0);
    cairo_save(cr);
    cairo_translate(cr, x0, y0);
    cairo_rotate(cr, a);
    double len = std::hypot(x1 - x0, y1 - y0);
    p.poly({{0, -w * 0.3},
            {len - w * 2, -w * 0.3},
            {len - w * 2, -w},
            {len, 0},
            {len - w * 2, w},
            {len - w * 2, w * 0.3},
            {0, w * 0.3}});
    // Set while the context is still turned, so the light runs across the shaft and follows the
    // arrow's direction.
    p.linear(c.mix(hex(0xffffff), 0.4), c.scaled(0.6), 0, -w, 0, w);
    p.fill_ink(2.5);
    cairo_restore(cr);
}

// The top is the end of the grip and the point lies at top + len. Grip and guard have fixed sizes
// and only the blade stretches, so len must stay above 34 for its shoulders to fall below its
// root. The blade goes first because the guard, from top + 14 to top + 21, hides where it begins
// at top + 20.
void sword_down(Painter& p, double cx, double top, double len, Rgb metal, Rgb glow) {
    p.glow(cx, top + len * 0.6, len * 0.55, glow, 0.55);
    p.poly({{cx - 7, top + 20},
            {cx + 7, top + 20},
            {cx + 7, top + len - 14},
            {cx, top + len},
            {cx - 7, top + len - 14}});
    p.linear(hex(0xffffff), metal, cx - 7, 0, cx + 7, 0);
    p.fill_ink(2.5);
    p.rounded_rect(cx - 18, top + 14, 36, 7, 3);
    p.linear(GOLD, GOLD_DARK, 0, top + 14, 0, top + 21);
    p.fill_ink(2.5);
    p.rounded_rect(cx - 4, top, 8, 15, 3);
    p.linear(LEATHER, LEATHER_DARK, cx - 4, 0, cx + 4, 0);
    p.fill_ink(2);
}

// The scale works about (cx, cy), but the shape is not centred on it: it reaches 30 * s up and 36
// * s down. At s 1.2 and cy 48 that is y 12 to 91.2. The ink width stays 3 whatever the scale.
void shield(Painter& p, double cx, double cy, double s, Rgb light, Rgb dark) {
    cairo_t* cr = p.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, cx - 28 * s, cy - 30 * s);
    cairo_line_to(cr, cx + 28 * s, cy - 30 * s);
    cairo_curve_to(cr, cx + 30 * s, cy + 6 * s, cx + 20 * s, cy + 24 * s, cx, cy + 36 * s);
    cairo_curve_to(cr, cx - 20 * s, cy + 24 * s, cx - 30 * s, cy + 6 * s, cx - 28 * s, cy - 30 * s);
    cairo_close_path(cr);
    p.linear(light, dark, cx - 28 * s, cy - 30 * s, cx + 28 * s, cy + 36 * s);
    p.fill_ink(3);
}

// Rays are separate slivers, 0.18 radians wide at radius r0 and pointed at r1, the first one aimed
// along +x. Their bases would begin to overlap, and show darker at partial alpha, once n passed
// 34.
void burst(Painter& p, double cx, double cy, double r0, double r1, int n, Rgb c, double alpha) {
    for (int i = 0; i < n; ++i) {
        double a = i * 2 * M_PI / n;
        p.poly({{cx + std::cos(a - 0.09) * r0, cy + std::sin(a - 0.09) * r0},
                {cx + std::cos(a) * r1, cy + std::sin(a) * r1},
                {cx + std::cos(a + 0.09) * r0, cy + std::sin(a + 0.09) * r0}});
        p.solid(c, alpha);
        p.fill();
    }
}

// A circle seen at a slant: rx 40 gives a half height of 15.2. The colour, 4 wide over ink 7 wide,
// leaves a rim of 1.5 on both sides.
void ground_ring(Painter& p, double cx, double cy, double rx, Rgb c) {
    p.ellipse(cx, cy, rx, rx * 0.38);
    p.stroke(OUTLINE, 7);
    p.ellipse(cx, cy, rx, rx * 0.38);
    p.stroke(c, 4);
}

void leaf(Painter& p, double x, double y, double a, double s) {
    cairo_t* cr = p.cr();
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, a);
    cairo_new_path(cr);
    cairo_move_to(cr, -10 * s, 0);
    cairo_curve_to(cr, -4 * s, -8 * s, 6 * s, -8 * s, 12 * s, 0);
    cairo_curve_to(cr, 6 * s, 8 * s, -4 * s, 8 * s, -10 * s, 0);
    cairo_close_path(cr);
    p.linear(GOOD, MOSS_DARK, -10 * s, -8 * s, 12 * s, 8 * s);
    p.fill_ink(2);
    cairo_restore(cr);
}

// A positive angle leans the top of the handle to the right. The head is drawn second so that it
// overlaps the handle.
void axe_glyph(Painter& p, double cx, double cy, double a, double s) {
    cairo_t* cr = p.cr();
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, a);
    p.rounded_rect(-3 * s, -26 * s, 6 * s, 52 * s, 2 * s);
    p.linear(WOOD_LIGHT, WOOD_DARK, -3 * s, 0, 3 * s, 0);
    p.fill_ink(2.5);
    cairo_new_path(cr);
    cairo_move_to(cr, 2 * s, -22 * s);
    cairo_curve_to(cr, 18 * s, -30 * s, 26 * s, -18 * s, 24 * s, -4 * s);
    cairo_curve_to(cr, 16 * s, -10 * s, 8 * s, -10 * s, 2 * s, -8 * s);
    cairo_close_path(cr);
    p.linear(IRON_LIGHT, IRON_DARK, 0, -30 * s, 0, 0);
    p.fill_ink(2.5);
    cairo_restore(cr);
}

// Each glyph is drawn in a 100-unit square.
void glyph(Painter& p, const std::string& skill, Rgb theme) {
    // The calling's colour is used by the bow's glow and the holy_wave arcs alone; the other
    // branches have fixed colours, so a calling is told apart mainly by its medallion.
    cairo_t* cr = p.cr();
    if (skill == "dash") {
        speed_lines(p, 14, 40, 3, 36);
        arrow(p, 34, 70, 86, 28, 12, MOON);
    } else if (skill == "leaf_vortex") {
        // Two full turns while the radius grows from 6 to 40: halfway, at i 40, the angle is 2 pi
        // and the radius 23, giving (73, 50).
        auto spiral = [&] {
            cairo_new_path(cr);
            for (int i = 0; i <= 80; ++i) {
                double t = i / 80.0;
                double a = t * 4 * M_PI;
                double r = 6 + t * 34;
                double x = 50 + std::cos(a) * r, y = 50 + std::sin(a) * r;
                if (i == 0)
                    cairo_move_to(cr, x, y);
                else
                    cairo_line_to(cr, x, y);
            }
        };
        spiral();
        p.stroke(OUTLINE, 7);
        spiral();
        p.stroke(MOON, 3.5);
        // Leaves step outwards from radius 14 to 38. The added 1.6 radians, about a quarter turn,
        // lays them across the radius and so roughly along the spiral.
        for (int i = 0; i < 5; ++i)
            leaf(p, 50 + std::cos(i * 1.3) * (14 + i * 6), 50 + std::sin(i * 1.3) * (14 + i * 6),
                 i * 1.3 + 1.6, 1.0);
    } else if (skill == "bow") {
        for (auto [x, y] : {std::pair{42.0, 56.0}, {64.0, 42.0}}) {
            p.circle(x, y, 9);
            p.solid(hex(0x2a2030));
            p.fill_ink(2.5);
        }
        // Passes over both discs: its line is at y 57.7 where x is 42 and at y 41.3 where x is 64,
        // close to their centres.
        arrow(p, 12, 80, 90, 22, 9, IRON_LIGHT);
        p.glow(88, 24, 14, theme, 0.8);
    } else if (skill == "thorn_snare") {
        for (int i = 0; i < 14; ++i) {
            double a = i * 2 * M_PI / 14;
            p.poly({{50 + std::cos(a - 0.12) * 28, 50 + std::sin(a - 0.12) * 28},
                    {50 + std::cos(a) * 44, 50 + std::sin(a) * 44},
                    {50 + std::cos(a + 0.12) * 28, 50 + std::sin(a + 0.12) * 28}});
            p.linear(hex(0xa8c47a), MOSS_DARK, 50, 10, 50, 90);
            p.fill_ink(2);
        }
        // The ink band covers radius 25 to 35 and so hides the thorns' bases at 28; drawn earlier,
        // it would leave them showing.
        p.circle(50, 50, 30);
        p.stroke(OUTLINE, 10);
        p.circle(50, 50, 30);
        p.stroke(hex(0x6b4a2a), 6);
    } else if (skill == "defensive_forge") {
        p.glow(50, 54, 42, FIRE, 0.5);
        shield(p, 50, 50, 1.1, hex(0xc9a065), hex(0x5a3a1a));
        p.poly({{30, 56}, {70, 56}, {62, 64}, {60, 74}, {40, 74}, {38, 64}});
        p.linear(IRON_LIGHT, IRON_DARK, 30, 56, 70, 74);
        p.fill_ink(2.5);
        cairo_new_path(cr);
        cairo_move_to(cr, 50, 22);
        cairo_curve_to(cr, 60, 34, 58, 46, 50, 50);
        cairo_curve_to(cr, 42, 46, 40, 34, 50, 22);
        cairo_close_path(cr);
        p.radial(50, 44, 14, hex(0xfff0b8), 1, EMBER, 1);
        p.fill_ink(2);
    } else if (skill == "turret_volley") {
        // The tips are raised by 12 beyond what the angle gives, so even 0.1, which alone would
        // point slightly down, ends at about y 36, above the tail at 44.
        for (double a : {-0.5, -0.2, 0.1})
            arrow(p, 52, 44, 52 + std::cos(a) * 42, 44 + std::sin(a) * 42 - 12, 6, FIRE);
        // Drawn after the arrows to cover their shared tail at (52, 44), which makes them seem to
        // leave the box.
        p.rounded_rect(28, 36, 30, 22, 4);
        p.linear(hex(0xc9a065), hex(0x5a3a1a), 28, 36, 58, 58);
        p.fill_ink(2.5);
        for (auto [x0, x1] : {std::pair{34.0, 20.0}, {43.0, 43.0}, {52.0, 66.0}}) {
            cairo_move_to(cr, x0, 58);
            cairo_line_to(cr, x1, 86);
            p.stroke(OUTLINE, 6);
            cairo_move_to(cr, x0, 58);
            cairo_line_to(cr, x1, 86);
            p.stroke(WOOD_LIGHT, 3);
        }
    } else if (skill == "hammer_smash") {
        ground_ring(p, 50, 82, 40, FIRE);
        burst(p, 50, 80, 6, 22, 8, FIRE, 0.8);
        cairo_save(cr);
        // The turn is about the glyph's centre, which swings the head down and to the right: its
        // corner at (-22, 30) lands near (45, 87), inside the ring.
        cairo_translate(cr, 50, 50);
        cairo_rotate(cr, -0.5);
        p.rounded_rect(-4, -36, 8, 50, 3);
        p.linear(WOOD_LIGHT, WOOD_DARK, -4, 0, 4, 0);
        p.fill_ink(2.5);
        p.rounded_rect(-22, 10, 44, 20, 4);
        p.linear(IRON_LIGHT, IRON_DARK, 0, 10, 0, 30);
        p.fill_ink(3);
        cairo_restore(cr);
    } else if (skill == "prayer_of_mending") {
        p.glow(50, 50, 44, GOOD, 0.55);
        p.poly({{42, 16},
                {58, 16},
                {58, 42},
                {84, 42},
                {84, 58},
                {58, 58},
                {58, 84},
                {42, 84},
                {42, 58},
                {16, 58},
                {16, 42},
                {42, 42}});
        p.linear(hex(0xf2ffe8), GOOD.scaled(0.7), 16, 16, 84, 84);
        p.fill_ink(3);
    } else if (skill == "holy_wave") {
        for (int i = 0; i < 3; ++i) {
            cairo_new_path(cr);
            cairo_arc(cr, 22, 50, 20 + i * 16, -0.9, 0.9);
            p.stroke(OUTLINE, 9);
            cairo_new_path(cr);
            cairo_arc(cr, 22, 50, 20 + i * 16, -0.9, 0.9);
            p.stroke(hex(0xfff0b8).mix(theme, i * 0.3), 5);
        }
        p.glow(30, 50, 24, GOLD, 0.7);
    } else if (skill == "holy_fire") {
        p.glow(56, 46, 40, GOLD, 0.6);
        cairo_new_path(cr);
        cairo_move_to(cr, 20, 82);
        cairo_curve_to(cr, 30, 60, 40, 56, 56, 62);
        cairo_curve_to(cr, 44, 70, 36, 76, 20, 82);
        p.solid(FIRE, 0.8);
        p.fill();
        // Covers the blunt end of the trail at (56, 62), which is 18.4 from this centre and so
        // within the radius of 20.
        p.circle(60, 44, 20);
        p.radial(56, 40, 22, hex(0xffffff), 1, hex(0xf0b43c), 1);
        p.fill_ink(3);
        // Rays start at 22, just clear of the ball's inked edge at 21.5.
        burst(p, 60, 44, 22, 34, 10, hex(0xfff0b8), 0.8);
    } else if (skill == "sanctified_ground") {
        p.glow(50, 70, 40, GOLD, 0.5);
        ground_ring(p, 50, 72, 38, hex(0xfff0b8));
        for (int i = 0; i < 5; ++i) {
            double x = 24 + i * 13;
            cairo_move_to(cr, x, 72);
            cairo_line_to(cr, x, 40 + (i % 2) * 10);
            p.stroke(hex(0xfff0b8), 3, 0.6);
        }
        p.poly({{46, 14},
                {54, 14},
                {54, 26},
                {64, 26},
                {64, 34},
                {54, 34},
                {54, 56},
                {46, 56},
                {46, 34},
                {36, 34},
                {36, 26},
                {46, 26}});
        p.linear(hex(0xfff6d8), GOLD_DARK, 36, 14, 64, 56);
        p.fill_ink(2.5);
    } else if (skill == "war_cry") {
        for (int i = 0; i < 3; ++i) {
            cairo_new_path(cr);
            cairo_arc(cr, 50, 50, 16 + i * 13, -0.7, 0.7);
            p.stroke(DANGER, 4, 0.9 - i * 0.2);
        }
        cairo_new_path(cr);
        cairo_move_to(cr, 14, 38);
        cairo_curve_to(cr, 30, 60, 44, 60, 58, 56);
        cairo_line_to(cr, 60, 36);
        cairo_curve_to(cr, 44, 38, 28, 36, 14, 38);
        cairo_close_path(cr);
        p.linear(BONE_LIGHT, BONE_DARK, 14, 36, 60, 60);
        p.fill_ink(3);
        p.ellipse(60, 46, 5, 11);
        p.solid(BONE_DARK);
        p.fill_ink(2.5);
    } else if (skill == "whirling_axe") {
        // Stops 0.3 radians short on either side of +x, leaving a gap around (86, 50) that the
        // arrowhead below fills.
        cairo_new_path(cr);
        cairo_arc(cr, 50, 50, 36, 0.3, 2 * M_PI - 0.3);
        p.stroke(OUTLINE, 8);
        cairo_new_path(cr);
        cairo_arc(cr, 50, 50, 36, 0.3, 2 * M_PI - 0.3);
        p.stroke(hex(0xffd0c0), 4, 0.9);
        p.poly({{86, 40}, {92, 58}, {76, 52}});
        p.solid(hex(0xffd0c0));
        p.fill_ink(2);
        axe_glyph(p, 50, 52, 0.7, 1.1);
    } else if (skill == "earth_shatter") {
        p.poly({{8, 70}, {92, 70}, {92, 90}, {8, 90}});
        p.linear(STONE_LIGHT, STONE_DARK, 0, 70, 0, 90);
        p.fill_ink(2.5);
        p.poly({{14, 86},
                {34, 72},
                {44, 80},
                {62, 66},
                {72, 74},
                {92, 60},
                {88, 68},
                {72, 80},
                {60, 74},
                {46, 86},
                {34, 80}});
        p.solid(EMBER);
        p.fill_ink(2);
        for (auto [x, y, r] : {std::tuple{36.0, 44.0, 7.0}, {60.0, 34.0, 9.0}, {80.0, 46.0, 6.0}}) {
            p.circle(x, y, r);
            p.linear(STONE_LIGHT, STONE_DARK, x - r, y - r, x + r, y + r);
            p.fill_ink(2.5);
        }
    } else if (skill == "blood_rush") {
        speed_lines(p, 10, 44, 3, 30);
        cairo_new_path(cr);
        cairo_move_to(cr, 60, 12);
        cairo_curve_to(cr, 74, 36, 86, 50, 86, 64);
        cairo_curve_to(cr, 86, 80, 74, 90, 60, 90);
        cairo_curve_to(cr, 46, 90, 34, 80, 34, 64);
        cairo_curve_to(cr, 34, 50, 46, 36, 60, 12);
        cairo_close_path(cr);
        p.linear(hex(0xff6a5a), hex(0x5a0a10), 40, 20, 80, 90);
        p.fill_ink(3);
        p.ellipse(50, 62, 5, 9);
        p.solid(hex(0xffffff), 0.5);
        p.fill();
    } else if (skill == "wild_shape") {
        cairo_new_path(cr);
        cairo_arc(cr, 60, 36, 22, 0, 2 * M_PI);
        // Without a new sub-path, cairo_arc would join the two circles with a line. The even-odd
        // rule then fills what lies in exactly one disc: (42, 40) and (88, 26) are painted, while
        // (65, 33), in both, stays clear.
        cairo_new_sub_path(cr);
        cairo_arc(cr, 70, 30, 20, 0, 2 * M_PI);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        p.solid(MOON);
        cairo_fill(cr);
        // The fill rule belongs to the context, so it is put back before the remaining shapes of
        // this glyph are filled.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        p.ellipse(44, 70, 16, 13);
        p.linear(BONE_LIGHT, BONE_DARK, 28, 58, 60, 84);
        p.fill_ink(3);
        for (auto [x, y] : {std::pair{24.0, 52.0}, {36.0, 44.0}, {52.0, 44.0}, {64.0, 52.0}}) {
            p.ellipse(x, y, 6, 7.5);
            p.linear(BONE_LIGHT, BONE_DARK, x - 6, y - 7, x + 6, y + 7);
            p.fill_ink(2.5);
        }
    } else if (skill == "holy_light") {
        p.glow(50, 50, 48, hex(0xfff0b8), 0.7);
        burst(p, 50, 50, 16, 46, 12, hex(0xfff6d8), 0.9);
        p.circle(50, 50, 16);
        p.radial(46, 46, 18, hex(0xffffff), 1, GOLD, 1);
        p.fill_ink(3);
    } else if (skill == "dawn_judgment") {
        ground_ring(p, 50, 84, 34, GOLD);
        burst(p, 50, 84, 8, 30, 9, hex(0xfff0b8), 0.8);
        sword_down(p, 50, 8, 76, IRON_DARK, GOLD);
    } else if (skill == "divine_charge") {
        speed_lines(p, 8, 34, 4, 34);
        p.glow(64, 50, 34, MOON, 0.6);
        shield(p, 64, 48, 0.95, hex(0xdfe9f4), hex(0x4a6a90));
        p.poly({{60, 30},
                {68, 30},
                {68, 44},
                {78, 44},
                {78, 52},
                {68, 52},
                {68, 70},
                {60, 70},
                {60, 52},
                {50, 52},
                {50, 44},
                {60, 44}});
        p.linear(GOLD, GOLD_DARK, 50, 30, 78, 70);
        p.fill_ink(2);
    } else if (skill == "bold_strike") {
        for (int i = 0; i < 6; ++i) {
            double a = i * M_PI / 3 + 0.3;
            cairo_move_to(cr, 34, 62);
            cairo_line_to(cr, 34 + std::cos(a) * 26, 62 + std::sin(a) * 26);
            p.stroke(hex(0xdcdcdc), 1.8, 0.7);
        }
        cairo_new_path(cr);
        cairo_arc(cr, 34, 62, 14, 0, 2 * M_PI);
        p.stroke(hex(0xdcdcdc), 1.8, 0.7);
        arrow(p, 30, 70, 88, 20, 11, ACCENT);
    } else if (skill == "steel_whirl") {
        // Blades start a third of a turn, 2.09 radians, apart and end at most 1.9 after their
        // start, so they never touch. The inner arc runs backwards to close the shape, and its
        // offsets of 1.9 and 0.2 slant both ends.
        for (int i = 0; i < 3; ++i) {
            double a0 = i * 2 * M_PI / 3;
            cairo_new_path(cr);
            cairo_arc(cr, 50, 50, 38, a0, a0 + 1.6);
            cairo_arc_negative(cr, 50, 50, 24, a0 + 1.9, a0 + 0.2);
            cairo_close_path(cr);
            p.linear(hex(0xffffff), IRON_DARK, 10, 10, 90, 90);
            p.fill_ink(2.5);
        }
        p.circle(50, 50, 10);
        p.linear(GOLD, GOLD_DARK, 40, 40, 60, 60);
        p.fill_ink(2.5);
    } else if (skill == "final_verdict") {
        sword_down(p, 50, 4, 84, hex(0xd0c090), hex(0xfff0b8));
        // Drawn last because the sword's point, at y 88, reaches below this disc's top at y 86.
        p.circle(50, 92, 6);
        p.solid(hex(0x2a2030));
        p.fill_ink(2);
    } else {  // iron_courage
        // Also reached by any name that matched no branch above, so an unknown skill gets this
        // shield instead of an empty medallion.
        p.glow(50, 50, 44, IRON_LIGHT, 0.45);
        shield(p, 50, 48, 1.2, IRON_LIGHT, IRON_DARK);
        for (double y : {34.0, 56.0}) {
            p.rounded_rect(20, y, 60, 8, 2);
            p.linear(hex(0x8a929a), hex(0x3a4046), 0, y, 0, y + 8);
            p.fill_ink(2);
        }
    }
}

}  // namespace

// Here (x, y) is the square's top left corner. The side must be above zero: a zero scale puts the
// cairo context into an error state that stops all later drawing on it.
void SkillArt::paint_icon(Painter& p, const std::string& skill, const std::string& calling, double x,
                          double y, double side) {
    cairo_t* cr = p.cr();
    Rgb theme = calling_color(calling);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, side / 100.0, side / 100.0);
    // The frame: a round night medallion warmed by the calling's colour, with a lit rim. Round, so that
    // squares that overlap on a sheet keep their own icon clear.
    p.circle(50, 50, 46);
    // The light's centre sits up and to the left. The farthest point of the disc is about 65 from
    // it, short of the radius of 70, so the edge never quite reaches the panel colour.
    p.radial(40, 34, 70, theme.mix(NIGHT, 0.55), 1, PANEL, 1);
    p.fill_ink(3);
    p.circle(50, 50, 41.5);
    p.stroke(theme, 2, 0.75);
    cairo_save(cr);
    // Shrinks the glyph about the medallion's centre: 0 to 100 becomes 12 to 88, and 50 stays at
    // 50. The disc's radius of 46 equals about 60 glyph units, so anything drawn farther than that
    // from (50, 50) sticks out of the frame.
    cairo_translate(cr, 12, 12);
    cairo_scale(cr, 0.76, 0.76);
    glyph(p, skill, theme);
    cairo_restore(cr);
    cairo_restore(cr);
}

// The entry's key serves as the calling's name. Squares give their centre, so half the side is
// taken off to find the corner: centre 100 and side 65 give 67.5. Where squares overlap, the later
// one paints over the earlier.
void SkillArt::paint_sheet(Painter& p, const AssetEntry& entry) {
    for (const SheetSquare& q : entry.squares)
        paint_icon(p, q.skill, entry.key, q.cx - q.side / 2.0, q.cy - q.side / 2.0, q.side);
}
