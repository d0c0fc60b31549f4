#include "tools/asset_gen/quest_art.h"

#include <algorithm>
#include <cmath>

#include "tools/asset_gen/asset_random.h"

namespace {

using namespace Palette;

// A carved post with a horned skull on top and two burning eyes, its foot at (64, 100) and its horns
// spanning the 77 px the pickup shows.
void totem(Painter& p) {
    cairo_t* cr = p.cr();
    p.ground_shadow(64, 99, 26, 5, 0.4);
    p.rounded_rect(54, 44, 20, 56, 3);
    p.linear(WOOD_LIGHT, WOOD_DARK, 54, 0, 74, 0);
    p.fill_ink(2.5);
    for (double y : {60.0, 74.0, 88.0}) {
        cairo_move_to(cr, 55, y);
        cairo_line_to(cr, 73, y + 2);
        p.stroke(hex(0x7a2a2a), 2.2, 0.9);
    }
    // Horns, from the skull's temples out and up.
    p.poly({{50, 34}, {26, 18}, {30, 12}, {56, 28}});
    p.linear(BONE_LIGHT, BONE_DARK, 26, 12, 56, 34);
    p.fill_ink(2);
    p.poly({{78, 34}, {102, 18}, {98, 12}, {72, 28}});
    p.linear(BONE_LIGHT, BONE_DARK, 102, 12, 72, 34);
    p.fill_ink(2);
    p.ellipse(64, 34, 16, 15);
    p.linear(BONE_LIGHT, BONE_DARK, 52, 20, 76, 50);
    p.fill_ink(2.5);
    for (double x : {57.0, 71.0}) {
        p.glow(x, 33, 7, DANGER, 0.8);
        p.circle(x, 33, 2.6);
        p.solid(hex(0xff5040));
        p.fill();
    }
    p.poly({{60, 44}, {68, 44}, {64, 49}});
    p.solid(OUTLINE);
    p.fill();
}

// A bound notebook lying open, with a small alembic beside it, spanning 110 px on the foot line y 118.
void research(Painter& p) {
    cairo_t* cr = p.cr();
    p.ground_shadow(64, 117, 54, 6, 0.4);
    p.poly({{12, 112}, {64, 104}, {116, 112}, {116, 118}, {64, 112}, {12, 118}});
    p.linear(hex(0x7a2430), hex(0x3e1218), 12, 104, 12, 118);
    p.fill_ink(2);
    p.poly({{16, 108}, {62, 72}, {64, 104}});
    p.linear(hex(0xf2e4c0), hex(0xc9b285), 16, 72, 64, 108);
    p.fill_ink(1.8);
    p.poly({{112, 108}, {66, 72}, {64, 104}});
    p.linear(hex(0xf2e4c0), hex(0xc9b285), 112, 72, 64, 108);
    p.fill_ink(1.8);
    for (int i = 0; i < 4; ++i) {
        const double t = 0.25 + i * 0.15;
        cairo_move_to(cr, 16 + (62 - 16) * t + 4, 108 + (72 - 108) * t + 6);
        cairo_line_to(cr, 64 - 4, 104 - (104 - 72) * t * 0.5 + 2);
        p.stroke(hex(0x5a4632), 1.2, 0.5);
    }
    // The alembic: a round glass belly and its bent neck, with a green dreg.
    p.circle(96, 86, 11);
    p.radial(92, 82, 12, hex(0xd8f0e8), 0.8, hex(0x6a9a8a), 0.6);
    p.fill_ink(1.8);
    p.ellipse(96, 91, 7, 3);
    p.solid(hex(0x5fc96a), 0.8);
    p.fill();
    cairo_move_to(cr, 96, 75);
    cairo_curve_to(cr, 96, 64, 106, 62, 114, 70);
    p.stroke(hex(0x9ac4b8), 4);
}

// The tincture's round flask with a long neck and a cork, glowing amber, spanning 96 px on the foot line
// y 116.
void flask(Painter& p) {
    cairo_t* cr = p.cr();
    p.ground_shadow(64, 115, 40, 6, 0.4);
    p.glow(64, 80, 50, FIRE, 0.35);
    p.ellipse(64, 84, 44, 32);
    p.radial(54, 72, 48, hex(0xffe1a0), 0.95, hex(0xd0701c), 0.9);
    p.fill_ink(2.5);
    p.ellipse(64, 94, 26, 12);
    p.solid(EMBER, 0.45);
    p.fill();
    p.rounded_rect(56, 22, 16, 30, 3);
    p.linear(hex(0xe8d8b8), hex(0xa8906a), 56, 22, 72, 22);
    p.fill_ink(2);
    p.rounded_rect(54, 12, 20, 12, 3);
    p.linear(WOOD_LIGHT, WOOD_DARK, 54, 12, 74, 12);
    p.fill_ink(2);
    p.sparkle(50, 68, 9, hex(0xfff6d8), 0.9);
    (void)cr;
}

// A broken stretch of the apothecary's wall, spanning 112 px on the foot line y 116: stones laid in
// courses, ragged at the top, moss in the joints. The second ruin is a pillar's stump on two courses.
void ruin(Painter& p, bool wall, AssetRandom& rng) {
    p.ground_shadow(64, 115, 56, 7, 0.45);
    const int courses = wall ? 6 : 4;
    for (int row = 0; row < courses; ++row) {
        const double y = 116 - (row + 1) * 13.0;
        // The pillar's ruin keeps two whole courses at its foot and a stump of pillar above them.
        const bool stump = !wall && row >= 2;
        const double left = stump ? 44 : 8 + row * 3.0;
        const double right = stump ? 84 : 120 - row * (row > 3 ? 14.0 : 4.0);
        for (double x = left + (row % 2) * 9; x < right - 6; x += 18) {
            const double w = std::min(17.0, right - x);
            p.rounded_rect(x, y, w, 12, 2);
            const double shade = 0.85 + 0.3 * rng.unit();
            p.linear(STONE_LIGHT.scaled(shade), STONE_DARK, x, y, x + w, y + 12);
            p.fill_ink(1.6);
        }
    }
    for (int i = 0; i < 5; ++i) {
        // On the two whole courses at the foot, which both ruins keep.
        p.ellipse(20 + rng.unit() * 88, 112 - rng.unit() * 20, 5, 2.5);
        p.solid(MOSS, 0.8);
        p.fill();
    }
}

// The dog house in the sheet's fourth square (x 128 to 192): a plank kennel with a dark door, standing on
// (32, 59) of its square. The squares before it are left empty.
void dog_house(Painter& p) {
    cairo_t* cr = p.cr();
    cairo_translate(cr, 128, 0);
    p.ground_shadow(32, 58, 28, 4, 0.45);
    p.poly({{12, 58}, {12, 28}, {52, 28}, {52, 58}});
    p.linear(WOOD_LIGHT, WOOD_DARK, 12, 28, 52, 58);
    p.fill_ink(1.5);
    p.poly({{10, 30}, {32, 8}, {54, 30}});
    p.linear(hex(0x8a4a34), hex(0x4a2418), 10, 8, 54, 30);
    p.fill_ink(1.5);
    for (double x : {22.0, 32.0, 42.0}) {
        cairo_move_to(cr, x, 30);
        cairo_line_to(cr, x, 57);
        p.stroke(WOOD_DARK, 0.8, 0.7);
    }
    cairo_new_path(cr);
    cairo_move_to(cr, 24, 58);
    cairo_line_to(cr, 24, 44);
    cairo_arc(cr, 32, 44, 8, M_PI, 2 * M_PI);
    cairo_line_to(cr, 40, 58);
    cairo_close_path(cr);
    p.solid(hex(0x16110c));
    p.fill();
}

}  // namespace

void QuestArt::paint(Painter& p, const AssetEntry& entry) {
    AssetRandom rng = AssetRandom::from_name(entry.logical);
    if (entry.key == "totem") {
        totem(p);
    } else if (entry.key == "research") {
        research(p);
    } else if (entry.key == "flask") {
        flask(p);
    } else if (entry.key == "ruin_wall") {
        ruin(p, true, rng);
    } else if (entry.key == "ruin_pillar") {
        ruin(p, false, rng);
    } else if (entry.key == "dog_house") {
        dog_house(p);
    }
}
