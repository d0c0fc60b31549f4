#include "tools/asset_gen/spider_rig.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace SpiderRig {

namespace {

constexpr double PI = 3.14159265358979323846;
// How much of the ground's depth shows: a low view, so the legs stay near the feet line the game's shadow
// and hurtbox expect.
constexpr double GROUND_DEPTH = 0.22;

// The resting body: the eyes sit where the game puts the eye glow.
constexpr P3 HEAD{14, 0, 36};
constexpr P3 ABDOMEN{-33, 0, 45};
constexpr P3 EYES{EYES_X - FEET_X, 0, FEET_Y - EYES_Y};
// The waist the body tips about when it rears.
constexpr P3 WAIST{-4, 0, 38};

// Per leg, front to back: where it joins the body (forward), and where its tip rests on the ground (angle
// from straight ahead, distance from the feet). The far side's tips fan a little differently, so the two
// rows of legs do not hide each other.
struct LegShape {
    double root_a, near_angle, far_angle, reach;
};
constexpr LegShape SHAPES[LEGS_A_SIDE] = {
    {22, 20, 34, 80},
    {14, 52, 70, 70},
    {6, 128, 110, 70},
    {-2, 160, 146, 80},
};
// The two parts of a leg against the distance from its root to its resting tip: long enough that the
// knee stands high over the body, as a spider's does.
constexpr double UPPER = 0.86;
constexpr double LOWER = 1.24;
constexpr double ROOT_SIDE = 8.0;
constexpr double ROOT_UP = 30.0;

double rad(double degrees) {
    return degrees * PI / 180.0;
}

// A value keyed at even steps of t in [0, 1].
double keys(double t, std::initializer_list<double> k) {
    std::vector<double> v(k);
    double x = std::clamp(t, 0.0, 1.0) * static_cast<double>(v.size() - 1);
    size_t i = std::min(static_cast<size_t>(x), v.size() - 2);
    return v[i] + (v[i + 1] - v[i]) * (x - static_cast<double>(i));
}

double smooth(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

P3 lerp(const P3& p, const P3& q, double t) {
    return {p.a + (q.a - p.a) * t, p.b + (q.b - p.b) * t, p.z + (q.z - p.z) * t};
}

// The body's own motion for one frame: pushed forward and up, and tipped about the waist.
struct BodyMove {
    double forward = 0, rise = 0, pitch = 0;

    P3 apply(const P3& p) const {
        double da = p.a - WAIST.a, dz = p.z - WAIST.z;
        double c = std::cos(pitch), s = std::sin(pitch);
        return {WAIST.a + da * c - dz * s + forward, p.b, WAIST.z + da * s + dz * c + rise};
    }
};

// The knee of a two-part leg from its root to its tip, bent upward as a spider's is.
P3 knee_of(const P3& root, const P3& tip, double upper, double lower, double side) {
    double ha = tip.a - root.a, hb = tip.b - root.b;
    double h = std::sqrt(ha * ha + hb * hb);
    double ua = h > 1e-6 ? ha / h : 0.0, ub = h > 1e-6 ? hb / h : side;
    double dz = tip.z - root.z;
    double d = std::clamp(std::sqrt(h * h + dz * dz), 1e-3, (upper + lower) * 0.995);
    double cos_bend = std::clamp((upper * upper + d * d - lower * lower) / (2 * upper * d), -1.0, 1.0);
    // A leg pulled in tight folds over the body's side rather than back over itself.
    double angle = std::min(std::atan2(dz, h) + std::acos(cos_bend), rad(104));
    double out = upper * std::cos(angle), up = upper * std::sin(angle);
    return {root.a + ua * out, root.b + ub * out, root.z + up};
}

// Where a leg's tip rests, before any action moves it.
P3 rest_tip(int index, bool near) {
    const LegShape& s = SHAPES[index];
    double angle = rad(near ? s.near_angle : s.far_angle);
    double side = near ? 1.0 : -1.0;
    return {s.reach * std::cos(angle), side * s.reach * std::sin(angle), 0.0};
}

// One frame's body motion and what its legs, jaws and eyes do.
struct Frame {
    BodyMove body;
    double breath = 1.0, squash = 0.0, fangs = 0.0, palps = 0.0, squint = 0.0, eye_light = 1.0;
    double stride = 0.0, step_lift = 0.0, phase = 0.0;  // walking
    double raise_front = 0.0;                           // the front legs lifted to strike (0..1)
    double reach_front = 0.0;                           // the front legs thrown forward (0..1)
    double splay = 0.0;                                 // the legs thrown wide by a blow
    double curl = 0.0;                                  // the legs drawn in by death (0..1)
    double tap = 0.0;                                   // the idle front leg's tap (0..1)
};

// `t` is the frame's place in a looping action ([0, 1)), `u` its place in a one-shot action ([0, 1], the
// last frame at 1).
Frame frame_of(const std::string& action, int frame, int count) {
    Frame f;
    count = std::max(count, 1);
    frame = std::clamp(frame, 0, count - 1);
    const double t = static_cast<double>(frame) / count;
    const double u = count > 1 ? static_cast<double>(frame) / (count - 1) : 1.0;
    const double phi = 2 * PI * t;
    if (action == "Walk") {
        f.stride = 11;
        f.step_lift = 9;
        f.phase = phi;
        f.body.rise = 1.5 * std::abs(std::sin(phi));
        f.body.pitch = 0.02 * std::sin(2 * phi);
        f.palps = std::sin(phi);
    } else if (action == "Attack") {
        // Three frames drawing back and up, the strike, then settling back to standing by the last frame.
        static const double wind[3] = {0.4, 0.75, 1.0};
        if (frame <= 2) {
            double e = wind[frame];
            f.body = {-7 * e, 7 * e, 0.2 * e};
            f.raise_front = e;
            f.fangs = 0.6 * e;
            f.palps = e;
        } else {
            double r = count > 4 ? smooth((frame - 3) / static_cast<double>(count - 4)) : 0.0;
            f.body = {16 * (1 - r), -3 * (1 - r), -0.1 * (1 - r)};
            f.reach_front = 1 - r;
            f.fangs = 1 - r;
            f.palps = -(1 - r);
        }
    } else if (action == "GetHit") {
        double h = keys(u, {0.7, 1.0, 0.8, 0.55, 0.3, 0.12, 0.0});
        f.body = {-12 * h, 3 * h, 0.12 * h};
        f.squash = 0.7 * h;
        f.splay = h;
        f.squint = std::min(1.0, 1.4 * h);
        f.palps = -h;
    } else if (action == "Die") {
        // A last throe, then the legs fold in as the body sinks onto the ground.
        double throe = keys(u, {0.5, 1.0, 0.4, 0, 0, 0, 0, 0, 0});
        f.curl = keys(u, {0, 0.05, 0.2, 0.4, 0.6, 0.78, 0.9, 1.0, 1.0});
        double sink = keys(u, {0, 0, 0.1, 0.3, 0.55, 0.78, 0.92, 1.0, 1.0});
        f.body = {-5 * throe, 5 * throe - 16 * sink, 0.12 * throe - 0.06 * sink};
        f.squash = 0.5 * sink;
        f.splay = throe;
        f.squint = std::max(throe, sink);
        f.eye_light = 1 - keys(u, {0, 0.1, 0.25, 0.45, 0.65, 0.8, 0.9, 1.0, 1.0});
        f.fangs = 0.8 * throe;
    } else {
        // Idle: breathing, the feelers working, the front leg tapping once a cycle.
        f.breath = 1 + 0.035 * std::sin(phi);
        f.body.rise = 1.2 * std::sin(phi);
        f.palps = std::sin(2 * phi) * 0.6;
        f.tap = std::max(0.0, std::sin(phi - 1.2));
    }
    return f;
}

}  // namespace

P2 project(const P3& p) {
    return {FEET_X + p.a, FEET_Y + GROUND_DEPTH * p.b - p.z};
}

Pose pose(const std::string& action, int frame, int count) {
    Frame f = frame_of(action, frame, count);
    Pose out;
    out.head = f.body.apply(HEAD);
    out.abdomen = f.body.apply(ABDOMEN);
    out.eyes = f.body.apply(EYES);
    out.pitch = f.body.pitch;
    out.breath = f.breath;
    out.squash = f.squash;
    out.fangs = f.fangs;
    out.palps = f.palps;
    out.squint = f.squint;
    out.eye_light = f.eye_light;
    // The flattened body sits lower, on the same feet.
    double drop = f.squash * 6;
    out.head.z -= drop;
    out.abdomen.z -= drop;
    out.eyes.z -= drop;
    int n = 0;
    for (bool near : {false, true})
        for (int i = 0; i < LEGS_A_SIDE; ++i) {
            const LegShape& s = SHAPES[i];
            const double side = near ? 1.0 : -1.0;
            P3 root = f.body.apply({s.root_a, side * ROOT_SIDE, ROOT_UP});
            root.z -= drop;
            P3 tip = rest_tip(i, near);
            // Alternating fours: the near first and third step with the far second and fourth.
            bool group = (i % 2 == 0) == near;
            double u = f.phase + (group ? 0.0 : PI);
            tip.a += f.stride * std::cos(u);
            tip.z += f.step_lift * std::max(0.0, -std::sin(u));
            if (f.splay > 0) {
                tip.a *= 1 + 0.12 * f.splay;
                tip.b *= 1 + 0.2 * f.splay;
                tip.z += (i == 0 || i == 3 ? 16 : 6) * f.splay;
            }
            if (i == 0) {
                tip = lerp(tip, {root.a + 56, side * 24, root.z + 24}, f.raise_front);
                tip = lerp(tip, {root.a + 66, side * 14, 12}, f.reach_front);
                if (near) tip.z += 8 * f.tap;
            }
            tip.z = std::max(tip.z, 0.0);
            P3 rest_root{s.root_a, side * ROOT_SIDE, ROOT_UP};
            P3 rest = rest_tip(i, near);
            double ha = rest.a - rest_root.a, hb = rest.b - rest_root.b;
            double h = std::sqrt(ha * ha + hb * hb);
            double span = std::sqrt(h * h + ROOT_UP * ROOT_UP);
            P3 knee = knee_of(root, tip, UPPER * span, LOWER * span, side);
            if (f.curl > 0) {
                // Dead, each leg crumples where it was: the knee drops out to the side, the claw folds
                // back in under it.
                double da = ha / h, db = hb / h;
                P3 fold_knee{root.a + da * 0.7 * h, root.b + db * 0.7 * h, 26.0 + 6.0 * (i % 2)};
                P3 fold_tip{root.a + da * 0.3 * h, root.b + db * 0.3 * h, 40.0 - 4.0 * (i % 2)};
                knee = lerp(knee, fold_knee, f.curl);
                tip = lerp(tip, fold_tip, f.curl);
            }
            out.legs[n++] = {root, knee, tip, near};
        }
    return out;
}

}  // namespace SpiderRig
