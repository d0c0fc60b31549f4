#include "tools/asset_gen/bloodrot_art.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr double PI = 3.14159265358979323846;
const char* const VIEWS[] = {"east", "south-east", "south", "south-west",
                             "west", "north-west", "north", "north-east"};

// Near-black flesh with a sick red sheen: it must vanish into the night but for its eyes and edges.
constexpr Rgb INK = hex(0x070304);
constexpr Rgb FLESH = hex(0x2b0d10);
constexpr Rgb FLESH_LIT = hex(0x4d1a1a);
constexpr Rgb ROT = hex(0x6e2a1f);
constexpr Rgb SINEW = hex(0x140506);
constexpr Rgb BONE = hex(0xb9ab8c);
constexpr Rgb BONE_DARK = hex(0x6d6350);
constexpr Rgb EYE = hex(0xff5a2a);
constexpr Rgb EYE_CORE = hex(0xfff0b0);
constexpr Rgb MAW = hex(0x1a0000);

struct Pose {
    double side = 0.0;   // +1 facing right, -1 left
    double front = 0.0;  // +1 facing the viewer, -1 away
    double bob = 0.0;    // body lowered by this many pixels
    double breath = 0.0;
    double stride = 0.0;  // -1..1, the right foot forward at +1
    double swing = 0.0;   // the arms' swing, opposite to the stride
    double roar = 0.0;    // 0..1: head thrown up, arms spread, maw open
};

int view_index(const std::string& view) {
    for (int i = 0; i < 8; ++i)
        if (view == VIEWS[i]) return i;
    return 2;
}

// Each state's cycle, which its frames divide evenly.
int frames_of(const std::string& state) {
    return state == "Walk" ? 8 : 9;
}

Pose pose_for(const AssetEntry& entry) {
    Pose pose;
    const size_t slash = entry.key.find('/');
    const std::string state = entry.key.substr(0, slash);
    const std::string view = slash == std::string::npos ? "south" : entry.key.substr(slash + 1);
    const double angle = view_index(view) * PI / 4.0;
    pose.side = std::cos(angle);
    pose.front = std::sin(angle);
    const int frames = frames_of(state);
    const double t = static_cast<double>(entry.tier) / frames;
    if (state == "Walk") {
        pose.stride = std::sin(2.0 * PI * t);
        pose.swing = -pose.stride;
        pose.bob = std::abs(std::cos(2.0 * PI * t)) * 1.5;
    } else if (state == "Roar") {
        pose.roar = std::sin(PI * std::min(1.0, t * 1.25));
        pose.breath = std::sin(2.0 * PI * t * 3.0) * 0.5;
    } else {
        pose.breath = std::sin(2.0 * PI * t);
        pose.swing = 0.15 * std::sin(2.0 * PI * t + 0.6);
    }
    return pose;
}

void fill_ellipse(cairo_t* cr, double cx, double cy, double rx, double ry, Rgb c, double grow) {
    cairo_save(cr);
    cairo_translate(cr, std::round(cx), std::round(cy));
    cairo_scale(cr, std::max(0.5, rx + grow), std::max(0.5, ry + grow));
    cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
    cairo_restore(cr);
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_fill(cr);
}

// A limb from one joint through another to its end, as a thick stroke.
void limb(cairo_t* cr, double x0, double y0, double x1, double y1, double x2, double y2, double width, Rgb c,
          double grow) {
    cairo_set_line_width(cr, width + 2 * grow);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, std::round(x0), std::round(y0));
    cairo_line_to(cr, std::round(x1), std::round(y1));
    cairo_line_to(cr, std::round(x2), std::round(y2));
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_stroke(cr);
}

void triangle(cairo_t* cr, double ax, double ay, double bx, double by, double cx, double cy, Rgb c) {
    cairo_move_to(cr, std::round(ax), std::round(ay));
    cairo_line_to(cr, std::round(bx), std::round(by));
    cairo_line_to(cr, std::round(cx), std::round(cy));
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_fill(cr);
}

void pixel(cairo_t* cr, double x, double y, Rgb c, double alpha = 1.0) {
    cairo_rectangle(cr, std::round(x), std::round(y), 1, 1);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
    cairo_fill(cr);
}

struct Body {
    double foot_x, foot_y;
    double hip_y, shoulder_y, head_x, head_y, torso_x;
};

Body lay_out(const AssetEntry& entry, const Pose& pose) {
    Body b;
    b.foot_x = entry.pivot_x;
    b.foot_y = entry.pivot_y;
    b.hip_y = b.foot_y - 22 + pose.bob;
    b.shoulder_y = b.foot_y - 50 + pose.bob - pose.breath * 0.8 - pose.roar * 2;
    // Hunched: the head hangs forward of the shoulders, toward where it looks.
    b.torso_x = b.foot_x + pose.side * 3;
    b.head_x = b.foot_x + pose.side * (10 - pose.roar * 4);
    b.head_y = b.shoulder_y - 6 + (1 - pose.roar) * 4 - pose.roar * 9 - std::max(0.0, -pose.front) * 2;
    return b;
}

// One arm: `hand` is -1 for the figure's left on screen, +1 for its right.
void arm(cairo_t* cr, const Body& b, const Pose& pose, int hand, double grow, Rgb c) {
    const double width_share = 1.0 - 0.45 * std::abs(pose.side);
    const double sx = b.torso_x + hand * 15 * width_share;
    const double sy = b.shoulder_y + 3;
    const double swing = pose.swing * hand * 5;
    const double ex = sx + hand * (4 + pose.roar * 6) + pose.side * (swing + 3);
    // A roar raises the claws high over the head, elbows flung out.
    const double ey = sy + 16 - pose.roar * 22;
    const double hx = sx + hand * (5 + pose.roar * 9) + pose.side * (swing * 1.6 + 6);
    const double hy = b.foot_y - 14 - pose.roar * 60 + std::abs(swing) * 0.3;
    limb(cr, sx, sy, ex, ey, hx, hy, 4, c, grow);
    if (grow > 0) return;
    // Claws: three pale hooks past the hand.
    const double dx = hx - ex;
    const double dy = hy - ey;
    const double len = std::max(1.0, std::hypot(dx, dy));
    for (int k = -1; k <= 1; ++k) {
        const double cx = hx + dx / len * 4 + k * 1.5;
        const double cy = hy + dy / len * 4;
        cairo_set_line_width(cr, 1);
        cairo_move_to(cr, std::round(hx) + 0.5 + k, std::round(hy) + 0.5);
        cairo_line_to(cr, std::round(cx) + 0.5 + k, std::round(cy) + 0.5);
        cairo_set_source_rgb(cr, BONE.r, BONE.g, BONE.b);
        cairo_stroke(cr);
    }
}

void leg(cairo_t* cr, const Body& b, const Pose& pose, int hand, double grow, Rgb c) {
    const double width_share = 1.0 - 0.5 * std::abs(pose.side);
    const double hx = b.torso_x + hand * 7 * width_share;
    const double step = pose.stride * hand;
    // A stride moves the foot along the facing: sideways on screen for east and west; toward and away
    // from the viewer it shows as the lifted foot.
    const double fx = b.foot_x + hand * 8 * width_share + pose.side * step * 7;
    // The planted foot stays on the ground line; only the lifted one rises.
    const double fy = b.foot_y - std::max(0.0, -step) * 3;
    // Reversed knees: the joint bends back, away from the facing.
    const double kx = (hx + fx) / 2 - pose.side * 5 + hand * 2;
    const double ky = (b.hip_y + fy) / 2 - 1;
    limb(cr, hx, b.hip_y, kx, ky, fx, fy, 5, c, grow);
}

void paint_body(cairo_t* cr, const Body& b, const Pose& pose, double grow) {
    const bool away = pose.front < -0.3;
    const Rgb flesh = grow > 0 ? INK : FLESH;
    const double width_share = 1.0 - 0.4 * std::abs(pose.side);
    // The far arm and leg first when seen from the side, so the near ones cross in front.
    const int far = pose.side >= 0 ? -1 : 1;
    leg(cr, b, pose, far, grow, grow > 0 ? INK : SINEW);
    arm(cr, b, pose, far, grow, grow > 0 ? INK : SINEW);
    leg(cr, b, pose, -far, grow, flesh);
    // Torso: a narrow waist under a heavy, hunched chest.
    fill_ellipse(cr, b.torso_x, b.hip_y - 4, 9 * width_share + 1, 8, flesh, grow);
    fill_ellipse(cr, b.torso_x + pose.side * 2, b.shoulder_y + 8 + pose.breath * 0.4, 17 * width_share + 1,
                 13 + pose.breath * 0.5, flesh, grow);
    // Head: a long skull, its jaw hanging.
    fill_ellipse(cr, b.head_x, b.head_y, 7 * (1.0 - 0.1 * std::abs(pose.side)), 8, flesh, grow);
    // A crown of bone spines, swept back from the facing.
    if (grow <= 0) {
        for (int k = -2; k <= 2; ++k) {
            const double bx = b.head_x + k * 3 * width_share;
            const double by = b.head_y - 5;
            const double tip_x = bx + k * 3 - pose.side * 5;
            const double tip_y = by - 10 - (2 - std::abs(k)) * 3 + pose.roar * 2;
            triangle(cr, bx - 1.5, by, bx + 1.5, by, tip_x, tip_y, std::abs(k) == 2 ? BONE_DARK : BONE);
        }
        // Ribs showing through the rot on the chest, spine knobs on the back.
        for (int r = 0; r < 4; ++r) {
            const double y = b.shoulder_y + 5 + r * 4;
            if (away) {
                pixel(cr, b.torso_x, y - 2, BONE_DARK);
                pixel(cr, b.torso_x, y - 1, BONE);
            } else {
                for (int k = 1; k <= 3; ++k) {
                    pixel(cr, b.torso_x + pose.side * 2 - k * 3 * width_share, y, ROT);
                    pixel(cr, b.torso_x + pose.side * 2 + k * 3 * width_share, y, ROT);
                }
            }
        }
        // A lit rim on the upper edge, so the shape reads against the dark.
        fill_ellipse(cr, b.torso_x - 4 * width_share, b.shoulder_y + 2, 6 * width_share, 2, FLESH_LIT, 0);
        fill_ellipse(cr, b.head_x - 2, b.head_y - 4, 3, 1.5, FLESH_LIT, 0);
        if (!away) {
            const double gap = 3.0 * (1.0 - 0.55 * std::abs(pose.side));
            const double ex = b.head_x + pose.side * 3;
            const double ey = b.head_y - 1 - pose.roar;
            for (int e = -1; e <= 1; e += 2) {
                if (std::abs(pose.side) > 0.9 && e == (pose.side > 0 ? -1 : 1)) continue;
                const double x = ex + e * gap;
                // Embers that catch the eye first in the dark: a white-hot core in a burning rim.
                pixel(cr, x - 1, ey - 1, EYE, 0.5);
                pixel(cr, x + 1, ey - 1, EYE, 0.5);
                pixel(cr, x - 1, ey, EYE);
                pixel(cr, x, ey, EYE_CORE);
                pixel(cr, x + 1, ey, EYE);
                pixel(cr, x, ey - 1, EYE);
                pixel(cr, x, ey + 1, EYE, 0.7);
            }
            // The maw: a dark gash with teeth, gaping as it roars.
            const double mh = 1 + pose.roar * 7;
            const double mx = b.head_x + pose.side * 3;
            const double my = b.head_y + 4;
            cairo_rectangle(cr, std::round(mx - 3), std::round(my), 7, std::round(mh));
            cairo_set_source_rgb(cr, MAW.r, MAW.g, MAW.b);
            cairo_fill(cr);
            for (int k = -3; k <= 3; k += 2) {
                pixel(cr, mx + k, my, BONE);
                if (mh > 3) pixel(cr, mx + k + 1, my + mh - 1, BONE);
            }
        }
    }
    arm(cr, b, pose, -far, grow, flesh);
}

}  // namespace

namespace BloodrotArt {

void paint_frame(Painter& p, const AssetEntry& entry) {
    cairo_t* cr = p.cr();
    cairo_save(cr);
    // Hard pixel edges: the game enlarges the frame with nearest filtering.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    const Pose pose = pose_for(entry);
    const Body body = lay_out(entry, pose);
    // A faint pool of shadow under the feet.
    cairo_save(cr);
    cairo_translate(cr, body.foot_x, body.foot_y + 1);
    cairo_scale(cr, 20, 4);
    cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_fill(cr);
    // The whole silhouette in ink first, one pixel larger, then the body over it: a crisp outline.
    paint_body(cr, body, pose, 1.0);
    paint_body(cr, body, pose, 0.0);
    cairo_restore(cr);
}

}  // namespace BloodrotArt
