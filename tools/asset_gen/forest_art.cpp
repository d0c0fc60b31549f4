#include "tools/asset_gen/forest_art.h"

#include <fmt/format.h>

#include <cmath>
#include <string>
#include <vector>

#include "tools/asset_gen/asset_random.h"

using namespace Palette;

namespace {

constexpr Rgb BARK_LIGHT = hex(0x7a5a40);
constexpr Rgb BARK_DARK = hex(0x3a281c);
constexpr Rgb PINE_LIGHT = hex(0x4f8a74);
constexpr Rgb PINE_DARK = hex(0x1d3a34);
constexpr Rgb OAK_LIGHT = hex(0xa887d8);
constexpr Rgb OAK_DARK = hex(0x463066);
constexpr Rgb GREEN_LIGHT = hex(0x9cc46a);
constexpr Rgb GREEN_DARK = hex(0x34522a);
constexpr Rgb ROOF_LIGHT = hex(0x6e5a4c);
constexpr Rgb ROOF_DARK = hex(0x2e2520);

// A trunk from the foot up to `top`, flaring into roots at the ground.
void trunk(Painter& p, double cx, double foot, double top, double half) {
    p.poly({{cx - half * 1.9, foot},
            {cx - half, foot - half * 1.2},
            {cx - half * 0.8, top},
            {cx + half * 0.8, top},
            {cx + half, foot - half * 1.2},
            {cx + half * 1.9, foot}});
    p.linear(BARK_LIGHT, BARK_DARK, cx - half, 0, cx + half, 0);
    p.fill_ink(3);
    // Furrows of the bark.
    for (double dx : {-half * 0.4, half * 0.25}) {
        cairo_move_to(p.cr(), cx + dx, foot - half * 1.4);
        cairo_line_to(p.cr(), cx + dx * 1.2, top + 6);
        p.stroke(BARK_DARK.scaled(0.7), 1.5, 0.7);
    }
}

// A round clump of leaves lit from the upper left.
void clump(Painter& p, double cx, double cy, double r, Rgb light, Rgb dark) {
    p.circle(cx, cy, r);
    p.radial(cx - r * 0.35, cy - r * 0.4, r * 1.4, light, 1, dark, 1);
    p.fill_ink(3);
}

// Small marks of light on a crown, so it reads as leaves and not as a blob.
void speckle(Painter& p, double x0, double y0, double x1, double y1, Rgb c, int count, uint64_t seed) {
    AssetRandom rng(seed);
    for (int i = 0; i < count; ++i) {
        const double x = x0 + (x1 - x0) * rng.unit();
        const double y = y0 + (y1 - y0) * rng.unit();
        p.ellipse(x, y, 3.5, 2.2);
        p.solid(c, 0.55);
        p.fill();
    }
}

// Tiers of needles stacked to a point: the crown spans x 10..210 and y 34..244 of its 220 by 300
// picture, the trunk stands on (110, 284).
void paint_pine(Painter& p) {
    p.ground_shadow(110, 282, 70, 12, 0.35);
    trunk(p, 110, 284, 200, 11);
    struct Tier {
        double apex, base, half;
    };
    const Tier tiers[] = {{130, 244, 100}, {92, 204, 84}, {60, 158, 66}, {34, 110, 46}};
    for (const Tier& t : tiers) {
        const double mid = (t.apex + t.base) / 2;
        p.poly({{110, t.apex},
                {110 + t.half * 0.55, mid},
                {110 + t.half * 0.42, mid + 4},
                {110 + t.half, t.base},
                {110 + t.half * 0.3, t.base - 8},
                {110, t.base + 2},
                {110 - t.half * 0.3, t.base - 8},
                {110 - t.half, t.base},
                {110 - t.half * 0.42, mid + 4},
                {110 - t.half * 0.55, mid}});
        p.linear(PINE_LIGHT, PINE_DARK, 110 - t.half, t.apex, 110 + t.half, t.base);
        p.fill_ink(3);
        // The lit edge of the tier's left side.
        cairo_move_to(p.cr(), 110 - 4, t.apex + 10);
        cairo_line_to(p.cr(), 110 - t.half * 0.8, t.base - 6);
        p.stroke(PINE_LIGHT.mix(hex(0xffffff), 0.25), 2, 0.5);
    }
}

// Round clumps in the oak's violet over a stout trunk: the crown spans x 8..232 and y 22..218 of the
// 240 by 280 picture, the trunk stands on (120, 266).
void paint_oak(Painter& p) {
    p.ground_shadow(120, 264, 80, 13, 0.35);
    trunk(p, 120, 266, 170, 15);
    const double clumps[][3] = {{62, 150, 50}, {178, 150, 50}, {120, 170, 46}, {80, 96, 58},
                                {160, 94, 58}, {120, 78, 54},  {120, 130, 60}};
    for (const auto& c : clumps) clump(p, c[0], c[1], c[2], OAK_LIGHT, OAK_DARK);
    speckle(p, 40, 50, 200, 190, OAK_LIGHT.mix(hex(0xffffff), 0.3), 40, 11);
}

// A broad flat crown in green lobes on a forked trunk, lower and wider than the oak's: x 10..230 and
// y 38..222 of the same picture.
void paint_green_oak(Painter& p) {
    p.ground_shadow(120, 264, 84, 13, 0.35);
    trunk(p, 120, 266, 190, 14);
    for (double side : {-1.0, 1.0}) {
        cairo_move_to(p.cr(), 120, 196);
        cairo_line_to(p.cr(), 120 + side * 42, 150);
        cairo_set_line_cap(p.cr(), CAIRO_LINE_CAP_ROUND);
        p.stroke(OUTLINE, 14);
        cairo_move_to(p.cr(), 120, 196);
        cairo_line_to(p.cr(), 120 + side * 42, 150);
        p.stroke(BARK_LIGHT.mix(BARK_DARK, 0.4), 9);
    }
    const double lobes[][4] = {{52, 150, 42, 34}, {188, 150, 42, 34}, {96, 178, 40, 30}, {146, 178, 40, 30},
                               {70, 104, 50, 40}, {170, 104, 50, 40}, {120, 84, 52, 42}, {120, 138, 62, 44}};
    for (const auto& l : lobes) {
        p.ellipse(l[0], l[1], l[2], l[3]);
        p.radial(l[0] - l[2] * 0.35, l[1] - l[3] * 0.4, l[2] * 1.4, GREEN_LIGHT, 1, GREEN_DARK, 1);
        p.fill_ink(3);
    }
    speckle(p, 30, 60, 210, 200, hex(0xe4f0a0), 34, 29);
}

// Three cut logs, two below and one across them, between x 8 and 56 of the 64 by 48 picture, resting
// on y 40.
void paint_logs(Painter& p) {
    p.ground_shadow(32, 40, 24, 5, 0.4);
    auto log = [&](double x0, double x1, double cy, double r) {
        p.rounded_rect(x0, cy - r, x1 - x0, 2 * r, r * 0.6);
        p.linear(WOOD_LIGHT, WOOD_DARK, 0, cy - r, 0, cy + r);
        p.fill_ink(2);
        // The cut end, with its rings.
        p.ellipse(x1 - r * 0.5, cy, r * 0.7, r);
        p.solid(hex(0xe2c08a));
        p.fill_ink(1.5);
        p.ellipse(x1 - r * 0.5, cy, r * 0.35, r * 0.5);
        p.stroke(WOOD_DARK, 1, 0.7);
    };
    log(8, 34, 33, 7);
    log(22, 56, 33, 7);
    log(12, 48, 22, 7);
}

// A tangle of twining stems with a few dull berries: 37 px across from x 0, standing on (18, 34).
void paint_bush(Painter& p) {
    p.ground_shadow(18, 34, 16, 3, 0.35);
    const double blobs[][3] = {{9, 26, 8}, {28, 26, 8}, {18, 18, 11}, {18, 25, 9}};
    for (const auto& b : blobs) {
        p.circle(b[0], b[1], b[2]);
        p.radial(b[0] - 3, b[1] - 4, b[2] * 1.5, MOSS.mix(hex(0xc0c890), 0.2), 1, MOSS_DARK, 1);
        p.fill_ink(1.5);
    }
    // Twine curling over the leaves.
    cairo_move_to(p.cr(), 4, 28);
    cairo_curve_to(p.cr(), 10, 12, 22, 30, 32, 16);
    p.stroke(LEATHER.mix(WOOD_LIGHT, 0.5), 1.5, 0.9);
    for (const auto& b : {std::pair{12.0, 20.0}, std::pair{25.0, 22.0}, std::pair{19.0, 29.0}}) {
        p.circle(b.first, b.second, 1.8);
        p.solid(VIOLET.scaled(0.7));
        p.fill();
    }
}

// The abandoned cabin seen from the camera's slant: log walls under a steep shingled roof with a stone
// chimney, and a lean-to on its right over a heap of firewood. The walls stand between x 476 and 1106
// with their front on y 1100; roof and chimney stay inside x 413..1484 and y 250..1084.
void paint_cabin(Painter& p) {
    cairo_t* cr = p.cr();
    p.ground_shadow(960, 1096, 560, 40, 0.35);
    // The lean-to's walls and firewood, under its roof.
    p.poly({{1110, 760}, {1430, 900}, {1430, 1096}, {1110, 1096}});
    p.linear(WOOD_LIGHT.scaled(0.8), WOOD_DARK.scaled(0.8), 1110, 900, 1430, 1096);
    p.fill_ink(6);
    for (double y = 990; y < 1090; y += 26)
        for (double x = 1140; x < 1400; x += 30) {
            p.ellipse(x, y, 14, 12);
            p.solid(hex(0xc9a272));
            p.fill_ink(3);
        }
    // The main walls, log upon log.
    p.poly({{480, 780}, {1110, 780}, {1110, 1100}, {480, 1100}});
    p.linear(WOOD_LIGHT, WOOD_DARK, 480, 780, 1110, 1100);
    p.fill_ink(8);
    for (double y = 806; y < 1100; y += 34) {
        cairo_move_to(cr, 484, y);
        cairo_line_to(cr, 1106, y);
        p.stroke(WOOD_DARK.scaled(0.6), 4, 0.8);
        p.circle(484, y - 16, 15);
        p.solid(hex(0xc9a272));
        p.fill_ink(3);
        p.circle(1106, y - 16, 15);
        p.solid(hex(0xc9a272));
        p.fill_ink(3);
    }
    // A boarded window and the door hanging open on the dark inside.
    p.rounded_rect(560, 860, 150, 120, 6);
    p.solid(hex(0x0c0e10));
    p.fill_ink(6);
    for (double d : {-1.0, 1.0}) {
        cairo_move_to(cr, 550, 920 + d * 40);
        cairo_line_to(cr, 720, 920 - d * 40);
        p.stroke(OUTLINE, 22);
        cairo_move_to(cr, 550, 920 + d * 40);
        cairo_line_to(cr, 720, 920 - d * 40);
        p.stroke(WOOD_LIGHT.scaled(0.85), 14);
    }
    p.rounded_rect(830, 860, 150, 240, 6);
    p.solid(hex(0x08090a));
    p.fill_ink(6);
    p.poly({{830, 860}, {770, 880}, {770, 1100}, {830, 1100}});
    p.linear(WOOD_LIGHT, WOOD_DARK, 770, 860, 830, 1100);
    p.fill_ink(5);
    // The roof: a steep gable over the walls, and the lean-to's lower slope beside it.
    p.poly({{1100, 690}, {1465, 872}, {1450, 934}, {1100, 762}});
    p.linear(ROOF_LIGHT, ROOF_DARK, 1100, 690, 1465, 934);
    p.fill_ink(7);
    // The chimney rises behind the ridge, so it is drawn before the main roof.
    p.poly({{960, 262}, {1060, 262}, {1060, 720}, {960, 720}});
    p.linear(STONE_LIGHT, STONE_DARK, 960, 262, 1060, 720);
    p.fill_ink(7);
    for (double y = 300; y < 720; y += 40) {
        cairo_move_to(cr, 962, y);
        cairo_line_to(cr, 1058, y);
        p.stroke(STONE_DARK.scaled(0.6), 3, 0.8);
    }
    p.poly({{795, 330}, {430, 800}, {1160, 800}});
    p.linear(ROOF_LIGHT, ROOF_DARK, 430, 330, 1160, 800);
    p.fill_ink(8);
    // Rows of shingles, and a hole where the roof fell in.
    for (double y = 400; y < 800; y += 46) {
        const double half = (y - 330) / 470 * 365;
        cairo_move_to(cr, 795 - half, y);
        cairo_line_to(cr, 795 + half, y);
        p.stroke(ROOF_DARK.scaled(0.6), 4, 0.8);
    }
    p.poly({{820, 560}, {900, 540}, {925, 640}, {840, 660}});
    p.solid(hex(0x0b0c0d));
    p.fill_ink(4);
}

}  // namespace

void ForestArt::paint(Painter& p, const AssetEntry& entry) {
    if (entry.key == "pine")
        paint_pine(p);
    else if (entry.key == "oak")
        paint_oak(p);
    else if (entry.key == "green_oak")
        paint_green_oak(p);
    else if (entry.key == "logs")
        paint_logs(p);
    else if (entry.key == "bush")
        paint_bush(p);
    else if (entry.key == "cabin")
        paint_cabin(p);
}

namespace {

// One hard-edged pixel of a detail.
void dot(cairo_t* cr, int x, int y, Rgb c) {
    cairo_rectangle(cr, x, y, 1, 1);
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_fill(cr);
}

constexpr Rgb FERN = hex(0x4f7a3a);
constexpr Rgb FERN_DARK = hex(0x2c4424);
constexpr Rgb GRASS = hex(0x6a8a40);
constexpr Rgb CAP = hex(0xb0553a);
constexpr Rgb CAP_DARK = hex(0x6e2f22);
constexpr Rgb STEM = hex(0xe6dcc0);

}  // namespace

void ForestArt::paint_detail(Painter& p, const AssetEntry& entry) {
    cairo_t* cr = p.cr();
    const int fx = entry.pivot_x, fy = entry.pivot_y;
    AssetRandom rng = AssetRandom::from_name(entry.key);
    const std::string& key = entry.key;
    if (key.rfind("fern-grass/fern", 0) == 0) {
        // Fronds fanning out from the foot, leaflets along each.
        for (int frond = -2; frond <= 2; ++frond) {
            const double angle = -M_PI / 2 + frond * 0.45;
            const int length = fy - 2 - std::abs(frond) * 3;
            for (int i = 1; i < length; ++i) {
                const int x = fx + static_cast<int>(std::lround(std::cos(angle) * i));
                const int y = fy - static_cast<int>(std::lround(-std::sin(angle) * i));
                dot(cr, x, y, FERN_DARK);
                if (i % 2 == 0 && i < length - 1) {
                    dot(cr, x - 1, y, FERN);
                    dot(cr, x + 1, y, FERN);
                }
            }
        }
    } else if (key.rfind("fern-grass/grass", 0) == 0) {
        // Blades of differing height leaning a little either way.
        for (int x = 1; x < entry.width - 1; x += 2) {
            const int height = 3 + rng.below(entry.height - 4);
            const int lean = rng.below(3) - 1;
            for (int i = 0; i < height; ++i)
                dot(cr, x + (i > height / 2 ? lean : 0), fy - i, i < 2 ? FERN_DARK : GRASS);
        }
    } else if (key.rfind("mushroom/", 0) == 0) {
        // A stem under a round cap with pale spots.
        const int half = entry.width / 2 - 1;
        const int cap_top = fy - entry.height + 2;
        for (int y = fy - 4; y <= fy; ++y) {
            dot(cr, fx - 1, y, STEM);
            dot(cr, fx, y, STEM);
        }
        for (int y = cap_top; y < fy - 4; ++y) {
            const int w = std::min(half, 1 + (y - cap_top) * 2);
            for (int x = fx - w; x <= fx + w; ++x) dot(cr, x, y, y == fy - 5 ? CAP_DARK : CAP);
        }
        dot(cr, fx - 2, cap_top + 2, STEM);
        dot(cr, fx + 2, cap_top + 3, STEM);
    } else if (key.rfind("branch/", 0) == 0) {
        // A fallen branch lying along the ground with a twig or two.
        for (int x = 1; x < entry.width - 1; ++x) {
            const int y = fy - 1 + (x * 3 / entry.width) - 1;
            dot(cr, x, y, WOOD_DARK);
            dot(cr, x, y - 1, WOOD_LIGHT);
        }
        for (int twig = 0; twig < 2; ++twig) {
            const int x0 = 5 + rng.below(entry.width - 10);
            for (int i = 1; i < 5; ++i) dot(cr, x0 + i, fy - 2 - i, WOOD_DARK);
        }
    }
}

std::string ForestArt::catalog() {
    const std::string root = "assets/forest-kit/";
    std::string text = "{";
    bool first = true;
    for (const AssetEntry& e : AssetTable::all()) {
        if (e.format != AssetFormat::PNG || e.logical.rfind(root, 0) != 0) continue;
        text += fmt::format("{}\n  \"{}\": {{\"size\": [{}, {}], \"foot\": [{}, {}]}}", first ? "" : ",",
                            e.logical.substr(root.size()), e.width, e.height, e.pivot_x, e.pivot_y);
        first = false;
    }
    return text + "\n}\n";
}
