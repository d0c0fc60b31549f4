/*
 * Works in two passes: the first gives each picture a place on a twelve-column grid, the second
 * reads the files and draws them with a label beneath. The passes are separate because the sheet's
 * height depends on the last row the layout reached. Cells hold pointers into the caller's
 * entries, which therefore have to stay unchanged until the call returns. An unreadable picture
 * leaves its panel empty and its message is returned at the end, while the other cells are still
 * drawn.
 */
#include "tools/asset_gen/contact_sheet.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>

#include "tools/asset_gen/painter.h"

namespace {

constexpr int CELL = 136;
constexpr int LABEL = 16;
constexpr int GAP = 8;
constexpr int COLUMNS = 12;

std::string base_name(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Draws `image` scaled down to fit a w by h box at (x, y), centred.
void place(cairo_t* cr, cairo_surface_t* image, double x, double y, double w, double h) {
    double iw = cairo_image_surface_get_width(image);
    double ih = cairo_image_surface_get_height(image);
    // The cap of 1.0 keeps small pictures at their own size. A 256 by 128 image in a 128 by 128
    // box gets k = min(0.5, 1, 1) = 0.5, so it covers 128 by 64 and starts 32 pixels down.
    double k = std::min({w / iw, h / ih, 1.0});
    cairo_save(cr);
    cairo_translate(cr, x + (w - iw * k) / 2, y + (h - ih * k) / 2);
    cairo_scale(cr, k, k);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace

std::string ContactSheet::write(const std::vector<AssetEntry>& entries, const std::string& root,
                                const std::string& out) {
    // Every picture gets a cell (skill sheets two), then every skill icon as the ability bar cuts it.
    struct Cell {
        const AssetEntry* entry;
        const SheetSquare* square;  // null: the whole picture
        int col, row, span;
    };
    std::vector<Cell> cells;
    int col = 0, row = 0;
    auto place_cell = [&](const AssetEntry* e, const SheetSquare* q, int span) {
        // A span never splits across rows: a double cell reaching column 11 gives 11 + 2 > 12, so
        // it moves to the next row and leaves that last column empty.
        if (col + span > COLUMNS) {
            col = 0;
            ++row;
        }
        cells.push_back({e, q, col, row, span});
        col += span;
    };
    for (const AssetEntry& e : entries) {
        // The Entity's frames differ only by motion: its first frame of each state and view shows them.
        if (e.family == AssetFamily::BLOODROT_FRAME && e.tier != 0) continue;
        if (e.format == AssetFormat::PNG || e.format == AssetFormat::SVG)
            place_cell(&e, nullptr, e.family == AssetFamily::SKILL_SHEET ? 2 : 1);
    }
    col = COLUMNS;  // the cut icons begin on a row of their own
    // With col at the limit, the first icon wraps to a new row by itself. If no entry has squares,
    // row stays as it was and the sheet gains no empty row.
    for (const AssetEntry& e : entries)
        for (const SheetSquare& q : e.squares) place_cell(&e, &q, 1);
    int width = COLUMNS * (CELL + GAP) + GAP;
    // Row is the index of the last row, hence the + 1. Three rows give 3 * 160 + 8 = 488 pixels.
    int height = (row + 1) * (CELL + LABEL + GAP) + GAP;
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(sheet);
    Painter p(cr);
    p.solid(hex(0x0b0f13));
    cairo_paint(cr);
    cairo_select_font_face(cr, "Lato", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 10);
    std::string error;
    for (const Cell& c : cells) {
        const AssetEntry* s = c.entry;
        double x = GAP + c.col * (CELL + GAP);
        double y = GAP + c.row * (CELL + LABEL + GAP);
        // A double cell also covers the gap between its two columns: 2 * 136 + 8 = 280.
        double w = c.span * CELL + (c.span - 1) * GAP;
        p.rounded_rect(x, y, w, CELL, 6);
        p.solid(Palette::PANEL.mix(Palette::DUSK, 0.35));
        cairo_fill(cr);
        std::string path = root + "/" + s->file;
        if (s->format == AssetFormat::SVG) {
            GError* err = nullptr;
            RsvgHandle* svg = rsvg_handle_new_from_file(path.c_str(), &err);
            if (!svg) {
                error = "cannot read " + path;
                if (err) g_error_free(err);
            } else {
                RsvgRectangle viewport = {x + 18, y + 40, w - 36, CELL - 80.0};
                rsvg_handle_render_document(svg, cr, &viewport, nullptr);
                g_object_unref(svg);
            }
        } else {
            cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
            // Cairo hands back a surface in an error state rather than null, so the status is what
            // tells a failed read, and the destroy below applies in both cases.
            if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
                error = "cannot read " + path;
            } else if (c.square) {
                const SheetSquare& q = *c.square;
                cairo_surface_t* cut = cairo_surface_create_for_rectangle(
                    image, q.cx - q.side / 2.0, q.cy - q.side / 2.0, q.side, q.side);
                // The cut is only a view into the image. place() asks for an image surface's width
                // and height, which a view does not provide, so the square is copied into a
                // surface of its own first.
                cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, q.side, q.side);
                cairo_t* cc = cairo_create(copy);
                cairo_set_source_surface(cc, cut, 0, 0);
                cairo_paint(cc);
                cairo_destroy(cc);
                place(cr, copy, x + 4, y + 4, w - 8, CELL - 8);
                cairo_surface_destroy(copy);
                cairo_surface_destroy(cut);
            } else {
                place(cr, image, x + 4, y + 4, w - 8, CELL - 8);
            }
            cairo_surface_destroy(image);
        }
        std::string label = c.square ? c.square->skill : base_name(s->logical);
        // A label of 30 characters becomes its first 24 plus two dots, so the limit of 26 holds.
        if (label.size() > 26) label = label.substr(0, 24) + "..";
        p.solid(Palette::MUTED);
        cairo_move_to(cr, x + 2, y + CELL + 11);
        cairo_show_text(cr, label.c_str());
    }
    cairo_destroy(cr);
    cairo_status_t status = cairo_surface_write_to_png(sheet, out.c_str());
    cairo_surface_destroy(sheet);
    if (status != CAIRO_STATUS_SUCCESS) return "cannot write the contact sheet " + out;
    // Holds the last read failure, since each one overwrites the one before; a failed write of the
    // sheet takes precedence over it.
    return error;
}
