// The direwolf's figure: an ivory wolf with a golden collar, on four legs, in the same paper-doll space
// as the people (forward, right, up; the ground foreshortened by half).

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "tools/asset_gen/figure_art.h"

namespace {

constexpr double PI = 3.14159265358979323846;
// What tells the two dogs apart: the wild knight's broad ivory direwolf and the thin grey-brown stray.
struct Coat {
    Rgb fur, shade, dark;
    double body = 17, leg = 4.4, neck = 11, head = 6.5, snout = 5.5, tail = 5.2;
    double height = 26;     // the back's height in figure units
    double tail_droop = 0;  // units the tail hangs lower
    bool collar = true;     // the golden collar of the knight's wolf
    bool ribs = false;      // ribs showing through a starved flank
    Rgb eyes = {0.35, 0.75, 1.0};
};

const Coat DIREWOLF{hex(0xece6d6), hex(0xb9b4a8), hex(0x8e8a82)};
const Coat STRAY{hex(0x8a7560), hex(0x6a5848), hex(0x3e342c),     11.5, 3.3, 8, 5.4, 4.6, 3.2, 22, 7,
                 false,         true,          {0.95, 0.75, 0.35}};

void stroke_bone(cairo_t* cr, P2 a, P2 b, double width, Rgb c, double ink) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_new_path(cr);
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    if (ink > 0) {
        cairo_set_source_rgb(cr, Palette::OUTLINE.r, Palette::OUTLINE.g, Palette::OUTLINE.b);
        cairo_set_line_width(cr, width + 2 * ink);
        cairo_stroke_preserve(cr);
    }
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

double keys(double t, std::initializer_list<double> k) {
    std::vector<double> v(k);
    double x = std::clamp(t, 0.0, 1.0) * static_cast<double>(v.size() - 1);
    size_t i = std::min(static_cast<size_t>(x), v.size() - 2);
    return v[i] + (v[i + 1] - v[i]) * (x - static_cast<double>(i));
}

void paint_canine(Painter& painter, const std::string& anim, int frame, int count, double facing,
                  const FigureProjection& base, const Coat& coat) {
    const Rgb FUR = coat.fur, FUR_SHADE = coat.shade, FUR_DARK = coat.dark;
    cairo_t* cr = painter.cr();
    FigureProjection proj = base;
    proj.facing = facing;
    proj.fall = 0;
    double s = proj.scale, ink = 1.3 * s;
    double t = count > 1 ? static_cast<double>(frame) / count : 0.0;
    double u = count > 1 ? static_cast<double>(frame) / (count - 1) : 1.0;
    double phi = 2 * PI * t;
    double stride = 0, lift = 0, body_z = coat.height, head_push = 0, head_drop = 0, jaw = 0, lying = 0,
           tail = 0;
    if (anim == "idle") {
        body_z += 0.6 * std::sin(phi);
        tail = 0.3 * std::sin(phi);
    } else if (anim == "walk") {
        stride = 8;
        body_z += 0.8 * std::abs(std::cos(phi));
        tail = 0.2 * std::cos(phi);
    } else if (anim == "run") {
        stride = 14;
        body_z += 1.5 * std::abs(std::cos(phi)) - 1;
        head_drop = 3;
        tail = -0.4;
    } else if (anim == "bite") {
        head_push = keys(u, {0, -2, 8, 2});
        head_drop = keys(u, {0, -2, 3, 1});
        jaw = keys(u, {0, 0.8, 1, 0.2});
    } else if (anim == "jump") {
        lift = keys(u, {0, 10, 13, 0});
        body_z -= keys(u, {4, 0, 0, 3});
    } else if (anim == "recoil") {
        head_push = keys(u, {-2, -5, -2});
        head_drop = keys(u, {-2, -5, -2});
    } else if (anim == "death") {
        lying = keys(u, {0, 0.3, 0.7, 0.95, 1});
        body_z = coat.height - 16 * lying;
        head_drop = 14 * lying;
    }
    body_z += lift;
    P3 chest = {11, 0, body_z + 2}, hip = {-11, 0, body_z};
    P3 head = {20 + head_push, 0, body_z + 12 - head_drop};
    struct Item {
        double depth;
        std::function<void()> draw;
    };
    std::vector<Item> items;
    P2 g = proj.at({0, 0, 0});
    items.push_back({-1e9, [=] {
                         cairo_new_path(cr);
                         cairo_save(cr);
                         cairo_translate(cr, g.x, g.y);
                         cairo_scale(cr, 22 * s, 7 * s);
                         cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
                         cairo_restore(cr);
                         cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
                         cairo_fill(cr);
                     }});
    // Legs: diagonal pairs step together; lying, they splay out to one side.
    for (int i = 0; i < 4; ++i) {
        bool front = i < 2;
        double side = (i % 2) ? 1 : -1;
        double pair = (front == (side > 0)) ? 1 : -1;
        double a0 = front ? 10 : -10;
        double step = stride * std::cos(phi) * pair;
        double fz = std::max(0.0, -std::sin(phi) * pair) * (stride > 0 ? 4 : 0) + lift;
        P3 top = {a0, side * 4.5, body_z - 2};
        P3 foot = {a0 + step, side * (4.5 + 14 * lying), fz + 5 * lying};
        P2 a = proj.at(top), b = proj.at(foot);
        items.push_back(
            {proj.depth({a0, side * 4.5, 0}) * 0.5 + proj.depth({a0, side * 5, 0}) * 0.5 - 0.5, [=] {
                 stroke_bone(cr, a, b, coat.leg * s, side > 0 ? FUR : FUR_SHADE, ink);
                 P2 paw = b;
                 cairo_new_path(cr);
                 cairo_arc(cr, paw.x, paw.y, 2.6 * s, 0, 2 * PI);
                 cairo_set_source_rgb(cr, FUR_DARK.r, FUR_DARK.g, FUR_DARK.b);
                 cairo_fill(cr);
             }});
    }
    // Tail, behind the hips.
    P2 t0 = proj.at({hip.a - 4, 0, hip.z + 2});
    P2 t1 = proj.at({hip.a - 16, 6 * tail, hip.z + 6 - 10 * lying - coat.tail_droop});
    items.push_back({proj.depth({-16, 0, 0}), [=] { stroke_bone(cr, t0, t1, coat.tail * s, FUR, ink); }});
    P2 c = proj.at(chest), h = proj.at(hip);
    items.push_back(
        {0.0, [=] {
             const double k = coat.body / 17;
             stroke_bone(cr, c, h, coat.body * s, FUR, ink);
             // Shaded belly and a ridge of darker fur along the back.
             stroke_bone(cr, {c.x, c.y + 4 * s * k}, {h.x, h.y + 4 * s * k}, 7 * s * k, FUR_SHADE, 0);
             stroke_bone(cr, {c.x, c.y - 6 * s * k}, {h.x, h.y - 6 * s * k}, 3 * s * k, FUR_DARK, 0);
             if (coat.ribs)
                 for (double t : {0.25, 0.38, 0.51}) {
                     P2 m = {c.x + (h.x - c.x) * t, c.y + (h.y - c.y) * t};
                     stroke_bone(cr, {m.x, m.y - 3 * s}, {m.x + 0.6 * s, m.y + 3 * s}, 0.9 * s, FUR_DARK, 0);
                 }
         }});
    P2 hd = proj.at(head), nk = proj.at({chest.a + 3, 0, chest.z + 4});
    P3 fwd = {std::cos(0.0), 0, 0};
    P2 snout = proj.at({head.a + 8 * fwd.a, 0, head.z - 2});
    double fy = std::sin(facing);
    items.push_back(
        {proj.depth(head) * 0.3 + 0.2, [=] {
             stroke_bone(cr, nk, hd, coat.neck * s, FUR, ink);
             if (coat.collar)
                 stroke_bone(cr, {nk.x - 4 * s, nk.y}, {nk.x + 4 * s, nk.y + 1 * s}, 3 * s, Palette::GOLD, 0);
             for (double side : {-1.0, 1.0}) {
                 P2 e0 = proj.at({head.a - 2, side * 4, head.z + 5});
                 P2 e1 = proj.at({head.a - 3, side * 5, head.z + 12});
                 cairo_new_path(cr);
                 cairo_move_to(cr, e0.x - 2.5 * s, e0.y);
                 cairo_line_to(cr, e1.x, e1.y);
                 cairo_line_to(cr, e0.x + 2.5 * s, e0.y);
                 cairo_close_path(cr);
                 cairo_set_source_rgb(cr, FUR_SHADE.r, FUR_SHADE.g, FUR_SHADE.b);
                 cairo_fill_preserve(cr);
                 cairo_set_source_rgb(cr, Palette::OUTLINE.r, Palette::OUTLINE.g, Palette::OUTLINE.b);
                 cairo_set_line_width(cr, ink);
                 cairo_stroke(cr);
             }
             cairo_new_path(cr);
             cairo_arc(cr, hd.x, hd.y, coat.head * s, 0, 2 * PI);
             cairo_set_source_rgb(cr, FUR.r, FUR.g, FUR.b);
             cairo_fill_preserve(cr);
             cairo_set_source_rgb(cr, Palette::OUTLINE.r, Palette::OUTLINE.g, Palette::OUTLINE.b);
             cairo_set_line_width(cr, ink);
             cairo_stroke(cr);
             stroke_bone(cr, hd, snout, coat.snout * s, FUR, ink);
             if (jaw > 0) {
                 P2 j = {snout.x, snout.y + 3 * s * jaw};
                 stroke_bone(cr, {hd.x, hd.y + 2 * s}, j, 2.5 * s, hex(0x5a1a1a), 0);
             }
             cairo_new_path(cr);
             cairo_arc(cr, snout.x, snout.y, 1.8 * s, 0, 2 * PI);
             cairo_set_source_rgb(cr, Palette::OUTLINE.r, Palette::OUTLINE.g, Palette::OUTLINE.b);
             cairo_fill(cr);
             if (fy > -0.3 && lying < 0.9) {
                 for (double side : {-1.0, 1.0}) {
                     P2 eye = proj.at({head.a + 3, side * 3, head.z + 2});
                     cairo_new_path(cr);
                     cairo_arc(cr, eye.x, eye.y, 1.3 * s, 0, 2 * PI);
                     cairo_set_source_rgb(cr, coat.eyes.r, coat.eyes.g, coat.eyes.b);
                     cairo_fill(cr);
                 }
             }
         }});
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.depth < b.depth; });
    for (const Item& it : items) it.draw();
}

}  // namespace

namespace FigureArt {

void paint_wolf(Painter& painter, const std::string& anim, int frame, int count, double facing,
                const FigureProjection& proj) {
    paint_canine(painter, anim, frame, count, facing, proj, DIREWOLF);
}

void paint_stray_dog(Painter& painter, const std::string& anim, int frame, int count, double facing,
                     const FigureProjection& proj) {
    paint_canine(painter, anim, frame, count, facing, proj, STRAY);
}

}  // namespace FigureArt
