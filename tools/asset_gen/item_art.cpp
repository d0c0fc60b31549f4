/*
 * Paints item pictures as layered vector shapes, from piles of raw material to potions and
 * emblems. Three entry points choose a recipe by the entry's key, and each ends in a plain else,
 * so a key that matches nothing still gets a picture. The recipes share the small helpers above
 * them, which trace a path, set a colour or gradient and then fill or stroke it. Nothing is sorted
 * by depth: later shapes cover earlier ones, so the order of calls is the order from back to
 * front. Randomness enters only through the rocks, from a generator made from the entry's logical
 * name.
 */
#include "tools/asset_gen/item_art.h"

#include <cmath>
#include <tuple>

#include "tools/asset_gen/asset_random.h"

using namespace Palette;

namespace {

// Draws a log from its far end (x0, y0) to its cut face (x1, y1), r being half its thickness. The
// body is a rectangle whose corners lie r to either side of the axis, along the normal (nx, ny).
// For the call 18, 92 to 96, 58 with r 14 the length is about 85.1 and the normal about (5.6,
// 12.8). The two ends must differ, because the length is a divisor.
void log(Painter& p, double x0, double y0, double x1, double y1, double r) {
    cairo_t* cr = p.cr();
    double dx = x1 - x0, dy = y1 - y0;
    double len = std::hypot(dx, dy);
    double nx = -dy / len * r, ny = dx / len * r;
    p.poly({{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}});
    p.linear(WOOD_LIGHT, WOOD_DARK, x0 + nx, y0 + ny, x0 - nx, y0 - ny);
    p.fill_ink(3);
    // Bark lines along the log.
    for (double s : {-0.45, 0.1, 0.55}) {
        // The factor s places each line across the log, where -1 and 1 would be its edges. The
        // lines run from 15% to 80% of the length, which keeps them short of the cut face.
        cairo_move_to(cr, x0 + nx * s + dx * 0.15, y0 + ny * s + dy * 0.15);
        cairo_line_to(cr, x0 + nx * s + dx * 0.8, y0 + ny * s + dy * 0.8);
        p.stroke(WOOD_DARK.scaled(0.7), 1.6, 0.8);
    }
    // The cut end with its rings.
    double angle = std::atan2(dy, dx);
    cairo_save(cr);
    // Moving the origin to the end and turning it along the log lets the face be a plain upright
    // ellipse: r tall to match the body's half thickness, and 0.45 r deep to look foreshortened.
    // The save and restore around this keep the turn from leaking into whatever is painted next.
    cairo_translate(cr, x1, y1);
    cairo_rotate(cr, angle);
    p.ellipse(0, 0, r * 0.45, r);
    p.linear(hex(0xe2bf86), hex(0xa97a45), -r, -r, r, r);
    p.fill_ink(2.5);
    p.ellipse(0, 0, r * 0.25, r * 0.55);
    p.stroke(hex(0x8a5f34), 1.5);
    p.ellipse(0, 0, r * 0.08, r * 0.18);
    p.stroke(hex(0x8a5f34), 1.5);
    cairo_restore(cr);
}

// Draws a bone between two points by moving the origin to the first and turning the x axis toward
// the second, so the outline is written as if the bone lay flat from 0 to len. The shaft is 0.9 r
// thick and the knobs reach 1.35 r from the axis, so r is neither the shaft's half thickness nor
// the bone's full half width.
void bone_shape(Painter& p, double x0, double y0, double x1, double y1, double r) {
    cairo_t* cr = p.cr();
    double angle = std::atan2(y1 - y0, x1 - x0);
    double len = std::hypot(x1 - x0, y1 - y0);
    cairo_save(cr);
    cairo_translate(cr, x0, y0);
    cairo_rotate(cr, angle);
    cairo_new_path(cr);
    cairo_move_to(cr, r * 0.9, -r * 0.45);
    cairo_line_to(cr, len - r * 0.9, -r * 0.45);
    // Each of the four knobs is a 270 degree arc whose open quarter faces the bone. They follow
    // one another clockwise, and cairo_arc joins each to the point before it with a straight line,
    // which forms the shaft and the notch at either end. Changing their order or direction would
    // make the outline cross itself.
    cairo_arc(cr, len - r * 0.55, -r * 0.75, r * 0.6, M_PI * 0.75, M_PI * 2.25);
    cairo_arc(cr, len - r * 0.55, r * 0.75, r * 0.6, M_PI * 1.75, M_PI * 3.25);
    cairo_line_to(cr, r * 0.9, r * 0.45);
    cairo_arc(cr, r * 0.55, r * 0.75, r * 0.6, M_PI * -0.25, M_PI * 1.25);
    cairo_arc(cr, r * 0.55, -r * 0.75, r * 0.6, M_PI * 0.75, M_PI * 2.25);
    cairo_close_path(cr);
    p.linear(BONE_LIGHT, BONE_DARK, 0, -r * 1.4, 0, r * 1.4);
    p.fill_ink(3);
    cairo_move_to(cr, r * 1.2, -r * 0.15);
    cairo_line_to(cr, len - r * 1.2, -r * 0.15);
    p.stroke(hex(0xfffaea), 2, 0.7);
    cairo_restore(cr);
}

// Draws a seven-cornered stone of about radius r, squashed to 0.85 of its height. It takes seven
// draws from rng, so when several rocks share one generator, adding, removing or reordering a rock
// changes the outline of those after it.
void rock(Painter& p, double cx, double cy, double r, AssetRandom& rng, Rgb light, Rgb dark) {
    cairo_t* cr = p.cr();
    cairo_new_path(cr);
    const int n = 7;
    for (int i = 0; i < n; ++i) {
        double a = -M_PI / 2 + i * 2 * M_PI / n;
        // The corner distance runs from 0.8 r to 1.05 r, for example 22.4 to 29.4 when r is 28.
        // The angle grows by an equal step each time, so uneven distances still give an outline
        // that does not cross itself.
        double rr = r * (0.8 + 0.25 * rng.unit());
        double x = cx + std::cos(a) * rr, y = cy + std::sin(a) * rr * 0.85;
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    p.linear(light, dark, cx - r, cy - r, cx + r, cy + r);
    p.fill_ink(3);
    // A facet line catching the light.
    cairo_move_to(cr, cx - r * 0.5, cy - r * 0.2);
    cairo_line_to(cr, cx - r * 0.05, cy - r * 0.55);
    cairo_line_to(cr, cx + r * 0.45, cy - r * 0.3);
    p.stroke(light.mix(hex(0xffffff), 0.4), 2, 0.7);
}

// Draws a lit candle whose wax stands on y base, h high and w wide. The wick, flame and drip have
// fixed pixel sizes and offsets, so they do not grow with the candle, and the drip alone takes 10
// px of the width. The glow comes first so that it stays behind the wax.
void candle(Painter& p, double cx, double base, double h, double w) {
    p.glow(cx, base - h - 14, 34, FIRE, 0.55);
    p.rounded_rect(cx - w / 2, base - h, w, h, 4);
    p.linear(BONE_LIGHT, BONE_DARK, cx - w / 2, 0, cx + w / 2, 0);
    p.fill_ink(3);
    // Wax running down.
    p.poly({{cx - w / 2, base - h + 2}, {cx - w / 2 + 6, base - h + 14}, {cx - w / 2 + 10, base - h + 4}});
    p.solid(hex(0xfffbe9), 0.8);
    p.fill();
    cairo_move_to(p.cr(), cx, base - h);
    cairo_line_to(p.cr(), cx, base - h - 6);
    p.stroke(OUTLINE, 2);
    // The flame is centred 14 px above the wax with a half height of 10, so its lower end stops 4
    // px above the wax and the 6 px wick just reaches into it.
    p.ellipse(cx, base - h - 14, 5.5, 10);
    p.radial(cx, base - h - 11, 11, hex(0xfff6d0), 1, EMBER, 1);
    p.fill();
}

// Draws a bell hanging down from y top, scaled by s. The outline goes down the left flare to a rim
// 52 s wide, up the right side and over the crown. The clapper is painted after the body and
// overlaps the rim by 2 s, so the whole bell ends at top + 58 s.
void bell(Painter& p, double cx, double top, double s) {
    cairo_t* cr = p.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, cx - 10 * s, top + 8 * s);
    cairo_curve_to(cr, cx - 12 * s, top + 30 * s, cx - 14 * s, top + 40 * s, cx - 26 * s, top + 48 * s);
    cairo_line_to(cr, cx + 26 * s, top + 48 * s);
    cairo_curve_to(cr, cx + 14 * s, top + 40 * s, cx + 12 * s, top + 30 * s, cx + 10 * s, top + 8 * s);
    cairo_curve_to(cr, cx + 8 * s, top, cx - 8 * s, top, cx - 10 * s, top + 8 * s);
    cairo_close_path(cr);
    p.linear(hex(0xf2d48a), GOLD_DARK, cx - 20 * s, top, cx + 20 * s, top + 48 * s);
    p.fill_ink(3);
    p.circle(cx, top + 52 * s, 6 * s);
    p.linear(GOLD, GOLD_DARK, cx - 6, top + 46 * s, cx + 6, top + 58 * s);
    p.fill_ink(2.5);
    cairo_move_to(cr, cx - 5 * s, top + 12 * s);
    cairo_curve_to(cr, cx - 7 * s, top + 28 * s, cx - 9 * s, top + 36 * s, cx - 16 * s, top + 44 * s);
    p.stroke(hex(0xfff4c8), 2.5, 0.7);
}

// Draws a pair of wings spreading from a shared root at (cx, cy), with tips 50 s out and 34 s up.
// Multiplying each x offset by side, -1 or 1, mirrors one recipe into both wings. Both start at
// the root, so callers paint the body afterwards to cover the join.
void wings(Painter& p, double cx, double cy, double s, Rgb light, Rgb dark) {
    cairo_t* cr = p.cr();
    for (int side : {-1, 1}) {
        cairo_new_path(cr);
        cairo_move_to(cr, cx, cy);
        cairo_curve_to(cr, cx + side * 20 * s, cy - 30 * s, cx + side * 40 * s, cy - 26 * s,
                       cx + side * 50 * s, cy - 34 * s);
        cairo_curve_to(cr, cx + side * 46 * s, cy - 12 * s, cx + side * 38 * s, cy + 4 * s,
                       cx + side * 14 * s, cy + 10 * s);
        cairo_close_path(cr);
        p.linear(light, dark, cx, cy - 30 * s, cx + side * 50 * s, cy + 10 * s);
        p.fill_ink(2.5);
        // Three feather lines fan outward: the first goes from 16 s to 27 s out from the root, the
        // third from 32 s to 45 s, each reaching higher than the one before.
        for (int f = 1; f <= 3; ++f) {
            cairo_move_to(cr, cx + side * (8 + f * 8) * s, cy + (6 - f * 2) * s);
            cairo_line_to(cr, cx + side * (18 + f * 9) * s, cy - (12 + f * 5) * s);
            p.stroke(dark, 1.5, 0.8);
        }
    }
}

// Draws an hourglass of fixed size, 68 px wide and 93 px tall from cy - 46 to cy + 47. The sand
// shapes must stay inside the sloping glass: at cy + 36 the glass is 4 + 22 * 36 / 40 = 23.8 px to
// either side, and the sand 16.
void hourglass(Painter& p, double cx, double cy) {
    cairo_t* cr = p.cr();
    p.poly({{cx - 26, cy - 40},
            {cx + 26, cy - 40},
            {cx + 4, cy},
            {cx + 26, cy + 40},
            {cx - 26, cy + 40},
            {cx - 4, cy}});
    p.solid(MOON, 0.35);
    p.fill_ink(3);
    p.poly({{cx - 16, cy + 36}, {cx + 16, cy + 36}, {cx + 2, cy + 16}, {cx - 2, cy + 16}});
    p.linear(hex(0xf5d68c), GOLD_DARK, cx, cy + 16, cx, cy + 36);
    p.fill();
    p.poly({{cx - 14, cy - 26}, {cx + 14, cy - 26}, {cx + 2, cy - 6}, {cx - 2, cy - 6}});
    p.linear(hex(0xf5d68c), GOLD_DARK, cx, cy - 26, cx, cy - 6);
    p.fill();
    cairo_move_to(cr, cx, cy - 4);
    cairo_line_to(cr, cx, cy + 16);
    p.stroke(hex(0xf5d68c), 2);
    // The end plates come last and overlap the glass by 1 px at the top, hiding its edges.
    for (double y : {cy - 46.0, cy + 40.0}) {
        p.rounded_rect(cx - 34, y, 68, 7, 3);
        p.linear(WOOD_LIGHT, WOOD_DARK, cx, y, cx, y + 7);
        p.fill_ink(2.5);
    }
}

}  // namespace

// Draws a heart whose lower tip is at cy + 36 s and whose cleft is at cy - 18 s, using one curve
// for each half. The curves do not reach their control points: the widest part is about 34 s from
// cx, not 50 s, which matters when something has to fit around it.
void ItemArt::heart(Painter& p, double cx, double cy, double s, Rgb light, Rgb dark) {
    cairo_t* cr = p.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, cx, cy + 36 * s);
    cairo_curve_to(cr, cx - 50 * s, cy + 4 * s, cx - 40 * s, cy - 40 * s, cx, cy - 18 * s);
    cairo_curve_to(cr, cx + 40 * s, cy - 40 * s, cx + 50 * s, cy + 4 * s, cx, cy + 36 * s);
    cairo_close_path(cr);
    p.linear(light, dark, cx - 30 * s, cy - 30 * s, cx + 30 * s, cy + 30 * s);
    p.fill_ink(3);
    p.ellipse(cx - 18 * s, cy - 12 * s, 7 * s, 4.5 * s);
    p.solid(hex(0xffffff), 0.45);
    p.fill();
}

// Draws a corked round flask: glow, glass, liquid, then glint and cork. The body is a circle of
// radius 30 s centred 14 s below cy, so cy is not the middle of the body.
void ItemArt::flask(Painter& p, double cx, double cy, double s, Rgb liquid) {
    cairo_t* cr = p.cr();
    p.glow(cx, cy + 10 * s, 52 * s, liquid, 0.35);
    // Round body with a neck.
    cairo_new_path(cr);
    // Angles grow clockwise on screen because y points down, so this arc runs from the upper right
    // through the bottom to the upper left and leaves the top open. The following lines narrow
    // that gap from about 15 s to 9 s on either side for the neck.
    cairo_arc(cr, cx, cy + 14 * s, 30 * s, -M_PI * 0.33, M_PI * 1.33);
    cairo_line_to(cr, cx - 9 * s, cy - 30 * s);
    cairo_line_to(cr, cx + 9 * s, cy - 30 * s);
    cairo_close_path(cr);
    p.solid(hex(0xd8e6ee), 0.28);
    p.fill_ink(3);
    // The draught inside.
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy + 14 * s, 26 * s, 0, 2 * M_PI);
    // The clip circle is 4 s smaller than the glass, leaving a clear rim, and it cuts the plain
    // rectangle below into a round-bottomed pool with a level surface at cy + 2 s. The clip has to
    // be dropped by the restore before the cork is drawn, or the cork would be cut away.
    cairo_clip(cr);
    cairo_rectangle(cr, cx - 40 * s, cy + 2 * s, 80 * s, 60 * s);
    p.linear(liquid.mix(hex(0xffffff), 0.35), liquid.scaled(0.55), cx, cy, cx, cy + 40 * s);
    cairo_fill(cr);
    cairo_move_to(cr, cx - 26 * s, cy + 2 * s);
    cairo_line_to(cr, cx + 26 * s, cy + 2 * s);
    p.stroke(liquid.mix(hex(0xffffff), 0.6), 2.5);
    cairo_restore(cr);
    // Glass glint and cork.
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy + 14 * s, 20 * s, M_PI * 1.05, M_PI * 1.4);
    p.stroke(hex(0xffffff), 3 * s, 0.7);
    // The cork reaches 2 s below the neck's upper edge at cy - 30 s, so it covers that edge and
    // looks pushed in.
    p.rounded_rect(cx - 10 * s, cy - 40 * s, 20 * s, 12 * s, 3 * s);
    p.linear(WOOD_LIGHT, WOOD_DARK, cx, cy - 40 * s, cx, cy - 28 * s);
    p.fill_ink(2.5);
}

// Paints a pile of three or two pieces on one shared shadow. Any key other than wood or bone gives
// the stones.
void ItemArt::paint_material(Painter& p, const AssetEntry& entry) {
    AssetRandom rng = AssetRandom::from_name(entry.logical);
    p.ground_shadow(64, 104, 46, 10);
    if (entry.key == "wood") {
        log(p, 18, 92, 96, 58, 14);
        log(p, 26, 60, 106, 88, 13);
        log(p, 36, 44, 92, 30, 11);
    } else if (entry.key == "bone") {
        bone_shape(p, 22, 96, 104, 36, 10);
        bone_shape(p, 28, 40, 100, 94, 8);
    } else {
        rock(p, 46, 80, 28, rng, STONE_LIGHT, STONE_DARK);
        rock(p, 84, 84, 22, rng, STONE_LIGHT.mix(MOON, 0.2), STONE_DARK);
        // The upper stone is painted last so that it rests over the two below it.
        rock(p, 66, 50, 24, rng, STONE_LIGHT.mix(hex(0xffffff), 0.1), STONE_DARK);
    }
}

// Paints the mushroom, or else a flask coloured by its key with a small emblem beside it. An
// unlisted potion key gets the orange liquid and the sparkles.
void ItemArt::paint_consumable(Painter& p, const AssetEntry& entry) {
    p.ground_shadow(64, 110, 34, 8);
    if (entry.key == "mushroom") {
        cairo_t* cr = p.cr();
        p.poly({{54, 70}, {74, 70}, {78, 108}, {50, 108}});
        p.linear(BONE_LIGHT, BONE_DARK, 50, 0, 78, 0);
        p.fill_ink(3);
        // The cap follows the stem because it must hide the stem's top: the stem starts at y 70,
        // while the cap's lower edge sags to about y 78.5 in the middle.
        cairo_new_path(cr);
        cairo_move_to(cr, 18, 74);
        cairo_curve_to(cr, 18, 30, 110, 30, 110, 74);
        cairo_curve_to(cr, 90, 80, 38, 80, 18, 74);
        cairo_close_path(cr);
        p.linear(hex(0xd9643c), hex(0x7a2418), 30, 30, 100, 80);
        p.fill_ink(3);
        // Each entry is a spot's centre and radius. The first one names the tuple type, which lets
        // the others be bare braces.
        for (auto [x, y, r] :
             {std::tuple{44.0, 52.0, 6.0}, {70.0, 44.0, 5.0}, {88.0, 60.0, 5.5}, {58.0, 64.0, 3.5}}) {
            p.circle(x, y, r);
            p.solid(BONE_LIGHT, 0.95);
            p.fill();
        }
        // Leaving here keeps the mushroom from falling through to the flask.
        return;
    }
    Rgb liquid = entry.key == "speed_potion"       ? hex(0x4fd3c4)
                 : entry.key == "stoneskin_potion" ? hex(0x9b8a6e)
                 : entry.key == "mending_potion"   ? hex(0xe0445a)
                                                   : hex(0xff7a24);
    // At scale 1.15 the body is centred on y 76.1 with radius 34.5, so it ends near y 110.6, on
    // the shadow painted above.
    flask(p, 64, 60, 1.15, liquid);
    if (entry.key == "stoneskin_potion") {
        AssetRandom rng = AssetRandom::from_name(entry.logical);
        rock(p, 98, 96, 12, rng, STONE_LIGHT, STONE_DARK);
    } else if (entry.key == "speed_potion") {
        // The speed lines shorten downward, 12, 9 and 6 px, and end at x 26 or less, clear of the
        // flask's left side at 29.5.
        for (int i = 0; i < 3; ++i) {
            cairo_move_to(p.cr(), 14, 52 + i * 12);
            cairo_line_to(p.cr(), 26 - i * 3, 52 + i * 12);
            p.stroke(TEXT, 3, 0.8);
        }
    } else if (entry.key == "mending_potion") {
        p.poly({{92, 88},
                {100, 88},
                {100, 96},
                {108, 96},
                {108, 104},
                {100, 104},
                {100, 112},
                {92, 112},
                {92, 104},
                {84, 104},
                {84, 96},
                {92, 96}});
        p.solid(GOOD);
        p.fill_ink(2);
    } else {
        p.sparkle(100, 30, 10, FIRE);
        p.sparkle(26, 40, 7, EMBER);
    }
}

// Paints one emblem picked by key; the branches share nothing but the generator and the cairo
// context. The last branch takes any key not listed before it, so a new key needs its own branch
// ahead of that one.
void ItemArt::paint_legacy(Painter& p, const AssetEntry& entry) {
    cairo_t* cr = p.cr();
    const std::string& k = entry.key;
    AssetRandom rng = AssetRandom::from_name(entry.logical);
    if (k == "item_0801") {  // candle
        // A tall candle in its dish: the dish rests on y 124 and the flame burns at the top, where a grave
        // cross lights its own glow over it.
        p.ground_shadow(64, 121, 30, 6);
        p.ellipse(64, 116, 30, 8);
        p.linear(IRON_LIGHT, IRON_DARK, 34, 108, 94, 124);
        p.fill_ink(3);
        candle(p, 64, 114, 94, 24);
    } else if (k == "item_0681") {  // night watch: a watch bell on its post
        p.ground_shadow(64, 112, 36, 7);
        p.rounded_rect(28, 20, 72, 10, 3);
        p.linear(WOOD_LIGHT, WOOD_DARK, 0, 20, 0, 30);
        p.fill_ink(3);
        for (double x : {30.0, 90.0}) {
            p.rounded_rect(x, 24, 9, 86, 3);
            p.linear(WOOD_LIGHT, WOOD_DARK, x, 0, x + 9, 0);
            p.fill_ink(3);
        }
        // The bell's rim spans x 38 to 90, filling the space between the posts, whose inner edges
        // are at 39 and 90. It is painted after them and so hangs in front.
        bell(p, 64, 30, 1.0);
        p.glow(64, 60, 30, FIRE, 0.25);
    } else if (k == "item_0633") {  // spike bomb
        p.ground_shadow(64, 108, 34, 8);
        for (int i = 0; i < 10; ++i) {
            // Ten spikes stand 36 degrees apart, the 0.2 turning the whole ring a little. Each is
            // a triangle with its tip 44 px from the centre and its base corners 26 px out.
            double a = i * M_PI / 5 + 0.2;
            double x = 64 + std::cos(a) * 44, y = 70 + std::sin(a) * 44;
            double bx = 64 + std::cos(a + 0.18) * 26, by = 70 + std::sin(a + 0.18) * 26;
            double cx2 = 64 + std::cos(a - 0.18) * 26, cy2 = 70 + std::sin(a - 0.18) * 26;
            p.poly({{x, y}, {bx, by}, {cx2, cy2}});
            p.linear(IRON_LIGHT, IRON_DARK, bx, by, x, y);
            p.fill_ink(2.5);
        }
        // The ball's radius of 30 exceeds the 26 px of the spike bases, so painting it after the
        // spikes hides where they begin.
        p.circle(64, 70, 30);
        p.linear(hex(0x5d666e), hex(0x1f2529), 40, 46, 90, 96);
        p.fill_ink(3);
        cairo_move_to(cr, 78, 42);
        cairo_curve_to(cr, 86, 28, 96, 30, 100, 18);
        p.stroke(LEATHER, 4);
        p.glow(100, 18, 16, FIRE, 0.9);
        p.sparkle(100, 18, 8, hex(0xfff3c0));
    } else if (k == "item_0639") {  // miracle: a radiant dawn between wings
        p.glow(64, 60, 60, GOLD, 0.5);
        // Twelve thin rays, 30 degrees apart, run from 24 to 54 px from the centre of the disc.
        // They start outside its radius of 20, and the wings and disc are laid over them
        // afterwards.
        for (int i = 0; i < 12; ++i) {
            double a = i * M_PI / 6;
            p.poly({{64 + std::cos(a - 0.08) * 24, 58 + std::sin(a - 0.08) * 24},
                    {64 + std::cos(a) * 54, 58 + std::sin(a) * 54},
                    {64 + std::cos(a + 0.08) * 24, 58 + std::sin(a + 0.08) * 24}});
            p.solid(hex(0xfff0b0), 0.75);
            p.fill();
        }
        wings(p, 64, 78, 1.0, hex(0xffffff), BONE_DARK);
        p.circle(64, 58, 20);
        p.radial(60, 54, 22, hex(0xfffbe6), 1, GOLD, 1);
        p.fill_ink(3);
    } else if (k == "tool_034") {  // a smith's satchel
        p.ground_shadow(64, 110, 44, 8);
        cairo_new_path(cr);
        cairo_move_to(cr, 38, 44);
        cairo_curve_to(cr, 38, 10, 90, 10, 90, 44);
        // The same curve is stroked twice, 10 px dark and then 6 px lighter, which leaves a 2 px
        // dark border on each side. The bag painted next starts at y 40 and covers the handle's
        // ends at y 44.
        p.stroke(LEATHER_DARK, 10);
        cairo_move_to(cr, 38, 44);
        cairo_curve_to(cr, 38, 10, 90, 10, 90, 44);
        p.stroke(LEATHER, 6);
        p.rounded_rect(20, 40, 88, 66, 12);
        p.linear(hex(0x8c6242), LEATHER_DARK, 20, 40, 108, 106);
        p.fill_ink(3);
        p.rounded_rect(20, 40, 88, 30, 10);
        p.linear(hex(0x9b7050), LEATHER, 20, 40, 20, 70);
        p.fill_ink(3);
        p.rounded_rect(56, 60, 16, 16, 3);
        p.linear(GOLD, GOLD_DARK, 56, 60, 72, 76);
        p.fill_ink(2.5);
        rock(p, 96, 100, 12, rng, STONE_LIGHT, STONE_DARK);
    } else if (k == "item_0621") {  // hardy
        heart(p, 64, 62, 1.2, hex(0xf06a5c), BLOOD);
        p.poly({{90, 84},
                {100, 84},
                {100, 94},
                {110, 94},
                {110, 104},
                {100, 104},
                {100, 114},
                {90, 114},
                {90, 104},
                {80, 104},
                {80, 94},
                {90, 94}});
        p.solid(GOOD);
        p.fill_ink(2.5);
    } else if (k == "item_0741") {  // forager: a basket of gatherings
        p.ground_shadow(64, 110, 44, 8);
        // The log and the bone go in before the basket so that its front hides their lower parts
        // and they seem to stick out of it.
        log(p, 30, 50, 88, 34, 9);
        bone_shape(p, 46, 44, 100, 52, 6);
        cairo_new_path(cr);
        cairo_move_to(cr, 18, 56);
        cairo_line_to(cr, 110, 56);
        cairo_line_to(cr, 98, 106);
        cairo_line_to(cr, 30, 106);
        cairo_close_path(cr);
        p.linear(hex(0xc49a5e), hex(0x6b4526), 18, 56, 110, 106);
        p.fill_ink(3);
        // The five staves split both edges into six equal parts, 92 / 6 = 15.3 px at the top and
        // 68 / 6 = 11.3 px at the bottom, so they lean with the basket's sides.
        for (int i = 1; i < 6; ++i) {
            cairo_move_to(cr, 18 + i * 15.3, 58);
            cairo_line_to(cr, 30 + i * 11.3, 104);
            p.stroke(hex(0x5a3a20), 2, 0.8);
        }
        for (double y : {72.0, 88.0}) {
            cairo_move_to(cr, 22, y);
            cairo_line_to(cr, 106, y);
            p.stroke(hex(0x5a3a20), 2, 0.8);
        }
    } else if (k == "item_0713") {  // fleet of foot: a winged boot
        p.ground_shadow(64, 112, 40, 7);
        // At scale 0.7 the right wing reaches x 79, and the boot's shaft, painted later out to x
        // 80, hides nearly all of it. What shows is a single wing at the heel side.
        wings(p, 44, 52, 0.7, hex(0xf4f2ea), MUTED);
        cairo_new_path(cr);
        cairo_move_to(cr, 48, 22);
        cairo_line_to(cr, 80, 22);
        cairo_line_to(cr, 80, 78);
        cairo_curve_to(cr, 96, 80, 112, 86, 112, 100);
        cairo_line_to(cr, 112, 106);
        cairo_line_to(cr, 44, 106);
        cairo_close_path(cr);
        p.linear(hex(0x8c6242), LEATHER_DARK, 44, 22, 112, 106);
        p.fill_ink(3);
        p.rounded_rect(44, 18, 40, 12, 4);
        p.linear(hex(0xa27a52), LEATHER, 44, 18, 44, 30);
        p.fill_ink(2.5);
        for (int i = 0; i < 3; ++i) {
            cairo_move_to(cr, 10, 70 + i * 12);
            cairo_line_to(cr, 30 - i * 4, 70 + i * 12);
            p.stroke(TEXT, 3, 0.7);
        }
    } else if (k == "item_0620") {  // second wind: a gust around a green leaf
        p.glow(64, 64, 50, GOOD, 0.3);
        for (int i = 0; i < 3; ++i) {
            cairo_new_path(cr);
            double y = 36 + i * 24;
            cairo_move_to(cr, 14, y);
            cairo_curve_to(cr, 50, y - 14, 80, y + 14, 100, y);
            cairo_curve_to(cr, 116, y - 10, 108, y - 24, 96, y - 16);
            // A wide outline stroke under a 4.5 px pale one gives each gust a dark border of 1.75
            // px per side. The leaf is painted after all three gusts and lies over them.
            p.stroke(OUTLINE, 8);
            cairo_move_to(cr, 14, y);
            cairo_curve_to(cr, 50, y - 14, 80, y + 14, 100, y);
            cairo_curve_to(cr, 116, y - 10, 108, y - 24, 96, y - 16);
            p.stroke(MOON, 4.5);
        }
        cairo_new_path(cr);
        cairo_move_to(cr, 40, 100);
        cairo_curve_to(cr, 40, 70, 70, 56, 92, 60);
        cairo_curve_to(cr, 90, 84, 70, 104, 40, 100);
        cairo_close_path(cr);
        p.linear(GOOD, MOSS_DARK, 50, 60, 90, 104);
        p.fill_ink(3);
    } else if (k == "item_0601") {  // stout heart: a heart bound in iron
        heart(p, 64, 62, 1.35, hex(0xf06a5c), BLOOD);
        // At scale 1.35 the heart is about 46 px to either side of x 64, so this band, 48 px to
        // either side, passes just beyond both edges.
        p.rounded_rect(16, 52, 96, 14, 4);
        p.linear(IRON_LIGHT, IRON_DARK, 0, 52, 0, 66);
        p.fill_ink(3);
        for (double x : {28.0, 64.0, 100.0}) {
            p.circle(x, 59, 3);
            p.solid(IRON_DARK.scaled(0.6));
            p.fill();
        }
    } else if (k == "item_0617") {  // focus
        p.glow(64, 64, 56, AZURE, 0.3);
        hourglass(p, 64, 64);
    } else if (k == "item_0702") {  // legend of the vale: a crown in a laurel
        p.glow(64, 64, 60, GOLD, 0.35);
        for (int side : {-1, 1}) {
            for (int i = 0; i < 6; ++i) {
                // The angle pi / 2 points straight down, and side sends the leaves up the left (1)
                // or the right (-1). They run from 0.5 to 2.15 radians away from the bottom, which
                // leaves the wreath open at the top. The first leaf for side 1 lands near (43,
                // 101).
                double a = M_PI / 2 + side * (0.5 + i * 0.33);
                double x = 64 + std::cos(a) * 44, y = 66 + std::sin(a) * 40;
                cairo_save(cr);
                cairo_translate(cr, x, y);
                cairo_rotate(cr, a + side * 0.9);
                p.ellipse(0, 0, 10, 5);
                p.linear(GOOD, MOSS_DARK, -8, -4, 8, 4);
                p.fill_ink(2);
                cairo_restore(cr);
            }
        }
        p.poly({{36, 84}, {30, 40}, {48, 58}, {64, 30}, {80, 58}, {98, 40}, {92, 84}});
        p.linear(hex(0xffe49a), GOLD_DARK, 30, 30, 98, 84);
        p.fill_ink(3);
        for (double x : {48.0, 64.0, 80.0}) {
            p.circle(x, 74, 4.5);
            // The exact comparison of doubles works because x is the listed literal itself, not a
            // computed value.
            p.solid(x == 64.0 ? DANGER : AZURE);
            p.fill_ink(1.5);
        }
    } else if (k == "item_0410") {  // quarry load: a pick over a heap of stone
        p.ground_shadow(64, 110, 50, 9);
        rock(p, 40, 92, 20, rng, STONE_LIGHT, STONE_DARK);
        rock(p, 86, 94, 20, rng, STONE_LIGHT, STONE_DARK);
        rock(p, 62, 76, 22, rng, STONE_LIGHT.mix(MOON, 0.15), STONE_DARK);
        cairo_save(cr);
        cairo_translate(cr, 64, 52);
        // From here the pick is drawn upright around its own origin and tilted about 34 degrees
        // counter-clockwise as a whole, which puts the handle's lower end near (98, 102), over the
        // stones.
        cairo_rotate(cr, -0.6);
        p.rounded_rect(-4, -10, 8, 70, 3);
        p.linear(WOOD_LIGHT, WOOD_DARK, -4, 0, 4, 0);
        p.fill_ink(2.5);
        cairo_new_path(cr);
        cairo_move_to(cr, -44, 4);
        // Two curves share their end points but bow by different amounts, peaking at about -12.5
        // and -5, so the head is 7.5 px thick in the middle and tapers to a point at each end.
        cairo_curve_to(cr, -20, -18, 20, -18, 44, 4);
        cairo_curve_to(cr, 20, -8, -20, -8, -44, 4);
        cairo_close_path(cr);
        p.linear(IRON_LIGHT, IRON_DARK, 0, -16, 0, 4);
        p.fill_ink(3);
        cairo_restore(cr);
    } else {  // item_0683, vigil: a watchful eye in a flame
        p.glow(64, 64, 60, FIRE, 0.4);
        cairo_new_path(cr);
        cairo_move_to(cr, 64, 8);
        cairo_curve_to(cr, 90, 40, 108, 60, 100, 86);
        cairo_curve_to(cr, 92, 112, 36, 112, 28, 86);
        cairo_curve_to(cr, 20, 60, 40, 40, 64, 8);
        cairo_close_path(cr);
        p.radial(64, 80, 56, hex(0xfff0b8), 1, EMBER, 1);
        p.fill_ink(3);
        cairo_new_path(cr);
        cairo_move_to(cr, 36, 78);
        cairo_curve_to(cr, 50, 60, 78, 60, 92, 78);
        cairo_curve_to(cr, 78, 96, 50, 96, 36, 78);
        cairo_close_path(cr);
        p.solid(BONE_LIGHT);
        p.fill_ink(3);
        // The iris, 20 px across, fits inside the eye, whose lids are about 27 px apart at the
        // middle.
        p.circle(64, 78, 10);
        p.radial(62, 76, 10, hex(0x6fa8e8), 1, hex(0x1d3550), 1);
        p.fill_ink(2);
        p.circle(61, 75, 3);
        p.solid(hex(0xffffff));
        p.fill();
    }
}
