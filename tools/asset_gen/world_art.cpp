/*
 * Paints the world's pictures in two ways: most recipes lay shapes through a Painter at fixed
 * coordinates, while the flames and the soft light write 32-bit premultiplied pixels straight into
 * an image surface. The ground shadow is neither, being returned as SVG text. Each vector shape is
 * built as a path, given a colour or gradient, then filled or stroked; later shapes cover earlier
 * ones, so the order of statements is the depth order. The asset entry picks the variant through
 * its key, tier or size, and nothing is stored here between calls.
 */
#include "tools/asset_gen/world_art.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "tools/asset_gen/device_art.h"
#include "tools/asset_gen/item_art.h"

using namespace Palette;

namespace {

// The tint of each prestige step, darkest to brightest.
const Rgb COIN_TINTS[7] = {hex(0xb8bec8), hex(0xe0444b), hex(0x258de0), hex(0x43a64b),
                           hex(0x34c7f2), hex(0x8725c7), hex(0xe4a92f)};

// Two mirrored curves form a teardrop from the tip at base - h down to the base and back. For base
// 80 and h 40 the tip is at y 40, and the gradient is centred at y 70 with radius 32, so the inner
// colour sits low in the flame.
void flame(Painter& p, double cx, double base, double h, Rgb outer, Rgb inner) {
    cairo_t* cr = p.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, cx, base - h);
    cairo_curve_to(cr, cx + h * 0.5, base - h * 0.55, cx + h * 0.45, base - h * 0.05, cx, base);
    cairo_curve_to(cr, cx - h * 0.45, base - h * 0.05, cx - h * 0.5, base - h * 0.55, cx, base - h);
    cairo_close_path(cr);
    p.radial(cx, base - h * 0.25, h * 0.8, inner, 1, outer, 1);
    p.fill_ink(2.5);
}

// The point takes 0.7 of the width: with w 16 and top 22 the shoulders start at y 33.2. The grain
// line starts a full width below the tip, so it stays clear of the sloping part.
void stake(Painter& p, double x, double top, double bottom, double w) {
    p.poly({{x - w / 2, bottom},
            {x - w / 2, top + w * 0.7},
            {x, top},
            {x + w / 2, top + w * 0.7},
            {x + w / 2, bottom}});
    p.linear(WOOD_LIGHT, WOOD_DARK, x - w / 2, 0, x + w / 2, 0);
    p.fill_ink(3);
    cairo_move_to(p.cr(), x - w * 0.15, top + w);
    cairo_line_to(p.cr(), x - w * 0.15, bottom - 4);
    p.stroke(WOOD_DARK.scaled(0.7), 1.5, 0.7);
}

// The camp's fire pit: charred logs crossed over glowing coals inside a ring of stones, the ring 100 px
// across between x 14 and 114 and its front resting on the foot line at y 104.
void paint_fire_pit(Painter& p) {
    cairo_t* cr = p.cr();
    p.ground_shadow(64, 100, 50, 12, 0.5);
    p.ellipse(64, 94, 34, 11);
    p.radial(64, 94, 34, hex(0xffd27a), 1, EMBER.scaled(0.55), 1);
    p.fill();
    // Logs leaning together over the coals, their far ends charred.
    auto log = [&](double x0, double y0, double x1, double y1) {
        // Each log is the same line stroked three times: 15 wide in the outline colour, 10 wide in
        // wood, which leaves a 2.5 px dark edge on either side, then a thin highlight moved 2 px
        // up. The path is laid again each time because cairo_stroke clears it. The ember dot marks
        // the second endpoint, so pass the charred end last.
        cairo_new_path(cr);
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        p.stroke(OUTLINE, 15);
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        cairo_set_source_rgb(cr, WOOD_DARK.r, WOOD_DARK.g, WOOD_DARK.b);
        cairo_set_line_width(cr, 10);
        cairo_stroke(cr);
        cairo_move_to(cr, x0, y0 - 2);
        cairo_line_to(cr, x1, y1 - 2);
        p.stroke(WOOD_LIGHT, 3, 0.8);
        p.circle(x1, y1, 4);
        p.solid(EMBER, 0.9);
        p.fill();
    };
    // The first two logs mirror each other about x 64 and overshoot it by 2 px, so their tips
    // cross; the third lies almost flat over them.
    log(30, 100, 66, 80);
    log(98, 100, 62, 80);
    log(40, 88, 86, 92);
    // Stones round the pit, the front ones drawn last so they overlap the logs' feet.
    const double stones[][2] = {{24, 90}, {40, 84},  {58, 82},  {76, 82},  {94, 85},  {108, 92},
                                {22, 98}, {104, 99}, {36, 103}, {54, 106}, {74, 106}, {92, 103}};
    // The list runs from the back row to the front row, and that order is what makes the overlap
    // right. Each gradient spans its own stone from upper left to lower right, so the light falls
    // alike on them.
    for (const auto& s : stones) {
        p.ellipse(s[0], s[1], 9, 6);
        p.linear(STONE_LIGHT, STONE_DARK, s[0] - 8, s[1] - 6, s[0] + 8, s[1] + 6);
        p.fill_ink(2);
    }
}

}  // namespace

void WorldArt::paint_coin(Painter& p, const AssetEntry& entry) {
    cairo_t* cr = p.cr();
    // The tier is clamped because it indexes the seven tints: a tier of 9 paints step 6, and a
    // negative one paints step 0.
    int step = std::clamp(entry.tier, 0, 6);
    Rgb tint = COIN_TINTS[step];
    // Only step 0 gets a grey rim; the higher steps share the gold one and differ by face tint,
    // stars and glow.
    Rgb rim_light = step == 0 ? hex(0xe6eaee) : hex(0xffe49a);
    Rgb rim_dark = step == 0 ? hex(0x6a7078) : GOLD_DARK;
    // The glow starts at step 3 with 0.40 and grows to 0.55 at step 6. It has to come before the
    // disc, which covers its middle.
    if (step >= 3) p.glow(64, 64, 64, tint, 0.25 + 0.05 * step);
    p.circle(64, 64, 52);
    p.linear(rim_light, rim_dark, 20, 16, 108, 112);
    p.fill_ink(3.5);
    // Milled edge.
    for (int i = 0; i < 36; ++i) {
        // A notch falls every 10 degrees, running from radius 46 to 51, inside the rim's edge at
        // 52 and outside the face at 40.
        double a = i * M_PI / 18;
        cairo_move_to(cr, 64 + std::cos(a) * 46, 64 + std::sin(a) * 46);
        cairo_line_to(cr, 64 + std::cos(a) * 51, 64 + std::sin(a) * 51);
        p.stroke(rim_dark, 1.5, 0.8);
    }
    p.circle(64, 64, 40);
    p.linear(tint.mix(hex(0xffffff), 0.35), tint.scaled(0.45), 30, 26, 98, 102);
    p.fill_ink(2.5);
    // The campfire on the coin's face, and one star per step above the first.
    p.poly({{40, 84}, {88, 74}, {88, 80}, {40, 90}});
    p.solid(WOOD_DARK);
    p.fill_ink(2);
    p.poly({{40, 74}, {88, 84}, {88, 90}, {40, 80}});
    p.solid(WOOD_LIGHT);
    p.fill_ink(2);
    // Drawn after both logs with its base at y 80, so the flame covers the place where they cross.
    flame(p, 64, 80, 40, EMBER, hex(0xfff0b8));
    for (int i = 0; i < step; ++i) {
        // The stars fan out around straight up, which is 1.5 pi because y grows downward, 0.36 rad
        // apart. Dividing by 2.0 keeps the half steps that centre an even count: two stars sit at
        // -0.18 and +0.18 rad, while a single one lands exactly at (64, 31).
        double a = M_PI * 1.5 + (i - (step - 1) / 2.0) * 0.36;
        p.sparkle(64 + std::cos(a) * 33, 64 + std::sin(a) * 33, 5, hex(0xffffff), 0.95);
    }
    // Clearing the path matters here, as cairo_arc would otherwise draw a line from a leftover
    // current point to the start of the arc. The angles cover the upper left of the rim.
    cairo_new_path(cr);
    cairo_arc(cr, 64, 64, 46, M_PI * 1.05, M_PI * 1.45);
    p.stroke(hex(0xffffff), 3, 0.6);
}

// The key selects one drawing. The two pixel-art fence parts use their own small grids, 24 rows
// high and 16 columns wide, while the others are laid out around x 64. The final else takes every
// key not named before it, so a new structure needs its own branch above it.
void WorldArt::paint_structure(Painter& p, const AssetEntry& entry) {
    cairo_t* cr = p.cr();
    const std::string& k = entry.key;
    if (k == "fence_post") {
        // Pixel art: a post one grain-line wide of shade on each side and a darker cap, whole pixels only.
        cairo_rectangle(cr, 1, 1, 6, 23);
        p.solid(WOOD_LIGHT);
        p.fill();
        cairo_rectangle(cr, 5, 1, 2, 23);
        p.solid(WOOD_DARK);
        p.fill();
        // The cap covers rows 0 and 1 while the face starts at row 1, so it has to be painted
        // after the face and the shade.
        cairo_rectangle(cr, 1, 0, 6, 2);
        p.solid(WOOD_DARK.scaled(0.8));
        p.fill();
        cairo_rectangle(cr, 3, 6, 1, 12);
        p.solid(WOOD_DARK, 0.6);
        p.fill();
    } else if (k == "fence_rail") {
        // A plank: light face with its top corners worn off, dark lower edge and two knots.
        cairo_rectangle(cr, 1, 0, 14, 1);
        // Row 0 is 14 pixels wide and rows 1 to 3 are 16, which leaves the two top corner pixels
        // unpainted. Both rectangles go into one path and are filled together.
        cairo_rectangle(cr, 0, 1, 16, 3);
        p.solid(WOOD_LIGHT);
        p.fill();
        cairo_rectangle(cr, 0, 3, 16, 1);
        p.solid(WOOD_DARK);
        p.fill();
        for (double x : {4.0, 11.0}) {
            cairo_rectangle(cr, x, 1, 1, 1);
            p.solid(WOOD_DARK, 0.8);
            p.fill();
        }
    } else if (k == "fence") {
        p.ground_shadow(64, 108, 54, 9);
        for (double y : {52.0, 78.0}) {
            p.rounded_rect(10, y, 108, 10, 3);
            p.linear(WOOD_LIGHT, WOOD_DARK, 0, y, 0, y + 10);
            p.fill_ink(3);
        }
        // The stakes go over the rails, and the one at x 52 stands 6 px taller to break the even
        // line.
        for (double x : {24.0, 52.0, 80.0, 106.0}) stake(p, x, 22 + (x == 52.0 ? -6 : 0), 108, 16);
        // The nails repeat the stakes' x values, and their y values are the rails' centres, 52 + 5
        // and 78 + 5. Moving a stake or a rail means changing these lists too.
        for (double x : {24.0, 52.0, 80.0, 106.0})
            for (double y : {57.0, 83.0}) {
                p.circle(x, y, 2.2);
                p.solid(IRON_DARK);
                p.fill();
            }
    } else if (k == "bear_trap") {
        // An open trap seen from above: two toothed jaws around the pan, a spring bar on each side.
        p.ground_shadow(64, 76, 60, 26);
        // The trap is drawn as a true circle around the origin and squashed to 0.66 of its height
        // to look slanted: the outer radius 46 becomes about 30 px vertically. The restore has to
        // come before the trailing line below, which uses picture coordinates.
        cairo_save(cr);
        cairo_translate(cr, 64, 70);
        cairo_scale(cr, 1, 0.66);
        for (int side : {-1, 1}) {
            // The bars reach in to 40 px from the centre, so the jaws of outer radius 46, drawn
            // next, overlap their inner ends.
            p.rounded_rect(side < 0 ? -62 : 40, -7, 22, 14, 6);
            p.linear(IRON_LIGHT, IRON_DARK, 0, -7, 0, 7);
            p.fill_ink(3);
        }
        for (int half = 0; half < 2; ++half) {
            // Half 0 is the upper jaw and half 1 the lower. Each stops 0.14 rad short of the
            // horizontal at both ends, which leaves a gap of 0.28 rad between the jaws on either
            // side.
            double a0 = half ? 0.14 : M_PI + 0.14;
            double a1 = a0 + M_PI - 0.28;
            cairo_new_path(cr);
            cairo_arc(cr, 0, 0, 46, a0, a1);
            // Going back along the inner radius in the reverse direction closes the path into a
            // band 10 px thick instead of a full wedge.
            cairo_arc_negative(cr, 0, 0, 36, a1, a0);
            cairo_close_path(cr);
            p.linear(IRON_LIGHT, IRON_DARK, 0, -46, 0, 46);
            p.fill_ink(3);
            for (int i = 0; i < 7; ++i) {
                // The jaw's arc is split into seven equal slices with a tooth in the middle of
                // each. The roots lie at radius 37, just inside the band's inner edge of 36, so no
                // gap shows, and the tips at 25 stay clear of the pan's radius of 14.
                double a = a0 + (i + 0.5) * (a1 - a0) / 7;
                p.poly({{std::cos(a - 0.1) * 37, std::sin(a - 0.1) * 37},
                        {std::cos(a) * 25, std::sin(a) * 25},
                        {std::cos(a + 0.1) * 37, std::sin(a + 0.1) * 37}});
                p.linear(hex(0xeef2f4), IRON_DARK, -10, -10, 10, 10);
                p.fill_ink(2);
            }
        }
        p.circle(0, 0, 14);
        p.linear(hex(0xd9b070), hex(0x6b4a1e), -14, -14, 14, 14);
        p.fill_ink(3);
        cairo_restore(cr);
        cairo_move_to(cr, 100, 80);
        cairo_curve_to(cr, 114, 94, 118, 108, 104, 122);
        p.stroke(OUTLINE, 5);
        // The same curve is stroked again at half the width, leaving the first stroke visible as a
        // dark edge of 1.25 px.
        cairo_move_to(cr, 100, 80);
        cairo_curve_to(cr, 114, 94, 118, 108, 104, 122);
        p.stroke(IRON_DARK, 2.5);
    } else if (k == "caltrops") {
        p.ground_shadow(64, 96, 52, 14);
        // Each entry is a centre and a scale. The first one names std::tuple so that the list's
        // type can be deduced and the plain braces after it converted.
        for (auto [x, y, s] : {std::tuple{40.0, 84.0, 1.0},
                               {84.0, 90.0, 0.9},
                               {66.0, 60.0, 1.1},
                               {96.0, 56.0, 0.7},
                               {30.0, 52.0, 0.7}}) {
            for (int i = 0; i < 4; ++i) {
                // The four lying spikes are a quarter turn apart. The x term turns each piece
                // differently, starting at 0.8 rad for x 40 and at 1.36 rad for x 96, so the
                // copies don't look stamped. Reaching 20 sideways but only 14 vertically flattens
                // them onto the ground.
                double a = i * M_PI / 2 + 0.4 + x * 0.01;
                p.poly({{x + std::cos(a) * 20 * s, y + std::sin(a) * 14 * s},
                        {x + std::cos(a + 1.2) * 5 * s, y + std::sin(a + 1.2) * 5 * s},
                        {x + std::cos(a - 1.2) * 5 * s, y + std::sin(a - 1.2) * 5 * s}});
                p.linear(IRON_LIGHT, IRON_DARK, x - 10, y - 10, x + 10, y + 10);
                p.fill_ink(2);
            }
            // The upright spike comes last so that its base covers the point where the other four
            // meet.
            p.poly({{x, y - 22 * s}, {x + 4 * s, y}, {x - 4 * s, y}});
            p.linear(hex(0xe6ecf0), IRON_DARK, x - 4, y - 22, x + 4, y);
            p.fill_ink(2);
        }
    } else if (k == "tar_pot") {
        p.ground_shadow(64, 110, 48, 10);
        p.glow(64, 60, 44, EMBER, 0.25);
        cairo_new_path(cr);
        cairo_move_to(cr, 20, 50);
        cairo_curve_to(cr, 14, 92, 30, 112, 64, 112);
        cairo_curve_to(cr, 98, 112, 114, 92, 108, 50);
        cairo_close_path(cr);
        p.linear(hex(0x5a6068), hex(0x1a1d22), 20, 50, 108, 112);
        p.fill_ink(3);
        // The tar's ellipse spans x 18 to 110, 2 px past the body on each side, and so hides the
        // straight edge that closing the body's path left at y 50.
        p.ellipse(64, 50, 46, 13);
        p.linear(hex(0x3a3028), hex(0x0c0a08), 64, 38, 64, 62);
        p.fill_ink(3);
        for (auto [x, y, r] : {std::tuple{50.0, 49.0, 6.0}, {74.0, 52.0, 4.0}, {84.0, 46.0, 3.0}}) {
            p.circle(x, y, r);
            p.solid(hex(0x2a221c));
            p.fill_ink(1.5);
            p.circle(x - r * 0.3, y - r * 0.3, r * 0.3);
            p.solid(hex(0xb08a60), 0.8);
            p.fill();
        }
        cairo_move_to(cr, 26, 72);
        cairo_curve_to(cr, 26, 88, 34, 98, 44, 102);
        p.stroke(hex(0xffffff), 3, 0.25);
        for (double x : {16.0, 112.0}) {
            p.circle(x, 62, 6);
            p.stroke(OUTLINE, 6);
            p.circle(x, 62, 6);
            p.stroke(IRON_LIGHT, 3);
        }
    } else {  // night_watch: the watch's bell, hung by the top centre of the picture so that it swings there
        // The iron loop it hangs by, from the hook at the very top.
        p.rounded_rect(56, 0, 16, 18, 6);
        p.linear(IRON_LIGHT, IRON_DARK, 56, 0, 72, 18);
        p.fill_ink(3);
        // The opening of the loop is only a patch in the outline colour, not a hole in the
        // picture.
        p.rounded_rect(60, 4, 8, 10, 3);
        p.solid(OUTLINE);
        p.fill();
        // The bell's body: a shoulder, flaring sides and a wide lip.
        cairo_new_path(cr);
        cairo_move_to(cr, 44, 26);
        // A curve doesn't reach its control points: with ends at y 26 and controls at y 14 the
        // shoulder peaks at y 17. That just overlaps the loop's bottom at y 18, so the bell and
        // its loop join.
        cairo_curve_to(cr, 48, 14, 80, 14, 84, 26);
        cairo_curve_to(cr, 90, 56, 92, 82, 112, 100);
        cairo_curve_to(cr, 116, 106, 110, 110, 104, 110);
        cairo_line_to(cr, 24, 110);
        cairo_curve_to(cr, 18, 110, 12, 106, 16, 100);
        cairo_curve_to(cr, 36, 82, 38, 56, 44, 26);
        cairo_close_path(cr);
        p.linear(hex(0xf2d48a), GOLD_DARK, 30, 16, 100, 110);
        p.fill_ink(3);
        // A band round the waist and the lip's rim.
        cairo_move_to(cr, 33, 80);
        cairo_curve_to(cr, 50, 86, 78, 86, 95, 80);
        p.stroke(GOLD_DARK, 4);
        p.rounded_rect(14, 100, 100, 10, 4);
        p.linear(GOLD, GOLD_DARK, 0, 100, 0, 110);
        p.fill_ink(2.5);
        // Light on the shoulder and down one side.
        cairo_move_to(cr, 52, 28);
        cairo_curve_to(cr, 48, 50, 46, 70, 38, 90);
        p.stroke(hex(0xfff4d0), 4, 0.55);
        // The clapper showing under the lip.
        p.circle(64, 116, 9);
        p.linear(IRON_LIGHT, IRON_DARK, 56, 108, 72, 124);
        p.fill_ink(2.5);
    }
}

void WorldArt::paint_prop(Painter& p, const AssetEntry& entry) {
    if (entry.key == "turret") {
        DeviceArt::paint_turret(p, entry);
        return;
    }
    if (entry.key == "campfire") {
        paint_fire_pit(p);
        return;
    }
    cairo_t* cr = p.cr();
    // An unknown key leaves the picture untouched and reports nothing, unlike paint_structure,
    // which falls back to a drawing.
    if (entry.key != "skull") return;
    // An old skull on the ground, looking up at the viewer: the crown spans the 112 px between x 8 and 120
    // and the jaw rests on the foot line at y 116.
    p.rounded_rect(30, 74, 68, 42, 14);
    p.linear(BONE_LIGHT, BONE_DARK, 30, 74, 98, 116);
    p.fill_ink(3);
    // The cranium reaches down to y 106 and is drawn over the jaw, hiding the jaw's top edge at y
    // 74.
    p.ellipse(64, 60, 55, 46);
    p.linear(BONE_LIGHT, BONE_DARK, 20, 14, 108, 106);
    p.fill_ink(3);
    // A crack over the brow.
    cairo_move_to(cr, 78, 18);
    cairo_line_to(cr, 72, 30);
    cairo_line_to(cr, 79, 38);
    cairo_line_to(cr, 74, 48);
    p.stroke(BONE_DARK.scaled(0.6), 2, 0.9);
    for (double x : {42.0, 86.0}) {
        p.ellipse(x, 68, 14, 13);
        p.solid(OUTLINE);
        p.fill();
        // The spark is shifted the same way in both sockets, so the eyes appear to look in one
        // direction.
        p.circle(x + 3, 71, 3);
        p.solid(EMBER, 0.55);
        p.fill();
    }
    p.poly({{64, 80}, {57, 94}, {71, 94}});
    p.solid(OUTLINE);
    p.fill();
    // Teeth on the jaw's front.
    p.rounded_rect(40, 100, 48, 13, 3);
    p.solid(BONE_LIGHT.mix(BONE_DARK, 0.25));
    p.fill_ink(2);
    // Five lines from x 48 to 80 split the 48 px strip into six teeth of 8 px. The strip's own
    // outline already closes the ends at 40 and 88.
    for (double x = 48; x < 88; x += 8) {
        cairo_move_to(cr, x, 100);
        cairo_line_to(cr, x, 113);
        p.stroke(OUTLINE, 1.5, 0.9);
    }
}

void WorldArt::paint_direwolf(Painter& p, const AssetEntry& entry) {
    cairo_t* cr = p.cr();
    // The wolf is laid out on a 256-unit square and scaled to the entry's width, so a width of 512
    // doubles everything. The scale is not undone here, so it still applies to whatever is drawn
    // on this context afterwards.
    double s = entry.width / 256.0;
    cairo_scale(cr, s, s);
    const Rgb fur = hex(0xf4f0e4), fur_dark = hex(0xa7afbb), fur_shade = hex(0x6e7888);
    p.ground_shadow(132, 240, 92, 14, 0.5);
    p.glow(128, 140, 124, MOON, 0.16);
    // A leg tapers from the shoulder to the paw.
    auto leg = [&](double x, double top, double w, double lean, bool far) {
        // The lean moves only the foot, and the paw sits 5 units further right, the way the wolf
        // faces. For x 78, width 30 and lean -6 the leg goes from 63..93 at the top to 65.4..80.4
        // at y 226, with its paw centred at x 77.
        Rgb l = far ? fur_dark : fur, d = far ? fur_shade : fur_dark;
        p.poly({{x - w / 2, top}, {x + w / 2, top}, {x + w * 0.28 + lean, 226}, {x - w * 0.22 + lean, 226}});
        p.linear(l, d, x - w / 2, top, x + w / 2, 230);
        p.fill_ink(3.5);
        p.ellipse(x + lean + 5, 230, w * 0.42, 7);
        p.linear(l, d, x, 224, x, 238);
        p.fill_ink(3);
    };
    // The far legs are drawn before the body and the near ones after it, which puts the body
    // between the two pairs.
    leg(78, 150, 30, -6, true);
    leg(168, 150, 26, 4, true);
    // The bushy tail, swept up and back.
    cairo_new_path(cr);
    cairo_move_to(cr, 62, 128);
    cairo_curve_to(cr, 30, 126, 14, 100, 18, 66);
    cairo_line_to(cr, 28, 80);
    cairo_line_to(cr, 30, 64);
    cairo_curve_to(cr, 40, 92, 56, 104, 80, 110);
    cairo_close_path(cr);
    p.linear(fur, fur_dark, 18, 64, 80, 130);
    p.fill_ink(3.5);
    // Body: a deep chest behind the shoulders, a lean waist toward the haunch.
    cairo_new_path(cr);
    cairo_move_to(cr, 56, 124);
    cairo_curve_to(cr, 56, 98, 90, 94, 130, 96);
    cairo_curve_to(cr, 160, 92, 182, 96, 196, 118);
    cairo_curve_to(cr, 204, 140, 196, 170, 172, 178);
    cairo_curve_to(cr, 150, 184, 130, 168, 110, 166);
    cairo_curve_to(cr, 90, 166, 62, 172, 56, 124);
    cairo_close_path(cr);
    p.linear(fur, fur_dark, 100, 92, 130, 184);
    p.fill_ink(3.5);
    leg(98, 156, 30, -4, false);
    leg(186, 158, 28, 6, false);
    // The ruff: a mane of pale fur around the neck.
    cairo_new_path(cr);
    cairo_move_to(cr, 150, 98);
    cairo_line_to(cr, 160, 84);
    cairo_line_to(cr, 166, 96);
    cairo_line_to(cr, 178, 80);
    cairo_line_to(cr, 182, 96);
    cairo_line_to(cr, 200, 90);
    cairo_curve_to(cr, 214, 120, 212, 160, 194, 178);
    cairo_line_to(cr, 190, 164);
    cairo_line_to(cr, 180, 176);
    cairo_line_to(cr, 176, 160);
    cairo_curve_to(cr, 160, 150, 150, 124, 150, 98);
    cairo_close_path(cr);
    p.linear(hex(0xffffff), fur_dark, 160, 84, 206, 176);
    p.fill_ink(3.5);
    // Head: a long wedge of a muzzle turned toward the viewer.
    cairo_new_path(cr);
    cairo_move_to(cr, 176, 96);
    cairo_curve_to(cr, 184, 76, 210, 72, 222, 90);
    cairo_line_to(cr, 248, 118);
    cairo_curve_to(cr, 252, 126, 246, 134, 238, 134);
    cairo_line_to(cr, 212, 138);
    cairo_curve_to(cr, 196, 140, 180, 126, 176, 96);
    cairo_close_path(cr);
    p.linear(hex(0xffffff), fur_dark, 186, 76, 236, 138);
    p.fill_ink(3.5);
    p.poly({{184, 84}, {188, 48}, {206, 78}});
    p.linear(fur, fur_dark, 184, 48, 206, 84);
    p.fill_ink(3);
    p.poly({{200, 78}, {214, 46}, {222, 88}});
    p.linear(fur, fur_dark, 200, 46, 222, 88);
    p.fill_ink(3);
    p.poly({{190, 78}, {190, 60}, {200, 76}});
    p.solid(hex(0xc89a9a), 0.8);
    p.fill();
    cairo_move_to(cr, 214, 132);
    cairo_curve_to(cr, 224, 134, 234, 132, 242, 130);
    p.stroke(OUTLINE, 2.5);
    p.poly({{222, 132}, {228, 132}, {225, 143}});
    p.solid(hex(0xffffff));
    p.fill_ink(1.5);
    p.ellipse(246, 120, 6, 5);
    p.solid(OUTLINE);
    p.fill();
    // Moon-pale eyes.
    p.glow(214, 100, 16, hex(0x9fd4ff), 0.9);
    p.ellipse(214, 100, 6, 3.6);
    p.solid(hex(0xe6f6ff));
    p.fill_ink(2);
    // Fur strokes along the back and flank.
    for (int i = 0; i < 6; ++i) {
        // The strokes start at y 104 for x 74 and rise to y 100 for x 154, following the climb of
        // the back.
        double x = 74 + i * 16;
        cairo_move_to(cr, x, 104 - i * 0.8);
        cairo_curve_to(cr, x + 6, 114, x + 4, 124, x - 2, 132);
        p.stroke(fur_shade, 2, 0.45);
    }
}

void WorldArt::paint_soft_light(cairo_surface_t* surface) {
    // Cairo has to finish pending drawing before its memory is touched directly, and must be told
    // afterwards through cairo_surface_mark_dirty. The surface has to be an image surface with
    // 32-bit alpha pixels, since rows are written as uint32_t.
    cairo_surface_flush(surface);
    int w = cairo_image_surface_get_width(surface);
    int h = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < h; ++y) {
        // The stride counts bytes and may exceed the width times four, so each row is found from
        // the byte pointer before the cast.
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            // Sampling at pixel centres keeps the light symmetric: a width of 4 gives -0.75,
            // -0.25, 0.25 and 0.75.
            double dx = (x + 0.5 - w / 2.0) / (w / 2.0);
            double dy = (y + 0.5 - h / 2.0) / (h / 2.0);
            // The distance reaches about 1.41 in the corners. Without the cap t would turn
            // negative there, its square would be positive again, and the corners would light up.
            double d = std::min(1.0, std::sqrt(dx * dx + dy * dy));
            double t = 1.0 - d;
            double a = t * t * (3.0 - 2.0 * t);  // smooth shoulder, no hard rim
            // Halfway out, d 0.5 gives a 0.5 and v 128, so the pixel is 0x80808080. White scaled
            // by its alpha equals the alpha, hence one value in all four bytes.
            auto v = static_cast<uint32_t>(std::lround(a * 255.0));
            row[x] = (v << 24) | (v << 16) | (v << 8) | v;  // premultiplied white
        }
    }
    cairo_surface_mark_dirty(surface);
}

std::string WorldArt::shadow_svg(const AssetEntry& entry) {
    // Kept as doubles so that an odd size keeps its half: a height of 41 gives a centre and radius
    // of 20.5.
    double w = entry.width, h = entry.height;
    // Half the size serves as both centre and radius, so the ellipse touches all four sides of the
    // picture. The gradient's percentages refer to the ellipse's own box, which stretches the fade
    // into the same oval.
    return fmt::format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" viewBox=\"0 0 {0} {1}\">\n"
        "  <defs>\n"
        "    <radialGradient id=\"shade\" cx=\"50%\" cy=\"50%\" r=\"50%\">\n"
        "      <stop offset=\"0\" stop-color=\"#05070a\" stop-opacity=\"0.85\"/>\n"
        "      <stop offset=\"0.55\" stop-color=\"#05070a\" stop-opacity=\"0.5\"/>\n"
        "      <stop offset=\"1\" stop-color=\"#05070a\" stop-opacity=\"0\"/>\n"
        "    </radialGradient>\n"
        "  </defs>\n"
        "  <ellipse cx=\"{2}\" cy=\"{3}\" rx=\"{2}\" ry=\"{3}\" fill=\"url(#shade)\"/>\n"
        "</svg>\n",
        w, h, w / 2, h / 2);
}

void WorldArt::paint_flames(cairo_surface_t* surface, const AssetEntry& entry) {
    // The flames are painted in blocks of BLOCK pixels, so the picture keeps its chunky look at any scale.
    constexpr int BLOCK = 4;
    constexpr double BASE_X = 64.0, BASE_Y = 104.0;
    // Frames are squares as wide as the entry is high, laid left to right. The surface must be at
    // least frames times this side wide and one side high, because the writes below aren't
    // bounds-checked. Blocks without heat keep what the surface already held.
    const int frame_side = entry.height;
    // A column count of zero or less is treated as one frame, which also keeps the phase from
    // dividing by zero.
    const int frames = std::max(1, entry.columns);
    // Tongues across the fire: their offset from the middle, height share and half-width at the root.
    const double tongues[][3] = {{-13, 0.62, 14}, {0, 1.0, 20}, {12, 0.7, 13}, {-5, 0.45, 10}, {7, 0.5, 9}};
    // Hottest to coolest: the white core, yellow, orange, the red rim.
    const uint32_t shades[4] = {0xfff6c2, 0xffc94a, 0xf07a2a, 0xa8321a};
    cairo_surface_flush(surface);
    int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    for (int f = 0; f < frames; ++f) {
        const double phase = 2.0 * M_PI * f / frames;
        for (int by = 0; by < frame_side / BLOCK; ++by) {
            for (int bx = 0; bx < frame_side / BLOCK; ++bx) {
                const double x = bx * BLOCK + BLOCK / 2.0, y = by * BLOCK + BLOCK / 2.0;
                const double rise = BASE_Y - y;
                // Nothing burns more than 6 px below the base; this limit matches the fade in the
                // half-width below, which reaches zero at a rise of -6.
                if (rise < -6) continue;
                double heat = 0.0;
                for (int i = 0; i < 5; ++i) {
                    // A tongue's height swings between 64% and 100% of its share, so the middle
                    // one moves between 53.8 and 84 px. Odd-numbered tongues flicker twice per
                    // loop and even ones once, and the i * 1.7 offset keeps them out of step.
                    const double* t = tongues[i];
                    // Whole multiples of the phase only, so the last frame leads back into the first.
                    const double height =
                        84.0 * t[1] * (0.82 + 0.18 * std::sin(phase * (1 + i % 2) + i * 1.7));
                    if (rise > height) continue;
                    const double up = std::max(0.0, rise) / height;
                    // The sway grows with height, so the roots stay put and a tip moves by up to 6
                    // px. The up * 2.4 term shifts the wave along the tongue, making it bend
                    // rather than tilt.
                    const double sway = 6.0 * up * std::sin(phase + up * 2.4 + i);
                    // The tongue narrows to nothing at its tip. Below the base it shrinks
                    // linearly: at a rise of -2 the middle tongue's 20 becomes 13.3.
                    const double half = t[2] * std::pow(1.0 - up, 0.9) * (rise < 0 ? 1.0 + rise / 6.0 : 1.0);
                    // The half-width is zero at a tongue's very tip and at a rise of -6, and this
                    // skip keeps the division below from using it.
                    if (half <= 0) continue;
                    const double across = std::abs(x - (BASE_X + t[0] + sway)) / half;
                    // Heat falls from the axis to the edge and from root to tip, and is negative
                    // outside the tongue, where the maximum discards it. Taking the hottest tongue
                    // instead of a sum keeps overlaps from whitening. On the axis halfway up it is
                    // 0.725, which picks yellow.
                    heat = std::max(heat, (1.0 - across) * (1.0 - 0.55 * up));
                }
                if (heat <= 0.0) continue;
                const int shade = heat > 0.74 ? 0 : heat > 0.52 ? 1 : heat > 0.28 ? 2 : 3;
                const uint32_t rgb = shades[shade];
                const uint32_t a = shade == 3 ? 0xd8 : 0xff;
                // Cairo keeps colours premultiplied by their alpha.
                auto pre = [a](uint32_t c) { return c * a / 255; };
                // The rim's 0xa8321a at alpha 0xd8 turns 168, 50 and 26 into 142, 42 and 22,
                // giving 0xd88e2a16. The other shades are opaque and pass through unchanged.
                const uint32_t px = (a << 24) | (pre((rgb >> 16) & 0xff) << 16) |
                                    (pre((rgb >> 8) & 0xff) << 8) | pre(rgb & 0xff);
                for (int dy = 0; dy < BLOCK; ++dy) {
                    auto* row = reinterpret_cast<uint32_t*>(data + (by * BLOCK + dy) * stride);
                    // The frame's offset is added in pixels: with a side of 128, block 3 of frame
                    // 2 starts at column 268.
                    for (int dx = 0; dx < BLOCK; ++dx) row[f * frame_side + bx * BLOCK + dx] = px;
                }
            }
        }
    }
    cairo_surface_mark_dirty(surface);
}
