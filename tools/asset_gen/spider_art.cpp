#include "tools/asset_gen/spider_art.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

using namespace Palette;
using SpiderRig::P2;
using SpiderRig::P3;
using SpiderRig::project;

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double INK = 2.6;

// What sets one colour's spiders apart besides their colour: each suits every breed that wears it.
enum class Marking {
    WEB,        // purple, the weaver's and the web spitter's: a pale web over the back
    VENOM,      // green, the spitters': glowing venom sacs
    EMBERS,     // red, every insane breed's: spines along the back and burning cracks
    HOURGLASS,  // black, the stalker's and the web spitter's: a glossy shell with a blood-red mark
    CHEVRONS,   // grey, the hard breeds': pale chevrons, hairy banded legs
};

struct Look {
    Rgb light, dark;          // the body, lit from the upper left
    Rgb leg_light, leg_dark;  // the legs
    Rgb mark;                 // the marking's colour
    Rgb eye;                  // the eyes' light
    Marking marking = Marking::WEB;
    bool hairy = false;
    bool banded = false;
};

Look look_of(const std::string& colour) {
    if (colour == "green")
        return {hex(0x6a9a3e), hex(0x1a3212),  hex(0x567f36), hex(0x1c3214), hex(0xd2ff4a),
                hex(0xc4ff3a), Marking::VENOM, false,         false};
    if (colour == "red")
        return {hex(0xe0483c), hex(0x4e0c0e),   hex(0xb0302c), hex(0x3e0a0c), hex(0xffa23a),
                hex(0xffb030), Marking::EMBERS, true,          false};
    if (colour == "black")
        return {hex(0x454b5c), hex(0x0b0c10),      hex(0x343845), hex(0x09090d), hex(0xd82a2a),
                hex(0xff3a2a), Marking::HOURGLASS, false,         false};
    if (colour == "grey")
        return {hex(0xb4b6bc), hex(0x474a52),     hex(0x9a9ca2), hex(0x3c3e45), hex(0xf2eee2),
                hex(0xd8ecff), Marking::CHEVRONS, true,          true};
    return {hex(0xa468d2), hex(0x321850), hex(0x7a48a4), hex(0x28143e), hex(0xeadcff),
            hex(0xe070ff), Marking::WEB,  false,         false};
}

double dist(P2 a, P2 b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

P2 lerp(P2 a, P2 b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// A tapering segment with round ends: the path only, `grow` wider all round (for the ink pass).
void segment_path(cairo_t* cr, P2 a, P2 b, double wa, double wb, double grow) {
    double l = std::max(1e-6, dist(a, b));
    double nx = -(b.y - a.y) / l, ny = (b.x - a.x) / l;
    double ra = wa / 2 + grow, rb = wb / 2 + grow;
    double ang = std::atan2(b.y - a.y, b.x - a.x);
    cairo_new_path(cr);
    cairo_move_to(cr, a.x + nx * ra, a.y + ny * ra);
    cairo_line_to(cr, b.x + nx * rb, b.y + ny * rb);
    cairo_arc_negative(cr, b.x, b.y, rb, ang + PI / 2, ang - PI / 2);
    cairo_line_to(cr, a.x - nx * ra, a.y - ny * ra);
    cairo_arc_negative(cr, a.x, a.y, ra, ang - PI / 2, ang + PI / 2);
    cairo_close_path(cr);
}

struct LimbPart {
    P2 a, b;
    double wa, wb;  // widths at either end
};

// Jointed parts inked all round first, then filled, so no ink line shows across a joint.
void paint_limb(Painter& p, std::initializer_list<LimbPart> parts, Rgb light, Rgb dark) {
    cairo_t* cr = p.cr();
    for (const LimbPart& s : parts) {
        segment_path(cr, s.a, s.b, s.wa, s.wb, INK * 0.5);
        p.solid(OUTLINE);
        cairo_fill(cr);
    }
    for (const LimbPart& s : parts) {
        segment_path(cr, s.a, s.b, s.wa - INK * 0.5, s.wb - INK * 0.5, 0);
        p.linear(light, dark, s.a.x, s.a.y - 6, s.b.x, s.b.y + 6);
        cairo_fill(cr);
    }
}

// A leg: thick from the body to the knee, thin to the claw; the far legs in shadow.
void paint_leg(Painter& p, const Look& look, const SpiderRig::Leg& leg) {
    cairo_t* cr = p.cr();
    P2 root = project(leg.root), knee = project(leg.knee), tip = project(leg.tip);
    P2 ankle = lerp(knee, tip, 0.72);
    Rgb light = leg.near ? look.leg_light : look.leg_light.mix(look.leg_dark, 0.4);
    Rgb dark = leg.near ? look.leg_dark : look.leg_dark.scaled(0.7);
    paint_limb(p, {{root, knee, 9.5, 8.0}, {knee, ankle, 7.5, 5.0}, {ankle, tip, 4.6, 2.4}}, light, dark);
    // The grey's legs are ringed dark at every joint and halfway along.
    if (look.banded) {
        for (P2 at : {lerp(root, knee, 0.55), knee, lerp(knee, ankle, 0.5), ankle}) {
            cairo_new_path(cr);
            cairo_arc(cr, at.x, at.y, 3.4, 0, 2 * PI);
            p.solid(look.leg_dark.scaled(0.6));
            cairo_fill(cr);
        }
    }
    // Bristles standing off the shin.
    if (look.hairy) {
        double l = std::max(1e-6, dist(knee, ankle));
        double nx = -(ankle.y - knee.y) / l, ny = (ankle.x - knee.x) / l;
        for (int i = 1; i <= 4; ++i) {
            P2 at = lerp(knee, ankle, i / 5.0);
            double side = i % 2 ? 1.0 : -1.0;
            cairo_move_to(cr, at.x + nx * 3 * side, at.y + ny * 3 * side);
            cairo_line_to(cr, at.x + nx * 8 * side + (ankle.x - knee.x) / l * 3,
                          at.y + ny * 8 * side + (ankle.y - knee.y) / l * 3);
            p.stroke(OUTLINE, 1.4);
        }
    }
    // A glint on the knee, lit from the upper left.
    cairo_new_path(cr);
    cairo_arc(cr, knee.x - 1.5, knee.y - 1.5, 1.8, 0, 2 * PI);
    p.solid(light.mix(TEXT, 0.5), leg.near ? 0.8 : 0.35);
    cairo_fill(cr);
}

// An ellipse at `c` tipped by `pitch` (front up), as the current path.
void tipped_ellipse(cairo_t* cr, P2 c, double rx, double ry, double pitch) {
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, c.x, c.y);
    cairo_rotate(cr, -pitch);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
    cairo_restore(cr);
    cairo_close_path(cr);
}

// A point on a body part, in its own unit frame (x forward, y down).
P2 on_body(P2 c, double rx, double ry, double pitch, double x, double y) {
    double cs = std::cos(-pitch), sn = std::sin(-pitch);
    double px = x * rx, py = y * ry;
    return {c.x + px * cs - py * sn, c.y + px * sn + py * cs};
}

void paint_marking(Painter& p, const Look& look, P2 c, double rx, double ry, double pitch) {
    cairo_t* cr = p.cr();
    auto at = [&](double x, double y) { return on_body(c, rx, ry, pitch, x, y); };
    switch (look.marking) {
        case Marking::WEB: {
            // A web spun over the back: spokes from a hub on the ridge, crossed by sagging rings.
            P2 hub = at(0.05, -0.3);
            constexpr int SPOKES = 9;
            P2 ends[SPOKES];
            for (int i = 0; i < SPOKES; ++i) {
                double th = 2 * PI * i / SPOKES + 0.2;
                ends[i] = at(0.05 + std::cos(th) * 1.3, -0.3 + std::sin(th) * 1.3);
                cairo_move_to(cr, hub.x, hub.y);
                cairo_line_to(cr, ends[i].x, ends[i].y);
                p.stroke(look.mark, 2.0, 0.85);
            }
            for (double r : {0.22, 0.45, 0.7}) {
                cairo_new_path(cr);
                for (int i = 0; i <= SPOKES; ++i) {
                    P2 a = lerp(hub, ends[i % SPOKES], r), b = lerp(hub, ends[(i + 1) % SPOKES], r);
                    P2 sag = lerp(hub, lerp(ends[i % SPOKES], ends[(i + 1) % SPOKES], 0.5), r * 0.88);
                    if (i == 0) cairo_move_to(cr, a.x, a.y);
                    cairo_curve_to(cr, sag.x, sag.y, sag.x, sag.y, b.x, b.y);
                }
                p.stroke(look.mark, 1.7, 0.75);
            }
            break;
        }
        case Marking::VENOM: {
            // Swollen sacs that glow through the skin.
            const double spots[4][3] = {
                {0.3, -0.5, 0.26}, {-0.25, -0.62, 0.3}, {-0.68, -0.22, 0.24}, {-0.1, -0.08, 0.2}};
            for (const auto& s : spots) {
                P2 q = at(s[0], s[1]);
                double r = s[2] * rx * 0.75;
                p.glow(q.x, q.y, r * 2.4, look.mark, 0.8);
                p.circle(q.x, q.y, r);
                p.radial(q.x - r * 0.3, q.y - r * 0.3, r, look.mark.mix(TEXT, 0.6), 1, look.mark.scaled(0.75),
                         1);
                p.fill_ink(1.6);
            }
            break;
        }
        case Marking::EMBERS: {
            // Burning cracks over the back.
            for (int i = 0; i < 3; ++i) {
                double x = 0.5 - i * 0.5;
                P2 a = at(x + 0.12, -0.9), m = at(x - 0.05, -0.45), b = at(x + 0.08, 0.05);
                cairo_move_to(cr, a.x, a.y);
                cairo_line_to(cr, m.x, m.y);
                cairo_line_to(cr, b.x, b.y);
                p.stroke(look.mark, 3.2, 0.25);
                cairo_move_to(cr, a.x, a.y);
                cairo_line_to(cr, m.x, m.y);
                cairo_line_to(cr, b.x, b.y);
                p.stroke(look.mark.mix(TEXT, 0.3), 1.5, 0.95);
            }
            break;
        }
        case Marking::HOURGLASS: {
            P2 top = at(-0.05, -0.75), mid = at(-0.05, -0.35), bottom = at(-0.05, 0.05);
            double w = rx * 0.26;
            p.poly({{top.x - w, top.y},
                    {top.x + w, top.y},
                    {mid.x + 1.5, mid.y},
                    {bottom.x + w, bottom.y},
                    {bottom.x - w, bottom.y},
                    {mid.x - 1.5, mid.y}});
            p.linear(look.mark.mix(TEXT, 0.25), look.mark.scaled(0.6), top.x, top.y, bottom.x, bottom.y);
            p.fill_ink(1.6);
            // The shell's gloss.
            P2 g = at(0.25, -0.62);
            cairo_new_path(cr);
            cairo_save(cr);
            cairo_translate(cr, g.x, g.y);
            cairo_rotate(cr, -pitch - 0.35);
            cairo_scale(cr, rx * 0.3, ry * 0.12);
            cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
            cairo_restore(cr);
            p.solid(MOON, 0.45);
            cairo_fill(cr);
            break;
        }
        case Marking::CHEVRONS: {
            for (int i = 0; i < 3; ++i) {
                double x = 0.15 - i * 0.36, s = 1.0 - i * 0.18;
                P2 l = at(x - 0.16 * s, -0.88), m = at(x + 0.12 * s, -0.6), r = at(x - 0.16 * s, -0.32);
                cairo_move_to(cr, l.x, l.y);
                cairo_line_to(cr, m.x, m.y);
                cairo_line_to(cr, r.x, r.y);
                p.stroke(OUTLINE, 6.0 * s);
                cairo_move_to(cr, l.x, l.y);
                cairo_line_to(cr, m.x, m.y);
                cairo_line_to(cr, r.x, r.y);
                p.stroke(look.mark, 3.6 * s);
            }
            break;
        }
    }
}

// The rear body: a round abdomen with spinnerets at its tail.
void paint_abdomen(Painter& p, const Look& look, const SpiderRig::Pose& pose) {
    cairo_t* cr = p.cr();
    P2 c = project(pose.abdomen);
    double rx = 39 * pose.breath * (1 + 0.08 * pose.squash), ry = 31 * pose.breath * (1 - 0.22 * pose.squash);
    // The rear body tips less than the front, which it hangs from.
    const double tilt = pose.pitch * 0.6;
    P2 tail = on_body(c, rx, ry, tilt, -0.95, 0.15);
    p.circle(tail.x - 1, tail.y + 2, 5);
    p.solid(look.dark);
    p.fill_ink(INK * 0.8);
    tipped_ellipse(cr, c, rx, ry, tilt);
    p.linear(look.light, look.dark, c.x - rx * 0.3, c.y - ry, c.x + rx * 0.4, c.y + ry);
    p.fill_ink(INK);
    p.save();
    tipped_ellipse(cr, c, rx - INK * 0.5, ry - INK * 0.5, tilt);
    cairo_clip(cr);
    paint_marking(p, look, c, rx, ry, tilt);
    p.restore();
    if (look.marking == Marking::EMBERS) {
        // Spines standing along the ridge of the back.
        for (int i = 0; i < 6; ++i) {
            double th = PI * (0.5 + i * 0.06);
            double bx = std::cos(th), by = -std::sin(th);
            P2 base_a = on_body(c, rx, ry, tilt, bx * 0.96 - 0.07, by * 0.96);
            P2 base_b = on_body(c, rx, ry, tilt, bx * 0.96 + 0.07, by * 0.96);
            P2 tip = on_body(c, rx, ry, tilt, bx * 1.3, by * 1.3);
            p.poly({{base_a.x, base_a.y}, {tip.x, tip.y}, {base_b.x, base_b.y}});
            p.linear(look.dark, look.light, tip.x, tip.y, base_a.x, base_a.y);
            p.fill_ink(1.8);
        }
    }
    if (look.hairy) {
        // A fringe of bristles along the belly.
        for (int i = 0; i < 7; ++i) {
            double th = PI * (0.15 + i * 0.09);
            P2 a = on_body(c, rx, ry, tilt, std::cos(th) * 0.98, std::sin(th) * 0.98);
            P2 b = on_body(c, rx, ry, tilt, std::cos(th) * 1.18, std::sin(th) * 1.12);
            cairo_move_to(cr, a.x, a.y);
            cairo_line_to(cr, b.x, b.y);
            p.stroke(OUTLINE, 1.5);
        }
    }
}

// The front body: the carapace the legs grow from.
void paint_head(Painter& p, const Look& look, const SpiderRig::Pose& pose) {
    cairo_t* cr = p.cr();
    P2 c = project(pose.head);
    double rx = 27 * (1 + 0.06 * pose.squash), ry = 19 * (1 - 0.2 * pose.squash);
    tipped_ellipse(cr, c, rx, ry, pose.pitch);
    p.linear(look.light, look.dark, c.x - rx * 0.4, c.y - ry, c.x + rx * 0.3, c.y + ry);
    p.fill_ink(INK);
    // The groove down the middle of the carapace.
    P2 g0 = on_body(c, rx, ry, pose.pitch, -0.55, -0.45), g1 = on_body(c, rx, ry, pose.pitch, 0.1, -0.7);
    cairo_move_to(cr, g0.x, g0.y);
    cairo_line_to(cr, g1.x, g1.y);
    p.stroke(look.dark, 2.0, 0.7);
}

// The feelers, jaws and eyes, over the near front legs so the face is never hidden.
void paint_face(Painter& p, const Look& look, const SpiderRig::Pose& pose) {
    cairo_t* cr = p.cr();
    P2 e = project(pose.eyes);
    double s = std::sin(pose.pitch), co = std::cos(pose.pitch);
    // Down and forward along the tipped face.
    auto face = [&](double fwd, double down) {
        return P2{e.x + fwd * co + down * s, e.y - fwd * s + down * co};
    };
    // The feelers, in front of the fangs.
    for (double side : {-1.0, 1.0}) {
        P2 base = face(-2 + side * 2, 14);
        P2 bend = face(9 + 3 * pose.palps, 16 + side * 2);
        P2 end = face(14 + 4 * pose.palps, 26 - 2 * pose.palps);
        Rgb col = side > 0 ? look.leg_light : look.leg_light.mix(look.leg_dark, 0.5);
        paint_limb(p, {{base, bend, 5.5, 4.5}, {bend, end, 4.5, 3.5}}, col, col.mix(look.leg_dark, 0.4));
    }
    // The jaws, and the fangs that spread to bite.
    for (double side : {-1.0, 1.0}) {
        P2 jaw = face(3 + side * 2.5, 12);
        p.ellipse(jaw.x, jaw.y, 6, 7.5);
        p.linear(look.light, look.dark, jaw.x - 4, jaw.y - 6, jaw.x + 4, jaw.y + 6);
        p.fill_ink(INK * 0.8);
        double spread = pose.fangs;
        P2 root = face(5 + side * 2.5, 17);
        P2 tip = face(2 + side * 2.5 + 7 * spread, 26 - 3 * spread);
        P2 back = face(side * 2.5 - 1, 17);
        p.poly({{root.x, root.y}, {tip.x, tip.y}, {back.x, back.y}});
        p.linear(BONE_LIGHT, BONE_DARK, root.x, root.y, tip.x, tip.y);
        p.fill_ink(1.4);
    }
    // Eight eyes: the great pair where the game lays the glow, the small ones above and behind.
    Rgb lit = look.eye.mix(look.dark, 1.0 - pose.eye_light);
    double open = std::max(0.18, 1.0 - pose.squint);
    struct Eye {
        double fwd, down, r;
    };
    // The far great eye peeps from behind the near one, which is centred on the glow.
    const Eye eyes[6] = {{-12, -5, 2.3}, {-7, -9, 2.6},     {-1, -10, 2.4},
                         {5, -7.5, 2.2}, {-7.5, -0.5, 5.0}, {0, 0, 6.6}};
    for (int i = 4; i < 6; ++i) {
        P2 q = face(eyes[i].fwd, eyes[i].down);
        p.glow(q.x, q.y, eyes[i].r * 2.6, look.eye, 0.35 * pose.eye_light * open);
    }
    for (const Eye& eye : eyes) {
        P2 q = face(eye.fwd, eye.down);
        double ry = eye.r * open;
        p.ellipse(q.x, q.y, eye.r + 0.6, ry + 0.6);
        p.solid(OUTLINE);
        cairo_fill(cr);
        p.ellipse(q.x, q.y, eye.r, ry);
        // Dark glossy domes with the light deep inside.
        p.radial(q.x + eye.r * 0.15, q.y + ry * 0.2, eye.r, lit.mix(TEXT, 0.3 * pose.eye_light), 1,
                 lit.mix(OUTLINE, 0.85), 1);
        cairo_fill(cr);
        if (pose.eye_light > 0.3 && open > 0.5) {
            cairo_new_path(cr);
            cairo_arc(cr, q.x - eye.r * 0.38, q.y - ry * 0.42, eye.r * 0.26, 0, 2 * PI);
            p.solid(TEXT, 0.9);
            cairo_fill(cr);
        }
    }
}

}  // namespace

namespace SpiderArt {

void paint_frame(Painter& p, const std::string& colour, const SpiderRig::Pose& pose) {
    Look look = look_of(colour);
    // Far legs behind everything; the near hind legs grow from under the carapace, the near front legs
    // reach past it.
    const int near = SpiderRig::LEGS_A_SIDE;
    for (int i = 0; i < near; ++i) paint_leg(p, look, pose.legs[i]);
    paint_abdomen(p, look, pose);
    paint_leg(p, look, pose.legs[near + 3]);
    paint_leg(p, look, pose.legs[near + 2]);
    paint_head(p, look, pose);
    paint_leg(p, look, pose.legs[near + 1]);
    paint_leg(p, look, pose.legs[near]);
    paint_face(p, look, pose);
}

void paint_sheet(Painter& p, const AssetEntry& entry) {
    if (entry.animations.empty()) return;
    const FigureAnimation& action = entry.animations.front();
    cairo_t* cr = p.cr();
    for (int f = 0; f < action.frames; ++f) {
        int col = f % entry.columns, row = f / entry.columns;
        cairo_save(cr);
        cairo_translate(cr, col * AssetTable::SPIDER_CELL, row * AssetTable::SPIDER_CELL);
        cairo_rectangle(cr, 0, 0, AssetTable::SPIDER_CELL, AssetTable::SPIDER_CELL);
        cairo_clip(cr);
        paint_frame(p, entry.key, SpiderRig::pose(action.name, f, action.frames));
        cairo_restore(cr);
    }
}

}  // namespace SpiderArt
