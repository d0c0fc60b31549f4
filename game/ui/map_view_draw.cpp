// What the atlas views draw each frame: the terrain under its fog, markers with their rings, the pings,
// the rim or the grid, and the player's heading. The map itself is two textures whatever has been
// explored, so a frame costs the same early in a run as late in it.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/math_funcs.h"
#include "engine/render/image_texture.h"
#include "game/actors/player.h"
#include "game/actors/player_animation.h"
#include "game/ui/map_view.h"
#include "game/ui/ui_style.h"
#include "game/world/map_area.h"
#include "game/world/world_map.h"

namespace {

const Color WHITE{1, 1, 1, 1};

Vector2 atlas_of(const WorldMap& map) {
    return Vector2(static_cast<float>(map.size.x), static_cast<float>(map.size.y));
}

// Makes the dark outlines: a shape grown about a point inside it is drawn first, and the shape
// itself on top. By 1.35, a corner 10 pixels from that point moves to 13.5, so far corners get a
// thicker edge than near ones.
std::vector<Vector2> scaled_about(const std::vector<Vector2>& points, Vector2 about, float by) {
    std::vector<Vector2> out;
    out.reserve(points.size());
    for (const Vector2& p : points) out.push_back(about + (p - about) * by);
    return out;
}

// A missing colour, or a value of another type, gives white.
Color marker_colour(const Dictionary& marker) {
    const Variant colour = marker.get("color", Variant());
    return colour.get_type() == Variant::COLOR ? colour.to_color() : WHITE;
}

// A record without a kind is a point of interest.
String marker_kind(const Dictionary& marker) {
    // The kind only selects a shape: "camp" and "note" have their own, and any other text is drawn
    // as the diamond too.
    const Variant kind = marker.get("kind", Variant());
    return kind.is_nil() ? String("quest") : kind.to_string();
}

// Filters out entries that cannot be placed: those that are no dictionary, have no Vector2
// position, or hold a NaN or infinite one. The pointer is borrowed from the entry and must not
// outlive it.
const Dictionary* as_marker(const Variant& entry) {
    const Dictionary* marker = entry.get_if<Dictionary>();
    if (!marker) return nullptr;
    const Variant position = marker->get("position", Variant());
    if (position.get_type() != Variant::VECTOR2 || !position.to_vector2().is_finite()) return nullptr;
    return marker;
}

double fraction(double x) {
    // Taking the floor keeps the result in 0 to 1 for negative input as well: -0.33 gives 0.67.
    // _draw_pings() relies on this for young pings.
    return x - std::floor(x);
}

// A box kept inside `area` with `margin` pixels to spare where it fits.
Rect2 kept_inside(Rect2 box, Rect2 area, float margin) {
    const Vector2 low = area.position + Vector2(margin, margin);
    const Vector2 high = area.end() - Vector2(margin, margin) - box.size;
    // The lower bound is applied last, so it wins when the box does not fit. In an area from 0 to
    // 100 with margin 3, a box 20 wide at 90 moves to 77; one 120 wide starts at 3 and runs over
    // the right side.
    box.position.x = std::max(low.x, std::min(box.position.x, high.x));
    box.position.y = std::max(low.y, std::min(box.position.y, high.y));
    return box;
}

}  // namespace

// ---- the two modes ----

void MapView::_draw_round(WorldMap& map) {
    // Draws from the back forward: shadow, backing, terrain, fog, markers, rim, north badge,
    // pings, player. The map slides under a fixed centre, so the player is drawn at the centre
    // itself. What lies beyond the disc becomes an arrow at its rim.
    const Vector2 m = disc_centre();
    const float r = disc_radius();
    // A control too small for the rim has no disc left to draw.
    if (r <= 0) return;
    const Vector2 h = home();
    const Vector2 atlas = atlas_of(map);
    const auto z = static_cast<float>(zoom);

    // Backing: a soft shadow falling a little below, and a dark disc under the rim.
    for (int i = 3; i >= 1; --i)
        draw_circle(m + Vector2(0, 2), r + 4.0f + 3.0f * static_cast<float>(i),
                    Color(0, 0, 0, 0.12f * static_cast<float>(4 - i) / 3.0f));
    // Covers the inner part of the three shadow circles, which were drawn largest and faintest
    // first: radius r + 13 at alpha 0.04, r + 10 at 0.08 and r + 7 at 0.12.
    draw_circle(m, r + 5.0f, RIM_DARK);

    std::vector<Vector2> disc;
    std::vector<Vector2> uvs;
    disc.reserve(SEGMENTS);
    uvs.reserve(SEGMENTS);
    for (int i = 0; i < SEGMENTS; ++i) {
        const Vector2 v = m + Vector2::from_angle(Math::TAU * i / SEGMENTS) * r;
        disc.push_back(v);
        // The inverse of to_view(), divided by the atlas size to give texture coordinates. At zoom
        // 2 a corner 40 pixels right of the centre samples 20 atlas pixels right of the player.
        // Both must use the same zoom and home(), or markers would drift off the terrain.
        uvs.push_back((h + (v - m) / z) / atlas);
    }
    draw_polygon(disc, {WHITE}, uvs, map.terrain);
    // The fog uses the same corners and coordinates as the terrain, so it lies exactly over it.
    draw_polygon(disc, {WHITE}, uvs, map.fog);

    for (const Variant& entry : map.markers()) {
        const Dictionary* marker = as_marker(entry);
        if (!marker) continue;
        const Vector2 at = to_view(marker->get("position").to_vector2());
        // The ring is drawn before the distance test, so part of it can cross the disc even when
        // its marker lies outside. Its radius is in world units: SCALE turns it into atlas pixels,
        // and the zoom into screen pixels.
        const Variant ring = marker->get("ring", Variant());
        if (ring.is_num())
            _draw_ring(at, static_cast<float>(ring.to_float() / WorldMap::SCALE) * z, true, m, r - 2.0f);
        // The 6 pixels keep a marker's shape from running over the rim.
        if (at.distance_to(m) <= r - 6.0f)
            _draw_marker(at, *marker, 0.85f);
        else
            _draw_rim_arrow(m, at, r - 2.0f, 8.0f, 9.0f, marker_colour(*marker));
    }

    // The rim: a bright ring just outside the map, a faint one beyond, and the ticks pointing outward.
    draw_arc(m, r + 1.0f, 0.0, Math::TAU, SEGMENTS + 1, RIM, 2.0f, true);
    draw_arc(m, r + 4.5f, 0.0, Math::TAU, SEGMENTS + 1, RIM.with_alpha(0.25f), 1.0f, true);
    // 32 ticks stand 11.25 degrees apart, and every eighth, at 0, 90, 180 and 270 degrees, is
    // longer and brighter. The long ones end at r + 10, within the RIM_ROOM of 17 that
    // disc_radius() leaves free.
    for (int k = 0; k < 32; ++k) {
        const Vector2 d = Vector2::from_angle(Math::TAU * k / 32.0);
        const bool cardinal = k % 8 == 0;
        const float from = r + 2.5f;
        const float to = cardinal ? r + 10.0f : r + 5.5f;
        draw_line(m + d * from, m + d * to, cardinal ? RIM.with_alpha(1.0f) : RIM.with_alpha(0.35f),
                  cardinal ? 2.0f : 1.0f, true);
    }

    // North: a dark ringed badge straddling the rim at the top.
    const Vector2 badge = m + Vector2(0, -(r + 1.0f));
    draw_circle(badge, 8.5f, RIM_DARK);
    draw_arc(badge, 8.5f, 0.0, Math::TAU, 25, RIM, 1.5f, true);
    const std::shared_ptr<Font> font = UiStyle::HEADING_FONT();
    const int size = UiStyle::text_size(11);
    const Vector2 n = font->get_string_size("N", size);
    // The text position is the baseline, hence the half ascent downward to centre the letter in
    // the badge.
    draw_string(font, badge + Vector2(-n.x / 2.0f, font->get_ascent(size) / 2.0f - 1.0f), "N",
                HORIZONTAL_ALIGNMENT_LEFT, -1.0f, size, RIM.with_alpha(1.0f));

    _draw_pings(map, true, m, r);
    _draw_wanderer(m, 1.0f);
}

// Everything hangs on the one rectangle from _whole_area(), which to_view() uses as well, so
// markers and player line up with the textures. No clipping is asked for here, and the clip centre
// and radius passed as zero are ignored.
void MapView::_draw_whole(WorldMap& map) {
    const Rect2 area = _whole_area();
    if (area.size.x <= 0 || area.size.y <= 0) return;
    const float s = area.size.x / atlas_of(map).x;
    const Rect2 backing = area.grow(6.0f);
    draw_rect(backing, RIM_DARK);
    draw_texture_rect(map.terrain, area);
    draw_texture_rect(map.fog, area);

    _draw_grid(area, s);

    // The list is fetched once and shared with _draw_labels().
    const Array markers = map.markers();
    for (const Variant& entry : markers) {
        const Dictionary* marker = as_marker(entry);
        if (!marker) continue;
        const Vector2 at = to_view(marker->get("position").to_vector2());
        const Variant ring = marker->get("ring", Variant());
        if (ring.is_num())
            _draw_ring(at, static_cast<float>(ring.to_float() / WorldMap::SCALE) * s, false, Vector2(), 0);
        _draw_marker(at, *marker, 1.3f);
    }
    // Labels come after the whole marker loop, so no marker's shape is painted over one.
    if (label_markers) _draw_labels(area, markers);

    draw_rect(backing, RIM, false, 1.5f);
    draw_rect(area.grow(1.0f), RIM.with_alpha(0.25f), false, 1.0f);

    if (const Player* player = _player.get()) _draw_wanderer(to_view(player->get_global_position()), 1.4f);
    _draw_compass(area);
    _draw_pings(map, false, Vector2(), 0);

    const std::shared_ptr<Font> font = UiStyle::BODY_FONT();
    const int size = UiStyle::text_size(10);
    draw_string(font, Vector2(area.position.x, area.end().y + 8.0f + font->get_ascent(size)), CAPTION,
                HORIZONTAL_ALIGNMENT_LEFT, -1.0f, size, UiStyle::MUTED);
}

// ---- the whole map's grid, labels and compass ----

void MapView::_draw_grid(Rect2 area, float scale) {
    const Rect2 world = MapArea::RECT;
    const int columns = static_cast<int>(std::ceil(world.size.x / GRID_SPACING));
    const int rows = static_cast<int>(std::ceil(world.size.y / GRID_SPACING));
    // One cell of the grid in screen pixels.
    const float cell = static_cast<float>(GRID_SPACING / WorldMap::SCALE) * scale;
    // Starts at 1 because the outer edges are already drawn as the map's frame.
    for (int c = 1; c < columns; ++c) {
        const float x = area.position.x + cell * static_cast<float>(c);
        draw_line(Vector2(x, area.position.y), Vector2(x, area.end().y), GRID, 1.0f);
    }
    for (int r = 1; r < rows; ++r) {
        const float y = area.position.y + cell * static_cast<float>(r);
        draw_line(Vector2(area.position.x, y), Vector2(area.end().x, y), GRID, 1.0f);
    }

    const std::shared_ptr<Font> font = UiStyle::HEADING_FONT();
    const int size = UiStyle::text_size(11);
    const Color ink = RIM.with_alpha(RIM.a * 0.7f);
    // Moves the baseline below the middle of the cell, so that the digits look centred on it.
    const float half_cap = font->get_ascent(size) * 0.35f;
    for (int c = 0; c < columns; ++c) {
        const String letter(1, static_cast<char>('A' + c));
        const float width = font->get_string_size(letter, size).x;
        // Centres the letter by its measured width: with cells 100 pixels wide, a letter 8 wide in
        // column 2 starts 246 pixels from the map's left edge.
        const float x = area.position.x + cell * (static_cast<float>(c) + 0.5f) - width / 2.0f;
        draw_string(font, Vector2(x, area.position.y - 13.0f), letter, HORIZONTAL_ALIGNMENT_LEFT, -1.0f, size,
                    ink);
    }
    for (int r = 0; r < rows; ++r) {
        // The last row is only half a cell tall: its number stays inside the map's height.
        const float middle = area.position.y + cell * (static_cast<float>(r) + 0.5f) + half_cap;
        const float y = std::min(middle, area.end().y - 6.0f);
        draw_string(font, Vector2(area.position.x - 23.0f, y), fmt::format("{:02d}", r + 1),
                    HORIZONTAL_ALIGNMENT_LEFT, -1.0f, size, ink);
    }
}

// Places labels in marker order: an earlier label keeps its spot, and a later one that would cover
// it moves below. Markers without a label text are skipped.
void MapView::_draw_labels(Rect2 area, const Array& markers) {
    const std::shared_ptr<Font> font = UiStyle::BODY_FONT();
    const int size = UiStyle::text_size(LABEL_SIZE);
    std::vector<Rect2> placed;
    for (const Variant& entry : markers) {
        const Dictionary* marker = as_marker(entry);
        if (!marker) continue;
        const String label = marker->get("label", String()).to_string();
        if (label.empty()) continue;
        const Vector2 at = to_view(marker->get("position").to_vector2());
        const Vector2 text = font->get_string_size(label, size);
        // The box starts 12 pixels right of the marker and 10 above it. The extra 12 by 6 is
        // padding around the text, whose baseline is set 6 in and 16 down from the box's corner.
        Rect2 box = kept_inside(Rect2(at + Vector2(12, -10), text + Vector2(12, 6)), area, 3.0f);
        // Labels of markers close together stack downward instead of covering one another.
        for (const Rect2& earlier : placed) {
            if (!box.intersects(earlier)) continue;
            box.position.y = earlier.end().y + 3.0f;
            box = kept_inside(box, area, 3.0f);
        }
        placed.push_back(box);
        draw_rect(box, RIM_DARK.with_alpha(0.82f));
        draw_string(font, box.position + Vector2(6, 16), label, HORIZONTAL_ALIGNMENT_LEFT, -1.0f, size,
                    marker_colour(*marker));
    }
}

// The needle is fixed, since the map is never rotated. Its third point is the centre itself, which
// cuts the notch into the arrow's tail.
void MapView::_draw_compass(Rect2 area) {
    const Vector2 c = area.position + Vector2(26, 30);
    draw_circle(c, 15.0f, RIM_DARK.with_alpha(0.8f));
    draw_arc(c, 15.0f, 0.0, Math::TAU, 33, RIM.with_alpha(0.3f), 1.0f, true);
    draw_colored_polygon({c + Vector2(0, -10), c + Vector2(4, 6), c, c + Vector2(-4, 6)}, RIM);
    const std::shared_ptr<Font> font = UiStyle::HEADING_FONT();
    const int size = UiStyle::text_size(11);
    const float width = font->get_string_size("N", size).x;
    draw_string(font, c + Vector2(-width / 2.0f, -18.0f), "N", HORIZONTAL_ALIGNMENT_LEFT, -1.0f, size, RIM);
}

// ---- signs ----

void MapView::_draw_marker(Vector2 at, const Dictionary& marker, float scale) {
    const float r = 4.5f * scale;
    const double t = _time;
    const Color colour = marker_colour(marker);
    const String kind = marker_kind(marker);
    if (kind == "camp") {
        // Flickers between 0.88 and 1.12. Only the halo's strength and the height of the flame's
        // tip follow it, so the base of the fire stands still.
        const auto f = static_cast<float>(1.0 + 0.12 * std::sin(9.0 * t));
        draw_circle(at, 2.2f * r, colour.with_alpha(0.18f * f));
        draw_circle(at, r + 1.5f, RIM_DARK);
        draw_colored_polygon(
            {at + Vector2(0, -1.5f * r * f), at + Vector2(r, 0.6f * r), at + Vector2(-r, 0.6f * r)}, colour);
        draw_circle(at + Vector2(0, 0.15f * r), 0.45f * r, CAMP_CORE);
        return;
    }
    if (kind == "note") {
        const float side = 1.6f * r;
        draw_rect(Rect2(at - Vector2(side, side) / 2.0f, Vector2(side, side)).grow(1.5f), RIM_DARK);
        draw_rect(Rect2(at - Vector2(side, side) / 2.0f, Vector2(side, side)), colour);
        draw_line(at + Vector2(-0.5f * r, -0.2f * r), at + Vector2(0.5f * r, -0.2f * r), RIM_DARK, 1.0f);
        draw_line(at + Vector2(-0.5f * r, 0.25f * r), at + Vector2(0.4f * r, 0.25f * r), RIM_DARK, 1.0f);
        return;
    }
    // Pulses between 0.85 and 1.15, in height only; the diamond's width stays fixed.
    const auto p = static_cast<float>(1.0 + 0.15 * std::sin(4.0 * t));
    const float h = r * p;
    draw_colored_polygon(
        {at + Vector2(0, -h - 2), at + Vector2(r + 2, 0), at + Vector2(0, h + 2), at + Vector2(-r - 2, 0)},
        RIM_DARK);
    draw_colored_polygon({at + Vector2(0, -h), at + Vector2(r, 0), at + Vector2(0, h), at + Vector2(-r, 0)},
                         colour);
}

// Still versions of the shapes in _draw_marker(), at a fixed size and without the clock, as the
// method is static. A change to a marker's shape needs the same change here for the legend to
// match the map. A null canvas draws nothing.
void MapView::draw_legend(CanvasItem* canvas, const Dictionary& entry) {
    if (!canvas) return;
    const Vector2 c(8, 9);
    const Color colour = marker_colour(entry);
    const String kind = marker_kind(entry);
    if (kind == "camp") {
        const std::vector<Vector2> flame{c + Vector2(0, -7), c + Vector2(6, 5), c + Vector2(-6, 5)};
        canvas->draw_colored_polygon(scaled_about(flame, c + Vector2(0, 1), 1.3f), RIM_DARK);
        canvas->draw_colored_polygon(flame, colour);
        return;
    }
    if (kind == "note") {
        const Rect2 page(c - Vector2(5, 6), Vector2(10, 12));
        canvas->draw_rect(page.grow(1.0f), RIM_DARK);
        canvas->draw_rect(page, colour);
        canvas->draw_line(c + Vector2(-3, -2), c + Vector2(3, -2), RIM_DARK, 1.0f);
        canvas->draw_line(c + Vector2(-3, 2), c + Vector2(2, 2), RIM_DARK, 1.0f);
        return;
    }
    // The outline reaches 8 pixels from the centre and the fill 6, so around (8, 9) the sign spans
    // (0, 1) to (16, 17).
    canvas->draw_colored_polygon(
        {c + Vector2(0, -8), c + Vector2(8, 0), c + Vector2(0, 8), c + Vector2(-8, 0)}, RIM_DARK);
    canvas->draw_colored_polygon(
        {c + Vector2(0, -6), c + Vector2(6, 0), c + Vector2(0, 6), c + Vector2(-6, 0)}, colour);
}

void MapView::_draw_ring(Vector2 centre, float radius, bool clip, Vector2 clip_centre, float clip_radius) {
    // Written as a negation so that NaN is turned away along with zero and negative radii.
    if (!(radius > 0)) return;
    const double arc = Math::TAU / RING_ARCS;
    const double turn = RING_TURN * _time;
    // Every second arc is skipped: 48 arcs of 7.5 degrees leave 24 dashes with equal gaps. `turn`
    // grows with the clock and rotates them all together.
    for (int i = 0; i < RING_ARCS; i += 2) {
        const Vector2 from = centre + Vector2::from_angle(turn + arc * i) * radius;
        const Vector2 to = centre + Vector2::from_angle(turn + arc * (i + 1)) * radius;
        // A dash is dropped whole when either end reaches the clip circle; none is cut short.
        if (clip &&
            (from.distance_to(clip_centre) >= clip_radius || to.distance_to(clip_centre) >= clip_radius))
            continue;
        draw_line(from, to, RING, 1.5f, true);
    }
}

// Draws each live ping as a dot with three spreading circles, or as a rim arrow when clipping is
// on and it lies too near the edge or beyond. The opacity is 1 minus the age, so a ping has faded
// out by age 1.
void MapView::_draw_pings(WorldMap& map, bool clip, Vector2 clip_centre, float clip_radius) {
    for (const Variant& entry : map.live_pings()) {
        const Dictionary* ping = entry.get_if<Dictionary>();
        if (!ping) continue;
        const Vector2 at = to_view(ping->get("position").to_vector2());
        const double age = ping->get("age").to_float();
        const Color colour = WorldMap::PING_COLOR.with_alpha(static_cast<float>(1.0 - age));
        if (clip && at.distance_to(clip_centre) > clip_radius - 4.0f) {
            _draw_rim_arrow(clip_centre, at, clip_radius - 2.0f, 11.0f, 12.0f, colour);
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            // The circles run a third of a cycle apart, three cycles over the ping's life. At age
            // 0.5 the first has phase 0.5: radius 11 and alpha 0.25, half for the age and half for
            // the phase.
            const double phase = fraction(3.0 * age - 0.33 * k);
            draw_arc(at, static_cast<float>(3.0 + 16.0 * phase), 0.0, Math::TAU, 33,
                     colour.with_alpha(colour.a * static_cast<float>(1.0 - phase)), 2.0f, true);
        }
        draw_circle(at, 3.0f, colour);
    }
}

void MapView::_draw_rim_arrow(Vector2 centre, Vector2 toward, float tip_radius, float length, float width,
                              Color color) {
    Vector2 d = (toward - centre).normalized();
    // A target exactly at the centre has no direction, so the arrow points up rather than
    // collapsing to a point.
    if (d == Vector2()) d = Vector2(0, -1);
    const Vector2 tip = centre + d * tip_radius;
    const Vector2 back = tip - d * length;
    // The direction turned by a quarter, at half the width: the offset from the arrow's axis to
    // each back corner.
    const Vector2 side = Vector2(-d.y, d.x) * (width / 2.0f);
    const std::vector<Vector2> head{tip, back + side, back - side};
    draw_colored_polygon(scaled_about(head, tip - d * (length / 2.0f), 1.35f),
                         RIM_DARK.with_alpha(color.a * 0.9f));
    draw_colored_polygon(head, color);
}

void MapView::_draw_wanderer(Vector2 at, float scale) {
    const Player* player = _player.get();
    // Without a player or its animation the arrow uses octant 0 and points right.
    const int octant = player && player->animation() ? player->animation()->get_octant() : 0;
    // Eight headings 45 degrees apart; with y running downward on screen, octant 2 points down.
    const Vector2 d = Vector2::from_angle(octant * Math::PI / 4.0);
    // The length swings between 5.7 and 7.3 pixels before scaling, and every other corner is a
    // fraction of it, so the whole arrow swells evenly.
    const auto l = static_cast<float>((6.5 + 0.8 * std::sin(5.0 * _time)) * scale);
    const Vector2 s = Vector2(-d.y, d.x) * (0.62f * l);
    // The third point lies nearer the centre than the two back corners, which gives the arrow its
    // notched tail. The corners must stay in this order around the outline.
    const std::vector<Vector2> arrow{at + d * l, at - d * (0.55f * l) + s, at - d * (0.2f * l),
                                     at - d * (0.55f * l) - s};
    draw_colored_polygon(scaled_about(arrow, at, 1.35f), RIM_DARK);
    draw_colored_polygon(arrow, ARROW);
}
