/*
 * Draws shapes through one Cairo context. Path methods such as poly and ellipse start a fresh
 * path, colour methods such as solid and linear set the current source, and fill, stroke or
 * fill_ink then paint the path and clear it. A caller of fill or fill_ink therefore needs both
 * path and source in place, while glow, sparkle and ground_shadow bring their own.
 */
#include "tools/asset_gen/painter.h"

#include <cmath>

void Painter::solid(Rgb c, double alpha) {
    cairo_set_source_rgba(_cr, c.r, c.g, c.b, alpha);
}

void Painter::linear(Rgb light, Rgb dark, double x0, double y0, double x1, double y1) {
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    cairo_pattern_add_color_stop_rgb(p, 0.0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(p, 1.0, dark.r, dark.g, dark.b);
    cairo_set_source(_cr, p);
    // cairo_set_source took its own reference, so this drops only ours and the pattern lives on in
    // the context.
    cairo_pattern_destroy(p);
}

void Painter::radial(double cx, double cy, double r, Rgb inner, double inner_alpha, Rgb outer,
                     double outer_alpha) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0.0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0.0, inner.r, inner.g, inner.b, inner_alpha);
    cairo_pattern_add_color_stop_rgba(p, 1.0, outer.r, outer.g, outer.b, outer_alpha);
    cairo_set_source(_cr, p);
    cairo_pattern_destroy(p);
}

void Painter::poly(std::initializer_list<std::pair<double, double>> points) {
    cairo_new_path(_cr);
    bool first = true;
    for (const auto& [x, y] : points) {
        if (first)
            cairo_move_to(_cr, x, y);
        else
            cairo_line_to(_cr, x, y);
        first = false;
    }
    cairo_close_path(_cr);
}

// Only the path is built under the scale. Restoring before any stroke keeps the outline evenly
// thick, and the path outlives the restore. A zero radius would put the context into an error
// state.
void Painter::ellipse(double cx, double cy, double rx, double ry) {
    cairo_new_path(_cr);
    cairo_save(_cr);
    cairo_translate(_cr, cx, cy);
    cairo_scale(_cr, rx, ry);
    cairo_arc(_cr, 0.0, 0.0, 1.0, 0.0, 2.0 * M_PI);
    cairo_restore(_cr);
    cairo_close_path(_cr);
}

void Painter::rounded_rect(double x, double y, double w, double h, double radius) {
    cairo_new_path(_cr);
    // Cairo joins the four arcs with straight edges. The radius must not exceed half the shorter
    // side, or the corners overlap.
    cairo_arc(_cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(_cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(_cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(_cr, x + radius, y + radius, radius, M_PI, 1.5 * M_PI);
    cairo_close_path(_cr);
}

// The outline is centred on the edge, so at width 4 it covers two units of the fill. It leaves
// OUTLINE as the source, so set a colour again before the next fill.
void Painter::fill_ink(double width) {
    cairo_fill_preserve(_cr);
    cairo_set_line_join(_cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(_cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(_cr, width);
    solid(Palette::OUTLINE);
    cairo_stroke(_cr);
}

void Painter::stroke(Rgb c, double width, double alpha) {
    cairo_set_line_join(_cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(_cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(_cr, width);
    solid(c, alpha);
    cairo_stroke(_cr);
}

void Painter::fill() {
    cairo_fill(_cr);
}

void Painter::glow(double cx, double cy, double r, Rgb c, double alpha) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0.0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0.0, c.r, c.g, c.b, alpha);
    // Falls faster than a straight fade: with alpha 0.8 it is 0.36 here instead of 0.44.
    cairo_pattern_add_color_stop_rgba(p, 0.45, c.r, c.g, c.b, alpha * 0.45);
    cairo_pattern_add_color_stop_rgba(p, 1.0, c.r, c.g, c.b, 0.0);
    cairo_set_source(_cr, p);
    cairo_new_path(_cr);
    cairo_arc(_cr, cx, cy, r, 0.0, 2.0 * M_PI);
    cairo_fill(_cr);
    cairo_pattern_destroy(p);
}

void Painter::sparkle(double cx, double cy, double size, Rgb c, double alpha) {
    double s = size;
    double w = size * 0.22;
    poly({{cx, cy - s},
          {cx + w, cy - w},
          {cx + s, cy},
          {cx + w, cy + w},
          {cx, cy + s},
          {cx - w, cy + w},
          {cx - s, cy},
          {cx - w, cy - w}});
    solid(c, alpha);
    cairo_fill(_cr);
}

// The gradient is set under the same scale as the circle, so it fades out exactly at the ellipse's
// edge. The final restore also brings back the caller's source.
void Painter::ground_shadow(double cx, double cy, double rx, double ry, double alpha) {
    cairo_save(_cr);
    cairo_translate(_cr, cx, cy);
    cairo_scale(_cr, rx, ry);
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(p, 0.0, 0, 0, 0, alpha);
    cairo_pattern_add_color_stop_rgba(p, 1.0, 0, 0, 0, 0);
    cairo_set_source(_cr, p);
    cairo_new_path(_cr);
    cairo_arc(_cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_fill(_cr);
    cairo_pattern_destroy(p);
    cairo_restore(_cr);
}
