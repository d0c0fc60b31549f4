/*
 * Paints one frame of a person with cairo, from joints that a pose gives in body space and a
 * projection turns into picture points. paint_person collects shadow, legs, torso, head, arms and
 * held things as closures with a depth, sorts them from far to near and runs them, so one body of
 * code serves any facing. The helpers draw at once on a shared context, whose path, colour, line
 * width and cap carry over between calls. The projection must have the pose's facing and fall: it
 * places the limbs, while the face, chest mark and shadow read the pose.
 */
#include "tools/asset_gen/figure_art.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

constexpr double PI = 3.14159265358979323846;

// One postponed drawing step. A greater depth lies nearer the viewer and is drawn later, over
// whatever has less.
struct Item {
    double depth;
    std::function<void()> draw;
};

void set(cairo_t* cr, Rgb c, double a = 1.0) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, a);
}

// A limb or haft: a round-capped stroke with an ink edge.
void bone(cairo_t* cr, P2 a, P2 b, double width, Rgb c, double ink) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_new_path(cr);
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    set(cr, Palette::OUTLINE);
    cairo_set_line_width(cr, width + 2 * ink);
    // Preserve keeps the segment for the coloured stroke; a plain stroke would clear the path and
    // leave nothing to colour.
    cairo_stroke_preserve(cr);
    set(cr, c);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// Builds a closed outline and leaves it current for the caller to fill. The points must go round
// the edge in order, or the shape crosses itself.
void path(cairo_t* cr, std::initializer_list<P2> pts) {
    cairo_new_path(cr);
    bool first = true;
    for (P2 q : pts) {
        if (first)
            cairo_move_to(cr, q.x, q.y);
        else
            cairo_line_to(cr, q.x, q.y);
        first = false;
    }
    cairo_close_path(cr);
}

// Works on the path that is current and uses it up. The ink is centred on the edge, half over the
// fill and half outside, so the shape grows by ink / 2 where a bone grows by the full ink.
void fill_inked(cairo_t* cr, Rgb c, double ink) {
    set(cr, c);
    cairo_fill_preserve(cr);
    set(cr, Palette::OUTLINE);
    cairo_set_line_width(cr, ink);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void disc(cairo_t* cr, P2 c, double r, Rgb col, double ink) {
    cairo_new_path(cr);
    cairo_arc(cr, c.x, c.y, r, 0, 2 * PI);
    fill_inked(cr, col, ink);
}

P2 lerp(P2 a, P2 b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// The directions built by the rig have length 1, so `len` is in the same body units as the joints.
P3 along(P3 p, P3 d, double len) {
    return {p.a + d.a * len, p.b + d.b * len, p.z + d.z * len};
}

// A direction in the picture perpendicular to a segment, of length `len`.
P2 across(P2 a, P2 b, double len) {
    double dx = b.x - a.x, dy = b.y - a.y;
    // The floor avoids dividing by zero when both ends project to one point; dx and dy are then 0
    // too, so the result is a zero offset. From (0, 0) to (3, 4) with len 10, l is 5 and the
    // result is (-8, 6).
    double l = std::max(1e-6, std::sqrt(dx * dx + dy * dy));
    return {-dy / l * len, dx / l * len};
}

// A round-bellied flask of green brew with a cork, its foot at `at`.
void paint_flask(cairo_t* cr, P2 at, double size, double ink) {
    // Picture y grows downward, so heights are subtracted. The belly's centre is one `size` above
    // the foot, which makes its lowest point touch `at`.
    cairo_new_path(cr);
    cairo_arc(cr, at.x, at.y - size, size, 0, 2 * PI);
    fill_inked(cr, hex(0x5fc96a), ink * 0.8);
    cairo_new_path(cr);
    cairo_arc(cr, at.x - size * 0.35, at.y - size * 1.3, size * 0.3, 0, 2 * PI);
    set(cr, hex(0xd8ffd0), 0.8);
    cairo_fill(cr);
    // The neck starts at 1.8 sizes, inside the belly whose top is at 2.0, so no gap opens between
    // them. The cork ends at 2.95 sizes.
    bone(cr, {at.x, at.y - size * 1.8}, {at.x, at.y - size * 2.6}, size * 0.7, hex(0xbfd8d0), ink * 0.6);
    bone(cr, {at.x, at.y - size * 2.6}, {at.x, at.y - size * 2.95}, size * 0.6, Palette::WOOD_LIGHT, 0);
}

// Lengths along a weapon are measured in body space from the right hand and then projected, so a
// weapon pointing at the viewer looks shorter. Widths come from across, in the picture, and keep
// their size. Bow and book fall to the default here, since paint_person draws them with the left
// arm.
void paint_weapon(cairo_t* cr, const FigureLook& look, FigureWeapon weapon, const FigurePose& pose,
                  const FigureProjection& proj, double ink) {
    double s = proj.scale;
    P3 hand = pose.hand_r;
    P3 d = pose.weapon_dir;
    switch (weapon) {
        case FigureWeapon::FLASK: {
            P2 c = proj.at(hand);
            // The foot is 3.5 below the hand and the radius 3.4, so the belly is centred almost
            // exactly on the hand and hides it.
            paint_flask(cr, {c.x, c.y + 3.5 * s}, 3.4 * s, ink);
            break;
        }
        case FigureWeapon::HAMMER: {
            P2 h0 = proj.at(along(hand, d, -4)), h1 = proj.at(along(hand, d, 20));
            bone(cr, h0, h1, 2.6 * s, Palette::WOOD_LIGHT, ink);
            P2 c = proj.at(along(hand, d, 21));
            P2 n = across(h0, h1, 9 * s);
            // Same guard as in across: a haft seen end-on gives a zero `dir`, and the head shrinks
            // to a line instead of dividing by zero.
            double len = std::max(1e-6, std::hypot(h1.x - h0.x, h1.y - h0.y));
            P2 dir = {(h1.x - h0.x) / len * 6 * s, (h1.y - h0.y) / len * 6 * s};
            // `n` reaches 9 units to either side and `dir` 6 forward and back, so the head is 18
            // by 12 units, square to the haft as seen in the picture.
            path(cr, {{c.x + n.x - dir.x, c.y + n.y - dir.y},
                      {c.x + n.x + dir.x, c.y + n.y + dir.y},
                      {c.x - n.x + dir.x, c.y - n.y + dir.y},
                      {c.x - n.x - dir.x, c.y - n.y - dir.y}});
            fill_inked(cr, Palette::IRON_LIGHT, ink);
            bone(cr, {c.x + n.x * 0.6, c.y + n.y * 0.6}, {c.x - n.x * 0.6, c.y - n.y * 0.6}, 1.2 * s,
                 look.trim, 0);
            break;
        }
        case FigureWeapon::AXE: {
            P2 h0 = proj.at(along(hand, d, -5)), h1 = proj.at(along(hand, d, 25));
            bone(cr, h0, h1, 2.4 * s, Palette::WOOD_DARK, ink);
            P2 c = proj.at(along(hand, d, 21));
            P2 n = across(h0, h1, 10 * s);
            P2 back = proj.at(along(hand, d, 16)), front = proj.at(along(hand, d, 27));
            // The two blades mirror each other by the sign of `n`; the second takes the trim
            // colour, which tells the sides apart. Both close along the haft between 16 and 27
            // units from the hand.
            for (double side : {1.0, -1.0}) {
                cairo_new_path(cr);
                cairo_move_to(cr, back.x, back.y);
                cairo_curve_to(cr, back.x + n.x * side * 0.9, back.y + n.y * side * 0.9,
                               c.x + n.x * side * 1.4, c.y + n.y * side * 1.4, front.x + n.x * side * 0.7,
                               front.y + n.y * side * 0.7);
                cairo_line_to(cr, front.x, front.y);
                cairo_close_path(cr);
                fill_inked(cr, side > 0 ? Palette::IRON_LIGHT : look.trim, ink);
            }
            break;
        }
        case FigureWeapon::LONGSWORD:
        case FigureWeapon::SWORD: {
            bool long_blade = weapon == FigureWeapon::LONGSWORD;
            // Measured from the hand, not from the guard: the blade itself starts at 2.5, so it is
            // 29.5 units long for the longsword and 22.5 for the sword.
            double len = long_blade ? 32 : 25;
            P2 pommel = proj.at(along(hand, d, -4)), guard = proj.at(along(hand, d, 2.5));
            P2 tip = proj.at(along(hand, d, len));
            bone(cr, pommel, guard, 2.2 * s, Palette::LEATHER_DARK, ink);
            P2 n = across(guard, tip, (long_blade ? 2.1 : 1.5) * s);
            path(cr, {{guard.x + n.x, guard.y + n.y}, tip, {guard.x - n.x, guard.y - n.y}});
            fill_inked(cr, long_blade ? Palette::MOON : hex(0xdfe6f0), ink);
            P2 g = across(guard, tip, 5 * s);
            bone(cr, {guard.x + g.x, guard.y + g.y}, {guard.x - g.x, guard.y - g.y}, 1.8 * s,
                 long_blade ? Palette::GOLD : look.trim, ink * 0.6);
            if (!long_blade) bone(cr, lerp(guard, tip, 0.2), lerp(guard, tip, 0.75), 0.7 * s, look.glow, 0);
            break;
        }
        default:
            break;
    }
}

// A bow held upright in the off hand, its string to the drawing hand while shooting.
void paint_bow(cairo_t* cr, const FigurePose& pose, const FigureProjection& proj, bool drawing, double ink) {
    double s = proj.scale;
    P3 h = pose.hand_l;
    // The tips lie 3 units behind the hand and the curve's control points 4 ahead, in body space,
    // so the bow bends toward the facing whichever way the figure turns. The wood passes the hand
    // at (-3 + 3 * 4 + 3 * 4 - 3) / 8 = 2.25 units ahead, since a cubic curve does not touch its
    // control points.
    P2 top = proj.at({h.a - 3, h.b, h.z + 16}), bottom = proj.at({h.a - 3, h.b, h.z - 14});
    P2 mid = proj.at({h.a + 4, h.b, h.z});
    // While shooting the string follows the right hand, so the draw and the release come from that
    // arm's keys in the pose. Otherwise the midpoint gives a straight string.
    P2 pull = drawing ? proj.at(pose.hand_r) : lerp(top, bottom, 0.5);
    cairo_new_path(cr);
    // The string goes first, so the inked wood covers its two ends.
    cairo_move_to(cr, top.x, top.y);
    cairo_line_to(cr, pull.x, pull.y);
    cairo_line_to(cr, bottom.x, bottom.y);
    set(cr, Palette::BONE_LIGHT, 0.9);
    cairo_set_line_width(cr, 0.7 * s);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, top.x, top.y);
    cairo_curve_to(cr, mid.x, mid.y - 8 * s, mid.x, mid.y + 8 * s, bottom.x, bottom.y);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    set(cr, Palette::OUTLINE);
    cairo_set_line_width(cr, 2.6 * s + 2 * ink);
    cairo_stroke_preserve(cr);
    set(cr, Palette::WOOD_LIGHT);
    cairo_set_line_width(cr, 2.6 * s);
    cairo_stroke(cr);
}

void paint_head(cairo_t* cr, const FigureLook& look, const FigurePose& pose, const FigureProjection& proj,
                double ink) {
    double s = proj.scale;
    // The radius does not scale with stature; short figures get a larger head outright, 11 against
    // 9.8 units.
    double r = (look.stature < 1 ? 11.0 : 9.8) * s;
    P2 c = proj.at(pose.head);
    double f = pose.facing;
    // The face looks along the facing: its centre slides toward the viewer's side of the head.
    double fx = std::cos(f), fy = std::sin(f);
    P2 face = {c.x + fx * r * 0.42, c.y + fy * r * 0.25 + r * 0.1};
    // Facing straight at the viewer gives fy = 1 and straight away -1. The face goes out of sight
    // once the figure has turned about 27 degrees past sideways, and the eyes go earlier, at -0.2,
    // so a strip of cheek remains between the two limits.
    bool face_seen = fy > -0.45;
    P2 back = {c.x - fx * r * 0.9, c.y - fy * r * 0.4};
    // Behind the head: capes of hair and hoods.
    if (look.head == FigureHead::PONYTAIL)
        bone(cr, back, {back.x - fx * r * 0.6, back.y + r * 1.5}, r * 0.55, look.hair, ink);
    if (look.head == FigureHead::WILD_HAIR) {
        cairo_new_path(cr);
        // Even steps reach out to 1.55 r and odd ones stay at r, giving seven spikes. The number
        // of steps has to be even, or two long points would meet where the outline closes.
        for (int i = 0; i < 14; ++i) {
            double a = i * 2 * PI / 14;
            double rr = (i % 2 ? 1.0 : 1.55) * r;
            double x = c.x + std::cos(a) * rr - fx * r * 0.2, y = c.y + std::sin(a) * rr * 0.95 + r * 0.15;
            if (i == 0)
                cairo_move_to(cr, x, y);
            else
                cairo_line_to(cr, x, y);
        }
        cairo_close_path(cr);
        fill_inked(cr, look.hair, ink);
    }
    if (look.head == FigureHead::VEIL) {
        path(cr, {{c.x - r * 1.15, c.y - r * 0.2},
                  {c.x + r * 1.15, c.y - r * 0.2},
                  {c.x + r * 1.3, c.y + r * 1.9},
                  {c.x - r * 1.3, c.y + r * 1.9}});
        fill_inked(cr, Palette::BONE_LIGHT, ink);
    }
    Rgb base = look.head == FigureHead::PLUMED_HELM  ? look.top
               : look.head == FigureHead::HOOD       ? look.top
               : look.head == FigureHead::VEIL       ? Palette::BONE_LIGHT
               : look.head == FigureHead::HELM_BEARD ? Palette::IRON_DARK
                                                     : look.hair;
    // What was drawn before this disc shows only where it sticks out past it; what follows lies on
    // the front of the head.
    disc(cr, c, r, base, ink);
    if (face_seen && look.head != FigureHead::PLUMED_HELM) {
        double fr = r * (look.head == FigureHead::HOOD ? 0.62 : 0.72);
        // The skin disc can overrun the head: seen sideways its centre is 0.42 r out and its
        // radius 0.72 r, reaching 1.14 r. The clip cuts it at the inner edge of the ink. Only the
        // restore lifts the clip again, so without it the hat and the rest of the body would be
        // cut as well.
        cairo_save(cr);
        cairo_new_path(cr);
        cairo_arc(cr, c.x, c.y, r - ink * 0.5, 0, 2 * PI);
        cairo_clip(cr);
        cairo_new_path(cr);
        cairo_arc(cr, face.x, face.y, fr, 0, 2 * PI);
        set(cr, look.skin);
        cairo_fill(cr);
        cairo_restore(cr);
        if (fy > -0.2) {
            // The eyes sit on a line square to the facing. Toward the viewer they are 0.3 r to the
            // left and right of the face's centre; sideways ex is 0 and they nearly merge, 0.12 r
            // above and below it.
            double ex = -fy * r * 0.3, ey = fx * r * 0.12;
            for (double side : {1.0, -1.0}) {
                cairo_new_path(cr);
                // The 0.4 is not scaled with the figure, which keeps the eyes visible when r is
                // very small.
                cairo_arc(cr, face.x + ex * side + fx * r * 0.1, face.y - r * 0.15 + ey * side,
                          0.11 * r + 0.4, 0, 2 * PI);
                set(cr, Palette::OUTLINE);
                cairo_fill(cr);
            }
        }
    }
    switch (look.head) {
        case FigureHead::HOOD: {
            // A pointed hood: its tip trails behind the head.
            P2 tip = {back.x - fx * r * 0.5, c.y - r * 1.25};
            path(cr, {{c.x - r * 0.75, c.y - r * 0.7}, tip, {c.x + r * 0.75, c.y - r * 0.7}});
            fill_inked(cr, look.top, ink);
            break;
        }
        case FigureHead::HELM_BEARD: {
            cairo_new_path(cr);
            // With y pointing down, the angles from PI to 2 PI run over the top, so this is the
            // upper half of a circle; closing it draws the flat lower rim.
            cairo_arc(cr, c.x, c.y - r * 0.1, r * 1.05, PI, 2 * PI);
            cairo_close_path(cr);
            fill_inked(cr, Palette::IRON_LIGHT, ink);
            bone(cr, {c.x - r * 1.1, c.y - r * 0.1}, {c.x + r * 1.1, c.y - r * 0.1}, r * 0.25, look.trim,
                 ink * 0.6);
            if (face_seen) {
                // The beard's point moves sideways with the facing, and the beard is painted after
                // the skin, so it covers the lower face.
                P2 chin = {face.x + fx * r * 0.2, c.y + r * 1.9};
                path(cr, {{face.x - r * 0.85, c.y + r * 0.2}, {face.x + r * 0.85, c.y + r * 0.2}, chin});
                fill_inked(cr, look.hair, ink);
            }
            break;
        }
        case FigureHead::VEIL: {
            cairo_new_path(cr);
            // The scale only shapes the halo's path. It is undone before the stroke, because a pen
            // scaled by 0.95 and 0.3 would draw the ring much thinner at top and bottom than at
            // the sides.
            cairo_save(cr);
            cairo_translate(cr, c.x, c.y - r * 1.55);
            cairo_scale(cr, r * 0.95, r * 0.3);
            cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
            cairo_restore(cr);
            set(cr, Palette::GOLD);
            cairo_set_line_width(cr, r * 0.28);
            cairo_stroke(cr);
            bone(cr, {c.x - r * 0.95, c.y - r * 0.35}, {c.x + r * 0.95, c.y - r * 0.35}, r * 0.22,
                 Palette::GOLD, 0);
            break;
        }
        case FigureHead::PLUMED_HELM: {
            if (face_seen) {
                // This head got no skin or eyes above, so a dark bar and a short upright stand for
                // the visor's openings.
                bone(cr, {face.x - r * 0.5, face.y - r * 0.1}, {face.x + r * 0.5, face.y - r * 0.1}, r * 0.22,
                     Palette::OUTLINE, 0);
                bone(cr, {face.x, face.y - r * 0.1}, {face.x, face.y + r * 0.6}, r * 0.16, Palette::OUTLINE,
                     0);
            }
            P2 top = {c.x, c.y - r * 0.9};
            cairo_new_path(cr);
            cairo_move_to(cr, top.x, top.y);
            cairo_curve_to(cr, top.x - fx * r, top.y - r * 1.3, back.x - fx * r * 1.4, top.y - r * 0.6,
                           back.x - fx * r * 1.6, c.y + r * 0.3);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            set(cr, Palette::OUTLINE);
            cairo_set_line_width(cr, r * 0.75 + 2 * ink);
            cairo_stroke_preserve(cr);
            set(cr, look.trim);
            cairo_set_line_width(cr, r * 0.75);
            cairo_stroke(cr);
            break;
        }
        case FigureHead::WIDE_HAT: {
            // The brim, an ellipse seen from above, and a crooked cone whose tip leans back.
            P2 brim = {c.x, c.y - r * 0.55};
            // As with the halo, the scale is dropped before fill_inked so that the ink keeps an
            // even width round the brim.
            cairo_new_path(cr);
            cairo_save(cr);
            cairo_translate(cr, brim.x, brim.y);
            cairo_scale(cr, r * 1.85, r * 0.55);
            cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
            cairo_restore(cr);
            fill_inked(cr, look.cape, ink);
            P2 tip = {c.x - fx * r * 0.9, c.y - r * 2.9};
            P2 bend = {c.x - fx * r * 0.2, c.y - r * 1.9};
            // Drawn over the brim, so the cone hides the brim's far edge. Brim and cone use the
            // cape colour, even for a look that wears no cape.
            path(cr,
                 {{c.x - r * 0.9, brim.y}, bend, tip, {bend.x + r * 0.45, bend.y}, {c.x + r * 0.9, brim.y}});
            fill_inked(cr, look.cape, ink);
            bone(cr, {c.x - r * 0.85, brim.y - r * 0.18}, {c.x + r * 0.85, brim.y - r * 0.18}, r * 0.3,
                 look.trim, 0);
            break;
        }
        case FigureHead::PONYTAIL:
            bone(cr, {c.x - r * 0.95, c.y - r * 0.45}, {c.x + r * 0.95, c.y - r * 0.45}, r * 0.2, look.cape,
                 0);
            break;
        default:
            break;
    }
}

}  // namespace

namespace FigureArt {

void paint_person(Painter& painter, const FigureLook& look, const FigurePose& pose,
                  const FigureProjection& proj, const std::string& anim, Arms arms) {
    cairo_t* cr = painter.cr();
    double s = proj.scale;
    double ink = 1.3 * s;
    // The action wins over the look: anyone who shoots holds a bow, and their own weapon is left
    // out for those frames.
    FigureWeapon weapon = anim == "shoot" ? FigureWeapon::BOW : look.weapon;
    bool book = weapon == FigureWeapon::BOOK;
    std::vector<Item> items;
    // Shadow on the ground.
    {
        P2 g = proj.at({0, 0, 0});
        // Taken from ground height 0, so the shadow stays down while the figure jumps and only
        // gets smaller: a lift of 12 gives 0.6, and from 15 on it stays at 0.5.
        double shrink = 1.0 - std::min(0.5, pose.lift / 30);
        // The depth is far below what any body part gets, which puts the shadow under everything.
        items.push_back({-1e9, [=] {
                             cairo_new_path(cr);
                             cairo_save(cr);
                             cairo_translate(cr, g.x + pose.fall * 4 * s, g.y);
                             cairo_scale(cr, (16 + 26 * pose.fall) * s * shrink * look.girth, 5 * s * shrink);
                             cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
                             cairo_restore(cr);
                             set(cr, Palette::OUTLINE, 0.35);
                             cairo_fill(cr);
                         }});
    }
    auto arm_colour = look.bare_arms ? look.skin : look.top_dark;
    auto leg = [&](const P3& hip, const P3& knee, const P3& foot) {
        P2 h = proj.at(hip), k = proj.at(knee), f = proj.at(foot);
        // The hip's side decides the order when the figure is seen sideways; seen from the front
        // or back that term vanishes and the foot's 0.2 puts the nearer foot on top. The inner
        // closure copies h, k and f, since they no longer exist when the list is drawn.
        items.push_back({proj.depth({0, hip.b, 0}) * 1.0 + proj.depth(foot) * 0.2, [=] {
                             bone(cr, h, k, 7.6 * s * look.girth, look.legs, ink);
                             bone(cr, k, f, 6.8 * s * look.girth, look.legs, ink);
                             bone(cr, lerp(k, f, 0.55), f, 7.6 * s * look.girth, look.boots, ink);
                         }});
    };
    // A robe replaces the legs altogether, so the pose's knees and feet do not show.
    if (!look.robe) {
        leg(pose.hip_l, pose.knee_l, pose.foot_l);
        leg(pose.hip_r, pose.knee_r, pose.foot_r);
    }
    // Torso: the shoulders and hips as a quad, and a capsule for its thickness seen from the side.
    P2 sl = proj.at(pose.shoulder_l), sr = proj.at(pose.shoulder_r);
    P2 hl = proj.at(pose.hip_l), hr = proj.at(pose.hip_r);
    P2 neck = proj.at(pose.neck);
    P2 waist = lerp(hl, hr, 0.5);
    double fy = std::sin(pose.facing);
    if (look.robe) {
        // A bell of cloth from the waist to the ground, as wide seen from any side.
        P2 wc = lerp(hl, hr, 0.5);
        P2 hc = proj.at({pose.lean * 0.2, 0, 1.5 + pose.lift});
        // Seen from the side the two hips fall on nearly one x, and the floor of 7 keeps the waist
        // from closing. Hips lie 5.5 * girth from the middle, so up to a girth of about 1.27 an
        // upright figure gets the same 8 units to either side from all directions.
        double ww = std::max(std::abs(hl.x - hr.x) / 2, 7 * s) + 1 * s, hw = 12.5 * s;
        // Just below the torso's 0.0, so the torso overlaps the seam at the waist. The cloth takes
        // the colour of the legs.
        items.push_back(
            {-0.05, [=] {
                 path(cr, {{wc.x - ww, wc.y}, {wc.x + ww, wc.y}, {hc.x + hw, hc.y}, {hc.x - hw, hc.y}});
                 fill_inked(cr, look.legs, ink);
                 bone(cr, {hc.x - hw * 0.85, hc.y - 2 * s}, {hc.x + hw * 0.85, hc.y - 2 * s}, 2 * s,
                      look.trim, 0);
             }});
    }
    if (look.has_cape) {
        P3 back_low = {-7 + pose.lean * 0.3, 0, 14 * look.stature + pose.lift - pose.crouch * 0.5};
        P2 bl = proj.at({back_low.a, back_low.b - 9 * look.girth, back_low.z});
        P2 br = proj.at({back_low.a, back_low.b + 9 * look.girth, back_low.z});
        // A point behind the back gives the depth: facing the viewer it is -6.2, behind the torso,
        // and facing away 5.8, over torso and head.
        items.push_back({proj.depth({-6, 0, 0}) - 0.2, [=] {
                             path(cr, {sl, sr, br, bl});
                             fill_inked(cr, look.cape, ink);
                         }});
    }
    if (look.quiver) {
        P2 q0 = proj.at({-4.5 + pose.lean, 3, pose.neck.z + 4}), q1 = proj.at({-4.5, 5, pose.neck.z - 22});
        // Seen from the side, the quiver's -0.1 comes after the cape's -0.2, so it is drawn over
        // the cape but still under the torso.
        items.push_back({proj.depth({-5, 0, 0}) - 0.1, [=] {
                             bone(cr, q0, q1, 4.2 * s, Palette::LEATHER, ink);
                             for (double k : {-1.2, 0.0, 1.2})
                                 bone(cr, {q0.x + k * s, q0.y}, {q0.x + k * s * 1.4, q0.y - 4 * s}, 1.2 * s,
                                      Palette::BONE_LIGHT, 0);
                         }});
    }
    items.push_back(
        {0.0, [=] {
             // Sideways the quad shrinks to a sliver and this thick stroke gives the body its
             // depth; from the front the quad gives the shoulders their width.
             bone(cr, neck, waist, 17 * s * look.girth, look.top, ink);
             path(cr, {sl, sr, hr, hl});
             fill_inked(cr, look.top, ink);
             // Paints out the quad's ink where it crosses the capsule. Being 2 * ink narrower, it
             // leaves the outer edge alone: at scale 1 and girth 1 it is 14.4 wide against 17.
             bone(cr, neck, waist, 17 * s * look.girth - 2 * ink, look.top, 0);
             // Belt, and the calling's mark on the chest when it faces the viewer.
             bone(cr, {hl.x, hl.y - 1.5 * s}, {hr.x, hr.y - 1.5 * s}, 2.4 * s, look.top_dark, 0);
             P2 chest = lerp(neck, waist, 0.4);
             chest.x += std::cos(pose.facing) * 2 * s;
             // This test has to come before the robe test, because a robed figure with flasks
             // would otherwise get the cross. It reads look.weapon, not `weapon`, so the belt
             // flasks stay while shooting.
             if (look.weapon == FigureWeapon::FLASK) {
                 // Two flasks hang from the belt on the side facing the viewer.
                 for (double k : {0.25, 0.75}) {
                     // The foot hangs 7 units below the hip line and the flask is 2.95 * 2.4 =
                     // 7.08 tall, so the cork ends right at that line.
                     P2 at = lerp(hl, hr, k);
                     paint_flask(cr, {at.x, at.y + 7 * s}, 2.4 * s, ink);
                 }
             } else if (look.robe || look.shield) {
                 // The holy callings wear a cross on the chest.
                 if (fy > -0.3) {
                     bone(cr, {chest.x, chest.y - 4 * s}, {chest.x, chest.y + 5 * s}, 2.2 * s, look.trim, 0);
                     bone(cr, {chest.x - 3.5 * s, chest.y - 1 * s}, {chest.x + 3.5 * s, chest.y - 1 * s},
                          2.2 * s, look.trim, 0);
                 }
             } else {
                 // The others a strap across the body.
                 bone(cr, lerp(sl, neck, 0.2), lerp(hr, waist, 0.3), 2.0 * s, look.trim, 0);
             }
         }});
    // Slightly above the torso, so the head covers the neck end of the capsule.
    items.push_back({0.05, [=] { paint_head(cr, look, pose, proj, ink); }});
    // Arms, with what each hand holds.
    auto arm = [&](const P3& sh, const P3& el, const P3& ha, bool right) {
        P2 a = proj.at(sh), b = proj.at(el), c = proj.at(ha);
        // Hand and shoulder share the depth, so an arm reaching forward comes to the front when
        // the figure faces the viewer. The extra 0.3 settles near ties in favour of the arm, over
        // torso and head.
        double d = proj.depth(ha) * 0.6 + proj.depth(sh) * 0.4 + 0.3;
        items.push_back({d, [=] {
                             // The square root lets arms thicken less than the trunk: girth 1.35
                             // widens them by about 1.16.
                             bone(cr, a, b, 5.6 * s * std::sqrt(look.girth), arm_colour, ink);
                             bone(cr, b, c, 5.0 * s * std::sqrt(look.girth), arm_colour, ink);
                             disc(cr, c, 3.0 * s, look.skin, ink * 0.8);
                         }});
        // The steps of 0.01 and 0.02 keep a held thing directly over its own arm and the shield
        // over whatever that hand holds.
        if (right && weapon != FigureWeapon::BOW && weapon != FigureWeapon::BOOK &&
            weapon != FigureWeapon::NONE)
            items.push_back({d + 0.01, [=] { paint_weapon(cr, look, weapon, pose, proj, ink); }});
        if (!right && weapon == FigureWeapon::BOW)
            items.push_back({d + 0.01, [=] { paint_bow(cr, pose, proj, anim == "shoot", ink); }});
        if (!right && book) {
            items.push_back({d + 0.01, [=] {
                                 cairo_new_path(cr);
                                 cairo_rectangle(cr, c.x - 4 * s, c.y - 3 * s, 8 * s, 6 * s);
                                 fill_inked(cr, hex(0x7a2430), ink * 0.8);
                                 bone(cr, {c.x, c.y - 2 * s}, {c.x, c.y + 2 * s}, 1.1 * s, Palette::GOLD, 0);
                             }});
        }
        if (!right && look.shield) {
            items.push_back({d + 0.02, [=] {
                                 P2 m = lerp(b, c, 0.55);
                                 // Built from fixed picture offsets round a point on the forearm,
                                 // so the shield stays upright at any angle of the arm.
                                 path(cr, {{m.x - 6 * s, m.y - 6 * s},
                                           {m.x + 6 * s, m.y - 6 * s},
                                           {m.x + 5 * s, m.y + 3 * s},
                                           {m.x, m.y + 9 * s},
                                           {m.x - 5 * s, m.y + 3 * s}});
                                 fill_inked(cr, look.trim, ink);
                                 bone(cr, {m.x, m.y - 4 * s}, {m.x, m.y + 5 * s}, 1.6 * s, Palette::GOLD, 0);
                                 bone(cr, {m.x - 3.5 * s, m.y - 1 * s}, {m.x + 3.5 * s, m.y - 1 * s}, 1.6 * s,
                                      Palette::GOLD, 0);
                             }});
        }
    };
    // Leaving out an arm also leaves out what it carries, because the weapon, bow, book and shield
    // are queued inside `arm`.
    if (arms != Arms::WITHOUT_LEFT) arm(pose.shoulder_l, pose.elbow_l, pose.hand_l, false);
    if (arms != Arms::WITHOUT_RIGHT) arm(pose.shoulder_r, pose.elbow_r, pose.hand_r, true);
    // Stable, so parts of equal depth keep the order in which they were queued and do not swap
    // from frame to frame.
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.depth < b.depth; });
    for (const Item& it : items) it.draw();
    // Light goes on after the sorted parts, so no limb covers it, even when the hand is behind the
    // body.
    if (pose.glow > 0) {
        for (const P3& h : {pose.hand_l, pose.hand_r}) {
            P2 c = proj.at(h);
            painter.glow(c.x, c.y, 11 * s, look.glow, 0.75 * pose.glow);
        }
        painter.sparkle(proj.at(pose.hand_r).x, proj.at(pose.hand_r).y, 5 * s * pose.glow, look.glow,
                        pose.glow);
    }
}

}  // namespace FigureArt
