/*
 * Answers overlap, sweep and contact point questions for pairs of convex cores. Both separation
 * and cast first build the difference set B - A, which turns A into a single point at the origin.
 * The radii stay out of that set and are brought in afterwards, as a distance to subtract or as
 * the thickness to hit. core_distance supplies the signed gap and normal, and cast uses it to
 * catch a start in overlap before it sweeps.
 */
#include "engine/physics/collision_solver2d.h"

#include <cmath>

namespace {

// The difference set of two cores: at most 4 x 4 points, whose hull has at most 8 corners.
struct Hull {
    int count = 0;
    Vector2 points[16];
};

// Twice the signed area of the triangle o, a, b: positive when the path turns from +x towards +y,
// 0 when the points are in line.
float cross3(Vector2 o, Vector2 a, Vector2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Andrew's monotone chain: winds like the cores (outward normal (edge.y, -edge.x)) and drops collinear
// points, so two parallel segments give a segment and two points a point.
void build_hull(Vector2* pts, int n, Hull& out) {
    std::sort(pts, pts + n, [](Vector2 a, Vector2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    int m = 0;
    Vector2 h[32];
    for (int i = 0; i < n; ++i) {
        while (m >= 2 && cross3(h[m - 2], h[m - 1], pts[i]) <= 0.0f) --m;
        h[m++] = pts[i];
    }
    // `lower` keeps this return pass from popping points of the first chain, which is already
    // final.
    for (int i = n - 2, lower = m + 1; i >= 0; --i) {
        while (m >= lower && cross3(h[m - 2], h[m - 1], pts[i]) <= 0.0f) --m;
        h[m++] = pts[i];
    }
    if (m > 1) --m;  // the last point repeats the first
    out.count = m;
    for (int i = 0; i < m; ++i) out.points[i] = h[i];
    // When all the points coincide the chain ends with the same point twice; as a segment it would
    // have no normal.
    if (out.count == 2 && out.points[0] == out.points[1]) out.count = 1;
}

// Writes B - A to `out`. With a single point on either side the other core is merely moved or
// reflected, so no hull has to be built; two circles give one point, the offset between their
// centres.
void difference(const ConvexCore2D& a, const ConvexCore2D& b, Hull& out) {
    if (a.count == 1) {
        out.count = b.count;
        for (int i = 0; i < b.count; ++i) out.points[i] = b.points[i] - a.points[0];
        return;
    }
    if (b.count == 1) {
        // Reflecting a polygon through a point keeps its winding.
        out.count = a.count;
        for (int i = 0; i < a.count; ++i) out.points[i] = b.points[0] - a.points[i];
        return;
    }
    Vector2 pts[16];
    int n = 0;
    for (int i = 0; i < a.count; ++i)
        for (int j = 0; j < b.count; ++j) pts[n++] = b.points[j] - a.points[i];
    build_hull(pts, n, out);
}

Vector2 closest_on_segment(Vector2 p, Vector2 a, Vector2 b) {
    Vector2 ab = b - a;
    float len2 = ab.length_squared();
    // A segment of no length would divide by zero below.
    if (len2 == 0.0f) return a;
    float t = std::clamp((p - a).dot(ab) / len2, 0.0f, 1.0f);
    return a + ab * t;
}

Vector2 edge_normal(Vector2 a, Vector2 b) {
    Vector2 e = b - a;
    return Vector2(e.y, -e.x).normalized();
}

// Signed distance from the origin to the hull's core and the direction out of it; `hint` settles the
// direction when the origin lies on a core without area.
CollisionSolver2D::Separation core_distance(const Hull& h, Vector2 hint) {
    CollisionSolver2D::Separation s;
    const Vector2 q;
    if (h.count >= 3) {
        float best = -INFINITY;
        int best_edge = 0;
        for (int i = 0; i < h.count; ++i) {
            Vector2 a = h.points[i];
            Vector2 n = edge_normal(a, h.points[(i + 1) % h.count]);
            // Signed distance from the origin to this edge's line, positive outside. For a box
            // from (-1, -3) to (5, 3) the four values are -1, -3, -3 and -5; the largest, -1,
            // marks the shortest way out, along (-1, 0).
            float d = n.dot(q - a);
            if (d > best) {
                best = d;
                best_edge = i;
            }
        }
        // Zero counts as inside, so an origin right on an edge still gets that edge's normal
        // instead of one from a vector of no length.
        if (best <= 0.0f) {
            s.distance = best;
            s.normal = edge_normal(h.points[best_edge], h.points[(best_edge + 1) % h.count]);
            return s;
        }
    }
    float best2 = INFINITY;
    Vector2 best_point = h.points[0];
    // A segment is measured once, since both of its directions hold the same points.
    int edges = h.count == 1 ? 0 : (h.count == 2 ? 1 : h.count);
    if (edges == 0) {
        best2 = (q - best_point).length_squared();
    }
    for (int i = 0; i < edges; ++i) {
        Vector2 c = closest_on_segment(q, h.points[i], h.points[(i + 1) % h.count]);
        float d2 = (q - c).length_squared();
        if (d2 < best2) {
            best2 = d2;
            best_point = c;
        }
    }
    float d = std::sqrt(best2);
    s.distance = d;
    if (d > 0.0f) {
        s.normal = (q - best_point) / d;
    } else if (h.count == 2) {
        Vector2 n = edge_normal(h.points[0], h.points[1]);
        s.normal = n.dot(hint) < 0.0f ? -n : n;
    } else {
        s.normal = hint;
    }
    return s;
}

Vector2 hint_between(const ConvexCore2D& a, const ConvexCore2D& b) {
    Vector2 h = (a.center() - b.center()).normalized();
    // Coinciding centres give no direction, so a fixed one stands in and the answer stays a unit
    // vector.
    return h.is_zero_approx() ? Vector2(0.0f, -1.0f) : h;
}

// First t in [0, 1] at which t * m comes within r of p.
bool ray_circle(Vector2 m, Vector2 p, float r, float& t) {
    if (r <= 0.0f) return false;
    float a = m.dot(m);
    if (a == 0.0f) return false;
    float b = -2.0f * m.dot(p);
    float c = p.dot(p) - r * r;
    float disc = b * b - 4.0f * a * c;
    if (disc < 0.0f) return false;
    // The smaller root is the entry point. With m (10, 0), p (6, 0) and r 1: a 100, b -120, c 35,
    // disc 400, so the root is (120 - 20) / 200 = 0.5, which is x = 5, 1 short of p. A negative
    // root means the entry lies behind the start.
    float root = (-b - std::sqrt(disc)) / (2.0f * a);
    if (root < 0.0f || root > 1.0f) return false;
    t = root;
    return true;
}

}  // namespace

CollisionSolver2D::Separation CollisionSolver2D::separation(const ConvexCore2D& a, const ConvexCore2D& b) {
    Hull h;
    difference(a, b, h);
    Separation s = core_distance(h, hint_between(a, b));
    // Circles of radius 10 and 5 with centres 12 apart give 12 - 15 = -3, an overlap of 3.
    s.distance -= a.radius + b.radius;
    return s;
}

CollisionSolver2D::CastResult CollisionSolver2D::cast(const ConvexCore2D& a, Vector2 motion,
                                                      const ConvexCore2D& b, float grow, float& fraction,
                                                      Vector2& normal) {
    Hull h;
    difference(a, b, h);
    float r = a.radius + b.radius + grow;
    Separation start = core_distance(h, hint_between(a, b));
    // The comparison is strict: shapes that just touch go on to the sweep, where moving apart is a
    // miss.
    if (start.distance < r) {
        fraction = 0.0f;
        normal = start.normal;
        return CAST_START_INSIDE;
    }
    if (motion.is_zero_approx()) return CAST_MISS;
    float best = INFINITY;
    Vector2 best_normal;
    // The outline at distance r from the hull has round corners and straight sides; this loop
    // finds hits on the corners, the next one on the sides.
    for (int i = 0; i < h.count; ++i) {
        float t;
        if (ray_circle(motion, h.points[i], r, t) && t < best) {
            best = t;
            best_normal = (motion * t - h.points[i]).normalized();
        }
    }
    if (h.count >= 2) {
        // A segment is walked in both directions, which gives its two faces with opposite normals.
        int edges = h.count == 2 ? 2 : h.count;
        for (int i = 0; i < edges; ++i) {
            Vector2 p0 = h.points[i];
            Vector2 p1 = h.points[(i + 1) % h.count];
            Vector2 n = edge_normal(p0, p1);
            float denom = n.dot(motion);
            // Motion along this side or away from it cannot enter through it.
            if (denom >= 0.0f) continue;
            // Solves for the side moved out by r. With normal (-1, 0), a side at x = 6, r 1 and
            // motion (10, 0): (1 - 6) / -10 = 0.5.
            float t = (r + n.dot(p0)) / denom;
            if (t < 0.0f || t > 1.0f || t >= best) continue;
            Vector2 hit = motion * t - n * r;
            Vector2 along = p1 - p0;
            float u = (hit - p0).dot(along);
            // The touch must fall between the side's two ends; beyond them the round corners
            // decide.
            if (u < 0.0f || u > along.length_squared()) continue;
            best = t;
            best_normal = n;
        }
    }
    if (best > 1.0f) return CAST_MISS;
    fraction = best;
    normal = best_normal;
    return CAST_HIT;
}

Vector2 CollisionSolver2D::support_point(const ConvexCore2D& a, Vector2 direction) {
    float best = -INFINITY;
    for (int i = 0; i < a.count; ++i) best = std::max(best, a.points[i].dot(direction));
    // Corners within a hair of the best form the facing side; its middle is the contact.
    Vector2 sum;
    int n = 0;
    for (int i = 0; i < a.count; ++i)
        if (a.points[i].dot(direction) >= best - 1e-3f) {
            sum += a.points[i];
            ++n;
        }
    // `direction` must be a unit vector for the radius to be added at its true length. The best
    // corner passes its own test, so n is at least 1.
    return sum / static_cast<float>(n) + direction * a.radius;
}
