/*
 * Gives a fence its shape, picking, art and effects, all laid out from one half span chosen by its
 * facing. The collision shapes are plain rectangles along the x axis that need the span's angle as
 * their rotation, while posts and rails are placed directly at points on the span. `_build_art`
 * fills the lists of posts and rails that `play_built` later animates, so it has to run first.
 * Taking a fence down throws chips and planks that live under the effects host and free
 * themselves.
 */
#include "game/building/fence.h"

#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "engine/io/resource_loader.h"
#include "engine/physics/rectangle_shape2d.h"
#include "engine/render/texture2d.h"
#include "engine/scene/sprite2d.h"
#include "engine/scene/tween.h"
#include "game/building/rails.h"
#include "game/fx/combat_fx.h"

QCLASS_IMPL(Fence)

Fence::Fence() {
    max_health = MAX_HEALTH;
}

Vector2 Fence::half_span() const {
    // A facing written by name may be anything; the spans repeat every four facings.
    const int64_t n = static_cast<int64_t>(HALF_SPANS.size());
    // The remainder of a negative number is negative in C++, hence the second step: with four
    // spans, facing -1 gives -1, then 3, a valid index.
    return HALF_SPANS[static_cast<size_t>(((facing % n) + n) % n)];
}

// The rectangle is unrotated; it matches the fence on the ground only together with
// `footprint_rotation`.
Shape2DRef Fence::footprint() const {
    const float length = 2.0f * half_span().length() - FOOTPRINT_SHORTENING;
    return std::make_shared<RectangleShape2D>(Vector2(length, BODY_THICKNESS));
}

double Fence::footprint_rotation() const {
    return static_cast<double>(half_span().angle());
}

void Fence::_build_body() {
    const float length = 2.0f * half_span().length() - BODY_SHORTENING;
    _add_body_shape(LAYER_STRUCTURES, std::make_shared<RectangleShape2D>(Vector2(length, BODY_THICKNESS)),
                    footprint_rotation());
}

// Distance from the point to the fence's centre line, not to its middle, so a long fence can be
// picked near its ends. The point is first lowered by PICK_LIFT, which lets a click on the raised
// art count as one on the ground line.
double Fence::pick_distance(Vector2 point) const {
    const Vector2 p = point - get_global_position() + Vector2(0.0f, PICK_LIFT);
    const Vector2 half = half_span();
    const Vector2 from = -half;
    const Vector2 span = half * 2.0f;
    const float length_squared = span.length_squared();
    // Clamping keeps the nearest point between the ends. With a half span of (32, 0) and p at (44,
    // 5), t is 1.19 and becomes 1, so the distance is 13, measured from the end at (32, 0). A span
    // of zero length would otherwise divide by zero.
    const float t =
        length_squared > 0.0f ? std::clamp((p - from).dot(span) / length_squared, 0.0f, 1.0f) : 0.0f;
    return static_cast<double>(p.distance_to(from + span * t));
}

std::array<Vector2, 3> Fence::post_points() const {
    const Vector2 half = half_span();
    return {-half, Vector2(), half};
}

// A repeatable hash of the post's local point and the facing, so rebuilding a fence gives the same
// shades. The middle post at facing 0 hashes to 0 and gets 0.94.
float Fence::post_shade(Vector2 point) const {
    const double wave =
        std::sin(12.9898 * point.x + 78.233 * point.y + static_cast<double>(facing)) * 43758.5;
    // The fractional part as x - floor(x), so that the shade stays within 0.94 to 1.02 for negative x too.
    return static_cast<float>(0.94 + 0.08 * (wave - std::floor(wave)));
}

void Fence::_build_art() {
    // Each post and span sorts among the actors by its own ground line.
    set_y_sort_enabled(true);
    const std::array<Vector2, 3> points = post_points();
    for (int i = 0; i < 2; ++i) {
        auto* rails = new Rails();
        rails->setup(points[static_cast<size_t>(i)], points[static_cast<size_t>(i + 1)]);
        add_child(rails);
        _rails.push_back(rails);
    }
    std::shared_ptr<Texture2D> picture = ResourceLoader::load<Texture2D>(POST);
    const Vector2 size = picture ? picture->get_size() : Vector2(8.0f, 24.0f);
    const float scale = size.y > 0.0f ? POST_HEIGHT / size.y : 1.0f;
    for (const Vector2& at : points) {
        auto* post = new Sprite2D();
        post->set_name("Post");
        post->set_texture(picture);
        post->set_texture_filter(Texture2D::FILTER_NEAREST);
        post->set_centered(false);
        // Puts the bottom centre of the picture on the post's origin. Sorting then uses the foot,
        // and scaling the height in `play_built` grows the post out of the ground.
        post->set_offset(Vector2(-size.x / 2.0f, -size.y));
        post->set_scale(Vector2(scale, scale));
        post->set_position(at);
        const float shade = post_shade(at);
        // Self modulate leaves the ordinary modulate free, so a tint on the whole fence multiplies
        // with the shade and does not replace it.
        post->set_self_modulate(Color(shade, shade, shade));
        add_child(post);
        _posts.push_back(post);
    }
}

void Fence::play_built() {
    Structure::play_built();
    for (size_t n = 0; n < _posts.size(); ++n) {
        Sprite2D* post = _posts[n];
        // The full scale has to be read before the post is flattened, since it is the tween's
        // goal.
        const Vector2 full = post->get_scale();
        post->set_scale(Vector2(full.x, 0.0f));
        if (std::shared_ptr<Tween> rise = post->create_tween()) {
            // Posts start 0.06 seconds apart, so the third starts at 0.12 and settles at 0.42. The
            // rails fade in between 0.14 and 0.32, while the posts are still rising.
            rise->tween_interval(0.06 * static_cast<double>(n));
            rise->tween_property(post, "scale", full, 0.3)
                ->set_trans(Tween::TRANS_BACK)
                ->set_ease(Tween::EASE_OUT);
        }
    }
    for (Rails* rails : _rails) {
        rails->set_modulate(Color(1.0f, 1.0f, 1.0f, 0.0f));
        if (std::shared_ptr<Tween> fade = rails->create_tween()) {
            fade->tween_interval(0.14);
            fade->tween_property(rails, "modulate", Color(1.0f, 1.0f, 1.0f, 1.0f), 0.18);
        }
    }
    const Vector2 half = half_span();
    // Components of the half span can have either sign; sorting them keeps the dust's rectangle
    // positive in size. A half span of (32, 0) gives x from -38 to 38 and y from -4 to 4.
    const Vector2 low(std::min(-half.x, half.x), std::min(-half.y, half.y));
    const Vector2 high(std::max(-half.x, half.x), std::max(-half.y, half.y));
    const Rect2 extent(low.x - 6.0f, low.y - 4.0f, high.x - low.x + 12.0f, high.y - low.y + 8.0f);
    CombatFx::dust(_effects_host(), get_position(), extent, 16);
}

void Fence::_scatter(Vector2 direction) {
    Structure::_scatter(direction);
    Node* host = _effects_host();
    // A fence leaves only by dismantling, so with no push the chips fly straight up.
    const Vector2 way = (direction + Vector2(0.0f, -0.8f)).normalized();
    CombatFx::wood_chips(host, get_position(), 18.0, way, 18);
    // The planks are placed around the fence's own position, so as its children they would be
    // shifted by it twice and would go when it is freed.
    if (host == this) return;
    Pcg32& rng = Random::shared();
    std::shared_ptr<Texture2D> plank = ResourceLoader::load<Texture2D>(RAIL);
    const Vector2 size = plank ? plank->get_size() : Vector2(16.0f, 4.0f);
    const Vector2 half = half_span();
    for (int i = 0; i < 4; ++i) {
        const auto length = static_cast<float>(rng.randf_range(14.0, 26.0));
        // Each plank comes to rest within 80% of the half span either side of the middle, slightly
        // scattered, and starts 10 to 30 above that spot.
        const Vector2 rest = get_position() + half * static_cast<float>(rng.randf_range(-0.8, 0.8)) +
                             Vector2(static_cast<float>(rng.randf_range(-6.0, 6.0)),
                                     static_cast<float>(rng.randf_range(0.0, 8.0)));
        const auto above = static_cast<float>(rng.randf_range(10.0, 30.0));
        const double angle = static_cast<double>(half.angle()) + rng.randf_range(-0.3, 0.3);
        const double drop = rng.randf_range(0.28, 0.4);
        const double turn = rng.randf_range(-1.4, 1.4);
        const double still = rng.randf_range(1.5, 2.5);
        auto* piece = new Sprite2D();
        piece->set_name("Plank");
        piece->set_texture(plank);
        piece->set_texture_filter(Texture2D::FILTER_NEAREST);
        // Dividing by the picture's size turns wanted lengths into scales: a plank 24 long from a
        // picture 16 wide is scaled by 1.5.
        piece->set_scale(Vector2(length / size.x, Rails::THICKNESS / size.y));
        piece->set_position(rest - Vector2(0.0f, above));
        piece->set_rotation(angle);
        host->add_child(piece);
        std::shared_ptr<Tween> fall = piece->create_tween();
        if (!fall) continue;
        // It lies still only once both its drop and its turn are done.
        fall->set_parallel(true);
        fall->tween_property(piece, "position", rest, drop)
            ->set_trans(Tween::TRANS_BOUNCE)
            ->set_ease(Tween::EASE_OUT);
        fall->tween_property(piece, "rotation", angle + turn, 0.35);
        // In a parallel tween each later step needs `chain` to wait for the ones before it. Rest,
        // fade and removal thus follow in turn, and a plank lasts between 2.65 and 3.7 seconds.
        fall->chain()->tween_interval(still);
        fall->chain()->tween_property(piece, "modulate", Color(1.0f, 1.0f, 1.0f, 0.0f), 0.8);
        fall->chain()->tween_callback([piece] { piece->queue_free(); });
    }
}
