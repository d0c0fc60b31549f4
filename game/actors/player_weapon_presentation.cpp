// How the weapon draws the held tool over the classic figure: the arm rig, the tool in its socket, the
// draw-in after a flourish, the blade's trail and the figure's arm shader.

#include <algorithm>
#include <cmath>

#include "engine/core/math_funcs.h"
#include "engine/io/resource_loader.h"
#include "engine/render/atlas_texture.h"
#include "engine/render/shader_material.h"
#include "engine/scene/animated_sprite2d.h"
#include "engine/scene/polygon2d.h"
#include "engine/scene/sprite2d.h"
#include "game/actors/player_animation.h"
#include "game/actors/player_hands.h"
#include "game/actors/player_weapon.h"
#include "game/actors/weapon_trail.h"

// Turns a swing time into a drawn arm, hand, tool and ribbon. Drawing first refreshes a cache of
// joints, outlines and textures when the figure's frame, octant or walking state has changed, then
// takes a keyed hand point and blade angle, limits the hand to the arm's reach and solves the
// elbow from it. The geometry stays in frame pixels until PIVOT is subtracted, and the node wears
// the figure's own transform. The parts must be built before anything is drawn, and the cache must
// be valid before a key pose is asked for. The hand and angle last drawn are kept as the start of
// a chained swing.
const std::array<StringName, 5> PlayerWeapon::UNDERLAY_VIEWS = {
    StringName("e"), StringName("se"), StringName("s"), StringName("ne"), StringName("n")};

namespace {

// The upper arm is as wide at both ends; the forearm narrows toward the grip. Each reaches a little past
// both of its joints so that no gap opens at the elbow when the two turn apart.
constexpr double UPPER_WIDTH = 15.0;
constexpr double UPPER_OVERLAP = 4.0;
// bone_outline lays a width out to both sides of the bone's axis, so 14 here makes the elbow end
// 28 pixels across.
constexpr double FOREARM_ELBOW_WIDTH = 14.0;
constexpr double FOREARM_GRIP_WIDTH = 9.0;
constexpr double FOREARM_OVERLAP = 2.0;
// The draw-in starts the tool this small and this far turned back.
constexpr double DRAW_START_SCALE = 0.55;
constexpr double DRAW_TURN = 1.1;
// Sample times closer than this draw no ribbon.
constexpr double TRAIL_MIN_SPAN = 0.004;

const StringName VIEW_E("e");

// Cubic Hermite curve from p0 at u = 0 to p1 at u = 1. The tangents m0 and m1 are changes per
// whole unit of u, not per second, so neighbouring pieces of different length need them rescaled
// to keep the same speed.
template <typename T>
T hermite(T p0, T p1, T m0, T m1, double u) {
    double u2 = u * u, u3 = u2 * u;
    return p0 * static_cast<float>(2 * u3 - 3 * u2 + 1) + m0 * static_cast<float>(u3 - 2 * u2 + u) +
           p1 * static_cast<float>(-2 * u3 + 3 * u2) + m1 * static_cast<float>(u3 - u2);
}

// Angles take this version, which keeps the weights in double instead of narrowing them to float
// as the vector form does.
template <>
double hermite(double p0, double p1, double m0, double m1, double u) {
    double u2 = u * u, u3 = u2 * u;
    return p0 * (2 * u3 - 3 * u2 + 1) + m0 * (u3 - 2 * u2 + u) + p1 * (-2 * u3 + 3 * u2) + m1 * (u3 - u2);
}

// A quarter turn that takes (1, 0) to (0, -1), which is upward here since y grows downward.
Vector2 perp(Vector2 v) {
    return Vector2(v.y, -v.x);
}

Vector2 unit_or(Vector2 v, Vector2 fallback) {
    return v.length_squared() > 0.0f ? v.normalized() : fallback;
}

// Every corner taken rigidly with the bone from (s0, s1) to (t0, t1), into the weapon's space.
std::vector<Vector2> deform(const std::array<Vector2, 4>& outline, Vector2 s0, Vector2 s1, Vector2 t0,
                            Vector2 t1) {
    // Only a rotation and a move are applied, never a stretch, so the far end meets t1 only when
    // both bones have the same length. The joints must therefore come from solve_elbow, or be the
    // painted ones.
    double turn = (s1 - s0).angle_to(t1 - t0);
    std::vector<Vector2> out(outline.size());
    for (size_t i = 0; i < outline.size(); ++i)
        out[i] = t0 + (outline[i] - s0).rotated(turn) - PlayerWeapon::PIVOT;
    return out;
}

std::vector<Vector2> shifted(const std::array<Vector2, 4>& outline, Vector2 by) {
    std::vector<Vector2> out(outline.size());
    for (size_t i = 0; i < outline.size(); ++i) out[i] = outline[i] + by;
    return out;
}

}  // namespace

// The corners go round the quad in a fixed order: both sides of a, then both sides of b. Polygon
// and texture outlines are both built here, so corner i of one belongs to corner i of the other.
// Two joints at the same point are given the x axis as their direction.
std::array<Vector2, 4> PlayerWeapon::bone_outline(Vector2 a, Vector2 b, double width_a, double width_b,
                                                  double overlap) {
    Vector2 u = unit_or(b - a, Vector2(1, 0));
    Vector2 n(u.y, -u.x);
    auto wa = static_cast<float>(width_a), wb = static_cast<float>(width_b), o = static_cast<float>(overlap);
    return {a - u * o + n * wa, a - u * o - n * wa, b + u * o - n * wb, b + u * o + n * wb};
}

// With bones of 40 and 30 the hand may lie between 10.25 and 69.5 pixels from the shoulder. A
// point 100 away is pulled in to 69.5 and one 5 away is pushed out to 10.25, along the same line.
Vector2 PlayerWeapon::reach_limit(Vector2 k, Vector2 shoulder, double upper, double lower) {
    Vector2 r = k - shoulder;
    double reach = upper + lower - 0.5;
    double len = r.length();
    if (len > reach && len > 0.0) {
        // The reach is floored at zero because bones totalling under half a pixel would otherwise
        // give a negative factor and throw the hand to the other side of the shoulder.
        r *= static_cast<float>(std::max(reach, 0.0) / len);
        len = std::max(reach, 0.0);
    }
    double fold = std::abs(upper - lower) + 0.25;
    if (len < fold) {
        // A hand right on the shoulder has no way out of its own; it goes out along the x axis.
        Vector2 dir = len > 0.0 ? r / static_cast<float>(len) : Vector2(1, 0);
        r = dir * static_cast<float>(fold);
    }
    return shoulder + r;
}

// The law of cosines gives how far along the shoulder-to-hand line the elbow sits, and the rest of
// the upper bone becomes its sideways bend. Two bones of 50 with the hand 60 away give along = 30
// and bend = 40.
Vector2 PlayerWeapon::solve_elbow(Vector2 shoulder, Vector2 hand, double upper, double lower,
                                  Vector2 source_elbow, Vector2 source_grip) {
    Vector2 r = hand - shoulder;
    // The floor avoids dividing by zero when the hand lies on the shoulder.
    double dist = std::max(static_cast<double>(r.length()), 0.001);
    double along = (upper * upper - lower * lower + dist * dist) / (2 * dist);
    // For a hand beyond reach the difference turns negative, and its square root would be NaN; the
    // floor puts the elbow on the line instead. Callers limit the hand first so that the bones
    // keep their lengths.
    double bend = std::sqrt(std::max(0.0, upper * upper - along * along));
    Vector2 f = r / static_cast<float>(dist);
    // A painted arm held dead straight has no side of its own; it bends like one bent a little clockwise,
    // so the bones keep their lengths.
    double side =
        (source_elbow - shoulder).dot(perp(unit_or(source_grip - shoulder, Vector2(1, 0)))) < 0 ? -1.0 : 1.0;
    return shoulder + f * static_cast<float>(along) + perp(f) * static_cast<float>(bend * side);
}

void PlayerWeapon::_build_parts() {
    // The trail pointer doubles as the mark that the rig exists, so a second call adds no second
    // set of children.
    if (_trail) return;
    // Every image of the rig is drawn scaled down with the figure: smooth, with mipmaps.
    set_texture_filter(Texture2D::FILTER_LINEAR_MIPMAP);
    _arm_material = ShaderMaterial::load(ARM_SHADER);
    _arm_material->set_shader_texture("underlay", ResourceLoader::load<Texture2D>(UNDERLAY));
    // The arm shader goes only onto a classic figure; a full-view set keeps its own material, and
    // _holds_arm_shader then reports false.
    PlayerAnimation* figure = _figure.get();
    if (figure && figure->get_frames_sprite() && !figure->has_full_views())
        figure->get_frames_sprite()->set_material(_arm_material);

    _trail = new WeaponTrail();
    _trail->set_name("Trail");
    add_child(_trail);
    _upper = new Polygon2D();
    _upper->set_name("UpperArm");
    add_child(_upper);
    _forearm = new Polygon2D();
    _forearm->set_name("Forearm");
    add_child(_forearm);
    _socket = new Node2D();
    _socket->set_name("Socket");
    _tool = new Sprite2D();
    _tool->set_name("Tool");
    // Uncentred, the sprite's position is its image corner, which is what _apply_art counts on
    // when it offsets the image by the grip point.
    _tool->set_centered(false);
    _socket->add_child(_tool);
    add_child(_socket);
    // The tool sits behind the arm that holds it.
    move_child(_socket, 1);
    _hand = new Sprite2D();
    _hand->set_name("Hand");
    _hand->set_centered(false);
    _hand->set_region_enabled(true);
    add_child(_hand);
    for (Node2D* part :
         {static_cast<Node2D*>(_trail), static_cast<Node2D*>(_upper), static_cast<Node2D*>(_forearm), _socket,
          static_cast<Node2D*>(_tool), static_cast<Node2D*>(_hand)})
        part->set_physics_interpolated(false);
}

// Asks which material the sprite carries now, so the shader parameters are written only while the
// figure is really drawn with this one.
bool PlayerWeapon::_holds_arm_shader() const {
    PlayerAnimation* figure = _figure.get();
    return _arm_material && figure && figure->get_frames_sprite() &&
           figure->get_frames_sprite()->get_material() == _arm_material;
}

// The figure's own parts, not its matrix: taken apart again, a matrix would not give them back exactly.
void PlayerWeapon::_take_transform(Vector2 position, double rotation, Vector2 scale, double skew) {
    set_position(position);
    set_rotation(rotation);
    set_scale(scale);
    set_skew(skew);
}

// Hides the rig without freeing it and returns the node to an identity transform, so a later
// present can show it again. The last drawn hand and angle keep their values.
void PlayerWeapon::_present_nothing() {
    _take_transform(Vector2(), 0.0, Vector2(1, 1), 0.0);
    _upper->hide();
    _forearm->hide();
    _hand->hide();
    _socket->hide();
    _trail->clear();
}

void PlayerWeapon::present(double time) {
    if (!_trail) return;
    PlayerAnimation* figure = _figure.get();
    AnimatedSprite2D* sprite = figure ? figure->get_frames_sprite() : nullptr;
    std::shared_ptr<SpriteFrames> frames = sprite ? sprite->get_sprite_frames() : nullptr;
    // Over a full-view set the figure's own painting is the whole swing; without a painted classic frame
    // there is no arm to lay the rig on.
    if (!frames || figure->has_full_views()) {
        _present_nothing();
        return;
    }
    // A running swing moves the arm only while the figure holds a combat pose; otherwise the rig
    // rests although the clock goes on. Infinity compares as not active.
    bool active = time < _timing.duration && figure->is_combat_pose();
    // An invalid cache is prepared again on each draw, so a frame that had no atlas texture is
    // picked up as soon as it has one.
    if (!_pose.valid || _pose.animation != sprite->get_animation() || _pose.frame != sprite->get_frame() ||
        _pose.octant != figure->get_octant() || _pose.walking != figure->is_walking())
        _prepare_pose();
    if (!_pose.valid) {
        _present_nothing();
        return;
    }
    _take_transform(figure->get_position(), figure->get_rotation(), figure->get_scale(), figure->get_skew());
    set_z_index(_pose.back ? -1 : 1);
    // In a back view at rest the two bones are hidden, and they come out again for a swing.
    bool bones = active || !_pose.back;
    _upper->set_visible(bones);
    _forearm->set_visible(bones);
    _socket->show();
    if (_holds_arm_shader()) {
        // West is drawn with the mirrored east painting, so the facing alone cannot tell them
        // apart: a back octant together with the east view means west.
        bool west = _pose.back && figure->get_facing() == VIEW_E;
        _arm_material->set_shader_parameter("lifted", active && !west);
    }

    // At rest the joints are the painted ones, so the bones below are deformed by no turn at all.
    Vector2 shoulder = _pose.shoulder, hand = _pose.grip, elbow = _pose.elbow;
    double arm_turn = 0.0, angle = REST_ANGLE;
    if (active) {
        KeyPose k = key_pose(time);
        angle = k.angle;
        hand = reach_limit(k.hand, shoulder, _pose.upper, _pose.lower);
        elbow = solve_elbow(shoulder, hand, _pose.upper, _pose.lower, _pose.elbow, _pose.grip);
        // The hand image is already painted at the forearm's angle, so it is turned only by the
        // difference between the painted and the solved forearm.
        arm_turn = (_pose.grip - _pose.elbow).angle_to(hand - elbow);
    }
    // Stored at rest as well as in a swing, because swing() copies these values when it chains.
    _last_hand = hand;
    _last_angle = angle;
    _upper->set_polygon(deform(_pose.upper_outline, _pose.shoulder, _pose.elbow, shoulder, elbow));
    _forearm->set_polygon(deform(_pose.forearm_outline, _pose.elbow, _pose.grip, elbow, hand));

    _socket->set_position(hand - PIVOT);
    double d = std::clamp(_draw_in / DRAW_SECONDS, 0.0, 1.0);
    // Rises from 0 at d = 0 to 1 at d = 1 and overshoots on the way: at d = 0.5 it is 1 - 0.3625 +
    // 0.475 = 1.1125, which draws the tool at about 1.05 of its size before it settles. With no
    // flourish yet, the infinite clock clamps d to 1 and the tool is at full size.
    double e = 1 + 2.9 * std::pow(d - 1, 3) + 1.9 * std::pow(d - 1, 2);
    auto grow = static_cast<float>(DRAW_START_SCALE + (1 - DRAW_START_SCALE) * e);
    _socket->set_scale(Vector2(grow, grow));
    double twist = _art ? _art->twist : 0.0;
    // The turn-back fades by a smooth step: the full 1.1 radians at d = 0, 0.55 at the midpoint
    // and none at the end.
    _socket->set_rotation(angle + twist - (1 - (3 * d * d - 2 * d * d * d)) * DRAW_TURN);

    _hand->set_position(hand - PIVOT);
    _hand->set_rotation(arm_turn);
    // Shifts the image so that its grip point falls on the node's origin, which makes the hand
    // turn about the grip and not about its corner.
    _hand->set_offset(_pose.hand_corner - _pose.grip);
    _hand->set_visible(_pose.hand_visible || active);

    // Infinity puts the ribbon's oldest time after its newest, which clears the trail.
    _update_trail(active ? time : INF);
}

// Needs a figure with a frames sprite, which present has checked. The cache is emptied and its
// keys filled in before the atlas test, so on an early return it stays invalid and present hides
// the rig.
void PlayerWeapon::_prepare_pose() {
    ++_preparations;
    PlayerAnimation* figure = _figure.get();
    AnimatedSprite2D* sprite = figure->get_frames_sprite();
    _pose = PoseCache();
    _pose.animation = sprite->get_animation();
    _pose.frame = sprite->get_frame();
    _pose.octant = figure->get_octant();
    _pose.walking = figure->is_walking();
    auto atlas = std::dynamic_pointer_cast<AtlasTexture>(
        sprite->get_sprite_frames()->get_frame_texture(_pose.animation, _pose.frame));
    if (!atlas || !atlas->get_atlas()) return;
    _pose.valid = true;
    // Joints and rectangles are given within one frame; adding this corner turns them into
    // positions on the whole sheet.
    Vector2 corner = atlas->get_region().position;
    bool swapped = figure->is_hands_swapped();
    PlayerHands::HandRecord record = PlayerHands::pose(_pose.animation, _pose.frame, swapped);
    std::shared_ptr<Texture2D> sheet = atlas->get_atlas();
    // With the hands exchanged the clean sheet is preferred, and the frame's own sheet serves when
    // there is none.
    std::shared_ptr<Texture2D> clean = swapped ? PlayerHands::clean_sheet_texture(_pose.animation) : nullptr;
    if (clean) sheet = clean;

    _pose.grip = record.grip;
    _pose.shoulder = record.shoulder;
    _pose.elbow = record.elbow;
    _pose.hand_visible = record.visible;
    int o = _pose.octant;
    _pose.back = o >= 4 && o <= 6;
    Rect2 hand_rect = record.hand_rect;
    _pose.hand_corner = hand_rect.position;
    // These joints say where the bones' picture is taken from, while those in the cache say where
    // the bones are drawn. They differ only in the case below.
    Vector2 tex_shoulder = record.shoulder, tex_elbow = record.elbow, tex_grip = record.grip;
    if (_pose.back && figure->get_facing() == VIEW_E && !_pose.walking) {
        // Facing west the carried arm is the far one, mostly hidden by the body: its bones and hand are
        // textured from the near arm's painting instead.
        PlayerHands::HandRecord right = PlayerHands::pose(_pose.animation, _pose.frame, false);
        tex_shoulder = right.shoulder;
        tex_elbow = right.elbow;
        tex_grip = right.grip;
        hand_rect = right.hand_rect;
        // Keeps the near hand's image in the same place relative to the carried grip. With the
        // near grip at (100, 200), its rectangle at (90, 195) and the carried grip at (150, 210),
        // the corner becomes (140, 205).
        _pose.hand_corner = record.grip + (right.hand_rect.position - right.grip);
    }
    // The bone lengths are measured from the painting for each frame, and the reach limit and the
    // elbow both rely on them.
    _pose.upper = _pose.shoulder.distance_to(_pose.elbow);
    _pose.lower = _pose.elbow.distance_to(_pose.grip);
    _pose.upper_outline = bone_outline(_pose.shoulder, _pose.elbow, UPPER_WIDTH, UPPER_WIDTH, UPPER_OVERLAP);
    _pose.forearm_outline =
        bone_outline(_pose.elbow, _pose.grip, FOREARM_ELBOW_WIDTH, FOREARM_GRIP_WIDTH, FOREARM_OVERLAP);
    _upper->set_texture(sheet);
    _upper->set_uv(
        shifted(bone_outline(tex_shoulder, tex_elbow, UPPER_WIDTH, UPPER_WIDTH, UPPER_OVERLAP), corner));
    _forearm->set_texture(sheet);
    _forearm->set_uv(shifted(
        bone_outline(tex_elbow, tex_grip, FOREARM_ELBOW_WIDTH, FOREARM_GRIP_WIDTH, FOREARM_OVERLAP), corner));
    _hand->set_texture(sheet);
    _hand->set_region_rect(Rect2(hand_rect.position + corner, hand_rect.size));

    if (!_holds_arm_shader()) return;
    // The index in UNDERLAY_VIEWS is the column handed to the shader, so that list must keep the
    // order of the underlay image. A facing not in the list uses column 0.
    int column = 0;
    for (size_t i = 0; i < UNDERLAY_VIEWS.size(); ++i)
        if (UNDERLAY_VIEWS[i] == figure->get_facing()) column = static_cast<int>(i);
    // The shader gets the carried hand's own rectangle, even when the hand's texture was taken
    // from the near arm.
    const Rect2& bounds = record.hand_rect;
    _arm_material->set_shader_parameter("frame_origin", corner);
    _arm_material->set_shader_parameter("shoulder", _pose.shoulder);
    _arm_material->set_shader_parameter("elbow", _pose.elbow);
    _arm_material->set_shader_parameter("hand", _pose.grip);
    _arm_material->set_shader_parameter(
        "hand_bounds", Color(bounds.position.x, bounds.position.y, bounds.size.x, bounds.size.y));
    _arm_material->set_shader_parameter("view_column", column);
    _arm_material->set_shader_parameter("exchange_hands", swapped);
    _arm_material->set_shader_texture("underlay", ResourceLoader::load<Texture2D>(UNDERLAY));
    if (swapped) _arm_material->set_shader_texture("clean_sheet", sheet);
}

// Five curve pieces share their end points, so hand and blade never jump where one phase passes to
// the next. The joints come from the cached pose, which must be valid. The result is not yet
// limited to the arm's reach; callers do that.
PlayerWeapon::KeyPose PlayerWeapon::key_pose(double t) const {
    const Timing& tm = _timing;
    Vector2 s = _pose.shoulder;
    // The rig works on the figure's unmirrored side; the figure's own scale mirrors it.
    Vector2 aim = unit_or(Vector2(std::abs(_direction.x), _direction.y), Vector2(1, 0));
    // The hand is raised to the positive x side of the shoulder in a back view and to the negative
    // side otherwise.
    auto b = static_cast<float>(_pose.back ? 1 : -1);
    Vector2 start = _chained ? _chain_hand : _pose.grip;
    double start_angle = _chained ? _chain_angle : REST_ANGLE;
    Vector2 raised = s + Vector2(38 * b, -48);
    Vector2 cocked = raised + Vector2(5 * b, -5);
    // Contact points lie on a flattened ellipse whose centre is 17 pixels below the shoulder. An
    // aim of (1, 0) strikes 78 across and 17 down, straight down gives 66 below, and straight up
    // gives 32 above.
    Vector2 contact = s + Vector2(78 * aim.x, 49 * aim.y + 17);
    Vector2 follow = contact + tm.follow_reach;
    double contact_angle = std::atan2(aim.y, aim.x);
    double follow_angle = contact_angle + tm.follow_turn;
    double h = tm.cocked - tm.windup;
    KeyPose k;
    if (t < tm.windup) {
        double u = std::clamp(t / tm.windup, 0.0, 1.0);
        // Converts the next piece's starting tangent to this piece's length, so the hand crosses
        // the raised point without a change of speed. With a wind-up of 0.10 s and a cock 0.05 s
        // long the factor is 2. The angle below is scaled the same way.
        auto lead = static_cast<float>(tm.windup / h);
        k.hand = hermite(start, raised, (raised - start) * 1.5f, (cocked - raised) * lead, u);
        k.angle = hermite(start_angle, RAISED_ANGLE, 1.5 * (RAISED_ANGLE - start_angle),
                          (COCKED_ANGLE - RAISED_ANGLE) * tm.windup / h, u);
    } else if (t < tm.cocked) {
        double u = (t - tm.windup) / h;
        k.hand = hermite(raised, cocked, cocked - raised, Vector2(), u);
        k.angle = hermite(RAISED_ANGLE, COCKED_ANGLE, COCKED_ANGLE - RAISED_ANGLE, 0.0, u);
    } else if (t < tm.impact) {
        double u = (t - tm.cocked) / (tm.impact - tm.cocked);
        // The hand reaches contact already heading for the follow-through point, so the blow
        // carries on without a corner.
        Vector2 drive = unit_or(follow - cocked, Vector2()) * (contact - cocked).length() * 1.7f;
        k.hand = hermite(cocked, contact, Vector2(), drive, u);
        // Between the cock and the contact the blade arcs up.
        double lift = std::sin(Math::PI * u);
        // The squared sine lifts the hand by 30 pixels at the middle and has neither height nor
        // slope at the ends, so the joins with the neighbouring pieces are undisturbed.
        k.hand.y -= static_cast<float>(30 * lift * lift);
        k.angle = hermite(COCKED_ANGLE, contact_angle, 0.0, 1.7 * (contact_angle - COCKED_ANGLE), u);
    } else if (t < tm.follow) {
        double u = (t - tm.impact) / (tm.follow - tm.impact);
        k.hand = hermite(contact, follow, (follow - contact) * 2.0f, Vector2(), u);
        k.angle = hermite(contact_angle, follow_angle, 2 * (follow_angle - contact_angle), 0.0, u);
    } else {
        // Recovery always ends at the painted grip, even for a chained swing, and the clamp keeps
        // later times at rest there.
        double u = std::clamp((t - tm.follow) / (tm.duration - tm.follow), 0.0, 1.0);
        k.hand = hermite(follow, _pose.grip, Vector2(), Vector2(), u);
        k.angle = hermite(follow_angle, REST_ANGLE, 0.0, 0.0, u);
    }
    return k;
}

void PlayerWeapon::_update_trail(double time) {
    const Timing& tm = _timing;
    // The ribbon covers the last trail_span seconds, cut to the stretch from cock to
    // follow-through. With cocked 0.15, follow 0.30 and a span of 0.08, time 0.25 shows 0.17 to
    // 0.25, and time 0.36 only the remaining 0.28 to 0.30.
    double newest = std::min(time, tm.follow);
    double oldest = std::max(tm.cocked, time - tm.trail_span);
    // A tool without an image has no blade to leave a ribbon; a span of 0, or rest, leaves none either.
    if (!_art || _art->image.empty() || !(newest - oldest >= TRAIL_MIN_SPAN)) {
        _trail->clear();
        return;
    }
    auto scale = static_cast<float>(_art->scale);
    // Blade points are taken from the grip and scaled like the sprite, since the grip is what lies
    // on the hand.
    Vector2 heel = (_art->heel - _art->grip) * scale;
    Vector2 edge = (_art->edge - _art->grip) * scale;
    std::vector<Vector2> heels(TRAIL_SAMPLES), edges(TRAIL_SAMPLES);
    for (int i = 0; i < TRAIL_SAMPLES; ++i) {
        double ti = oldest + (newest - oldest) * i / (TRAIL_SAMPLES - 1);
        KeyPose k = key_pose(ti);
        // Uses the same reach limit as the drawn hand; without it the ribbon would part from the
        // blade wherever the keyed path leaves the arm's reach.
        Vector2 at = reach_limit(k.hand, _pose.shoulder, _pose.upper, _pose.lower) - PIVOT;
        double turn = k.angle + _art->twist;
        heels[static_cast<size_t>(i)] = at + heel.rotated(turn);
        edges[static_cast<size_t>(i)] = at + edge.rotated(turn);
    }
    // Opacity stays full until the follow-through ends and then falls smoothly to zero over one
    // span. The division is sound because a span of 0 has already returned above.
    double v = std::clamp((time - tm.follow) / tm.trail_span, 0.0, 1.0);
    _trail->set_color(tm.trail_color);
    _trail->show_arc(std::move(heels), std::move(edges), 1 - (3 * v * v - 2 * v * v * v));
}
