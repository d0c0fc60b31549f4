// The figures' frame sets on disk: one sheet per animation (a row per view, a column per frame) and the
// description the game reads, plus the portraits and the classic underlay painted from the same figures.

#include <cairo.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "tools/asset_gen/asset_generator.h"
#include "tools/asset_gen/figure_art.h"

namespace fs = std::filesystem;

namespace {

constexpr double PI = 3.14159265358979323846;
// The standing body in figure units, feet to the top of the head; the wolf stands lower.
constexpr double BODY_UNITS = 88.0;
// The two animal heights go only into the body_height that write_set records; changing them does
// not resize the painted animal.
constexpr double WOLF_UNITS = 60.0;
constexpr double STRAY_UNITS = 52.0;

// The index is both the sheet row and the octant: write_set turns row v into the facing v * PI /
// 4, so the names must stay in this clockwise order, with 2 being south at PI / 2.
const char* FULL_VIEWS[8] = {"east", "south-east", "south", "south-west",
                             "west", "north-west", "north", "north-east"};
// Paired by index with CLASSIC_OCTANTS, so reorder both together: index 3 is "ne", octant 7,
// painted at 7 * PI / 4.
const char* CLASSIC_VIEWS[5] = {"e", "se", "s", "ne", "n"};
// The octant each classic view is painted from.
const int CLASSIC_OCTANTS[5] = {0, 1, 2, 7, 6};

// The classic figure is painted large, with its feet on the arm rig's fixed pivot.
double set_scale(const AssetEntry& entry) {
    // Five views mark a classic set. paint_underlay repeats the 2.6 as a literal, so the two must
    // change together to keep both paintings the same size.
    return entry.columns == 5 ? 2.6 : 1.0;
}

std::string point(P2 p) {
    return fmt::format("[{:.1f}, {:.1f}]", p.x, p.y);
}

// A painted arm as the rig reads it, in the frame's own pixels.
std::string hand_record(const FigurePose& pose, const FigureProjection& proj, bool right, int w, int h) {
    P2 sh = proj.at(right ? pose.shoulder_r : pose.shoulder_l);
    P2 el = proj.at(right ? pose.elbow_r : pose.elbow_l);
    P2 gr = proj.at(right ? pose.hand_r : pose.hand_l);
    // The hand's box reaches six units each way, 15.6 pixels at scale 2.6. Rounding goes outward:
    // a grip at x 100 gives 84 to 116, a width of 32.
    double half = 6.0 * proj.scale;
    // Stopping the origin at w - 1 leaves room for x0 + 1 <= w below, which std::clamp needs for
    // its bounds. A hand beyond the edge still gets a box one pixel wide: grip x -40 gives x0 0
    // and x1 1.
    double x0 = std::clamp(std::floor(gr.x - half), 0.0, static_cast<double>(w - 1));
    double y0 = std::clamp(std::floor(gr.y - half), 0.0, static_cast<double>(h - 1));
    double x1 = std::clamp(std::ceil(gr.x + half), x0 + 1, static_cast<double>(w));
    double y1 = std::clamp(std::ceil(gr.y + half), y0 + 1, static_cast<double>(h));
    // The far arm of a side view hides behind the body.
    bool visible = proj.depth(right ? pose.shoulder_r : pose.shoulder_l) > -4.0;
    // The doubled braces are fmt's escape for literal ones.
    return fmt::format(
        "{{\"grip\": {}, \"shoulder\": {}, \"elbow\": {}, \"hand_rect\": [{:.0f}, {:.0f}, {:.0f}, {:.0f}], "
        "\"visible\": {}}}",
        point(gr), point(sh), point(el), x0, y0, x1 - x0, y1 - y0, visible ? "true" : "false");
}

// Paints one frame at the place given by proj. The two animals are painted without a FigurePose
// and return early, leaving out_pose as the caller set it.
void paint_frame(Painter& p, const AssetEntry& entry, const std::string& anim, int frame, int count,
                 double facing, const FigureProjection& proj, FigurePose* out_pose) {
    if (entry.key == "wild_wolf") {
        FigureArt::paint_wolf(p, anim, frame, count, facing, proj);
        return;
    }
    if (entry.key == "wolf") {
        FigureArt::paint_stray_dog(p, anim, frame, count, facing, proj);
        return;
    }
    FigureLook look = figure_look(entry.key);
    FigurePose pose = figure_pose(look, anim, frame, count, facing);
    FigureProjection turned = proj;
    // The caller's projection knows only the view's facing and has fall 0, so the pose's own
    // values must replace them before painting, or a falling figure would be projected as
    // standing.
    turned.facing = pose.facing;
    turned.fall = pose.fall;
    FigureArt::paint_person(p, look, pose, turned, anim);
    if (out_pose) *out_pose = pose;
}

}  // namespace

namespace FigureArt {

// Writes one PNG per animation, then the description at `path`, in the same folder. The first
// sheet that fails ends the run with its error text, so the description is written only once all
// its sheets are in place.
std::string write_set(const AssetEntry& entry, const std::string& path) {
    fs::path folder = fs::path(path).parent_path();
    // The view count also indexes the name tables: 5 selects the classic ones, any other count
    // reads FULL_VIEWS and must not exceed 8.
    const int views = entry.columns;
    const int w = entry.width, h = entry.height;
    const double scale = set_scale(entry);
    const bool classic = views == 5;
    // These keys must match the ones paint_frame tests, or a set would be painted as one creature
    // and measured as another.
    const double units = entry.key == "wild_wolf" ? WOLF_UNITS
                         : entry.key == "wolf"    ? STRAY_UNITS
                                                  : BODY_UNITS;
    // Standing height in pixels, 88 * 2.6 = 228.8 for a classic person. Each frame records this
    // same value, even one where the body lies down.
    const double body = units * scale;
    std::string sheets, anims;
    int sheet_index = 0;
    for (const FigureAnimation& anim : entry.animations) {
        cairo_surface_t* surface =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w * anim.frames, h * views);
        cairo_t* cr = cairo_create(surface);
        Painter p(cr);
        for (int v = 0; v < views; ++v) {
            int octant = classic ? CLASSIC_OCTANTS[v] : v;
            double facing = octant * PI / 4;
            std::string view = classic ? CLASSIC_VIEWS[v] : FULL_VIEWS[v];
            std::string frames;
            for (int f = 0; f < anim.frames; ++f) {
                FigureProjection proj;
                proj.root = {static_cast<double>(f * w + entry.pivot_x),
                             static_cast<double>(v * h + entry.pivot_y)};
                proj.scale = scale;
                proj.facing = facing;
                // A cairo clip can only shrink, so each cell needs its own save and restore;
                // otherwise the next cell would intersect with this one and nothing would be
                // painted there.
                cairo_save(cr);
                cairo_rectangle(cr, f * w, v * h, w, h);
                cairo_clip(cr);
                FigurePose pose;
                paint_frame(p, entry, anim.name, f, anim.frames, facing, proj, &pose);
                cairo_restore(cr);
                bool gait = anim.name == "walk" || anim.name == "run";
                // The feet land at the start and halfway through a gait: frames 0 and 4 of 8, or 0
                // and 3 of 7 by integer division.
                bool contact = gait && (f == 0 || f == anim.frames / 2);
                std::string extra;
                if (classic) {
                    // Hand records in the frame's own pixels: the projection without the sheet offset.
                    FigureProjection local = proj;
                    local.root = {static_cast<double>(entry.pivot_x), static_cast<double>(entry.pivot_y)};
                    // Repeats the adjustment made in paint_frame, so that the recorded joints fall
                    // where the arm was painted.
                    local.facing = pose.facing;
                    local.fall = pose.fall;
                    extra = ", \"left_hand\": " + hand_record(pose, local, false, w, h) +
                            ", \"right_hand\": " + hand_record(pose, local, true, w, h);
                }
                frames += fmt::format(
                    "{}{{\"sheet\": {}, \"region\": [{}, {}, {}, {}], \"contact\": {}, \"pivot\": [{}, {}], "
                    "\"body_height\": {:.1f}{}}}",
                    f ? ",\n        " : "", sheet_index, f * w, v * h, w, h, contact ? "true" : "false",
                    entry.pivot_x, entry.pivot_y, body, extra);
            }
            // Each view becomes an animation of its own, named like "walk_se" in a classic set and
            // "walk_south-east" in a full one.
            anims += fmt::format("{}    {{\"name\": \"{}_{}\", \"loop\": {}, \"frames\": [\n        {}]}}",
                                 anims.empty() ? "" : ",\n", anim.name, view, anim.loops ? "true" : "false",
                                 frames);
        }
        cairo_destroy(cr);
        std::string sheet = anim.name + ".png";
        std::string file = (folder / sheet).string();
        // The sheet is written under a temporary name and then renamed, so a failed write never
        // leaves a partial picture under the final name.
        std::string tmp = file + ".part";
        // Cairo keeps errors in the surface, so a failed creation also shows up here, as a bad
        // status.
        cairo_status_t status = cairo_surface_write_to_png(surface, tmp.c_str());
        cairo_surface_destroy(surface);
        if (status != CAIRO_STATUS_SUCCESS)
            return "cannot write " + file + ": " + cairo_status_to_string(status);
        std::error_code ec;
        fs::rename(tmp, file, ec);
        if (ec) return "cannot write " + file + ": " + ec.message();
        // Names are added in the order of sheet_index, which the frames above already used as
        // their position in this list.
        sheets += fmt::format("{}\"{}\"", sheet_index ? ", " : "", sheet);
        ++sheet_index;
    }
    return AssetGenerator::write_file(
        path, "{\"sheets\": [" + sheets + "],\n \"animations\": [\n" + anims + "]}\n");
}

void paint_portrait(Painter& p, const AssetEntry& entry) {
    FigureLook look = figure_look(entry.key);
    FigurePose pose = figure_pose(look, "idle", 0, 4, PI / 4);
    FigureProjection proj;
    // A standing body of 88 units takes 82% of the picture's height: 440 pixels give 360.8 / 88 =
    // 4.1 pixels per unit.
    proj.scale = entry.height * 0.82 / BODY_UNITS;
    proj.root = {entry.width / 2.0, entry.height - 12.0};
    proj.facing = PI / 4;
    paint_person(p, look, pose, proj, "idle");
}

// All measures derive from the entry's region, so the card can sit anywhere on a larger picture.
// The layers go from back to front: night, firelight, shadow, figure.
void paint_card(Painter& p, const AssetEntry& entry) {
    const double x = entry.region[0], y = entry.region[1], w = entry.region[2], h = entry.region[3];
    FigureLook look = figure_look(entry.key);
    // A clearing at night lit by an unseen fire at the foot of the card.
    p.rounded_rect(x, y, w, h, 6);
    p.linear({0.07, 0.09, 0.12}, {0.02, 0.02, 0.03}, x, y, x, y + h);
    p.fill();
    p.rounded_rect(x, y, w, h, 6);
    p.radial(x + w / 2, y + h * 0.92, h * 0.6, {0.55, 0.3, 0.12}, 0.55, {0.02, 0.02, 0.03}, 0.0);
    p.fill();
    p.ground_shadow(x + w / 2, y + h * 0.86, w * 0.22, h * 0.035);
    FigurePose pose = figure_pose(look, "idle", 0, 4, PI / 4);
    FigureProjection proj;
    proj.scale = h * 0.7 / BODY_UNITS;
    // The feet share the shadow's centre at 86% of the height, so move both together. With the
    // body at 70%, a card 500 high has its feet at 430 and the body 350 tall.
    proj.root = {x + w / 2, y + h * 0.86};
    proj.facing = PI / 4;
    paint_person(p, look, pose, proj, "idle");
}

// Paints the "ovrek" figure whatever the entry's key. The columns index CLASSIC_OCTANTS, so there
// can be at most five.
void paint_underlay(Painter& p, const AssetEntry& entry) {
    FigureLook look = figure_look("ovrek");
    const int w = AssetTable::CLASSIC_WIDTH, h = AssetTable::CLASSIC_HEIGHT;
    // The first row leaves out the right arm, which carries the tool in the eastward views; the second
    // the left, which carries it when the westward views show the painting mirrored.
    const Arms rows[2] = {Arms::WITHOUT_RIGHT, Arms::WITHOUT_LEFT};
    for (int row = 0; row < 2; ++row)
        for (int v = 0; v < entry.columns; ++v) {
            double facing = CLASSIC_OCTANTS[v] * PI / 4;
            // The pose depends only on the view, so both rows show the same stance and differ just
            // in the arm left out.
            FigurePose pose = figure_pose(look, "idle", 0, 4, facing);
            FigureProjection proj;
            proj.scale = 2.6;
            proj.root = {static_cast<double>(v * w + AssetTable::CLASSIC_PIVOT_X),
                         static_cast<double>(row * h + AssetTable::CLASSIC_PIVOT_Y)};
            proj.facing = facing;
            paint_person(p, look, pose, proj, "idle", rows[row]);
        }
}

}  // namespace FigureArt
