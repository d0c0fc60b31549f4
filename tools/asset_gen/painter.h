#pragma once

#include <cairo.h>

#include <initializer_list>
#include <utility>

#include "tools/asset_gen/palette.h"

// Thin helpers over a cairo context for the house style: shapes lit from the upper left by a gradient,
// closed with a dark ink outline, warm glows for anything magical or burning.
class Painter {
public:
    explicit Painter(cairo_t* cr) : _cr(cr) {}

    cairo_t* cr() const { return _cr; }

    void solid(Rgb c, double alpha = 1.0);
    // A gradient from `light` at (x0, y0) to `dark` at (x1, y1) as the current source.
    void linear(Rgb light, Rgb dark, double x0, double y0, double x1, double y1);
    // A radial gradient from `inner` at the centre to `outer` at radius r.
    void radial(double cx, double cy, double r, Rgb inner, double inner_alpha, Rgb outer, double outer_alpha);

    // Path builders: each starts a new path.
    void poly(std::initializer_list<std::pair<double, double>> points);
    void ellipse(double cx, double cy, double rx, double ry);
    void circle(double cx, double cy, double r) { ellipse(cx, cy, r, r); }
    void rounded_rect(double x, double y, double w, double h, double radius);

    // Fills the current path with the current source, then inks its outline; the path is consumed.
    void fill_ink(double width = 3.0);
    // Strokes the current path in a colour; the path is consumed.
    void stroke(Rgb c, double width, double alpha = 1.0);
    // Fills the current path with the current source; the path is consumed.
    void fill();

    // A soft round glow of a colour, fading to nothing at radius r.
    void glow(double cx, double cy, double r, Rgb c, double alpha);
    // A four-pointed glint.
    void sparkle(double cx, double cy, double size, Rgb c, double alpha = 1.0);
    // A soft shadow on the ground under an object.
    void ground_shadow(double cx, double cy, double rx, double ry, double alpha = 0.45);

    void save() { cairo_save(_cr); }
    void restore() { cairo_restore(_cr); }

private:
    cairo_t* _cr;
};
