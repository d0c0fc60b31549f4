// The particle bursts of the combat effects: chips, leaves, ichor, sparks, dust and blood.

#include <memory>

#include "engine/core/random.h"
#include "engine/scene/cpu_particles2d.h"
#include "game/fx/combat_fx.h"

namespace {

std::shared_ptr<Gradient> ramp(std::vector<Gradient::Stop> stops) {
    return std::make_shared<Gradient>(std::move(stops));
}

// A particle's scale over its life, from `start` to `end` of its drawn scale.
std::shared_ptr<Curve> scale_over_life(float start, float end) {
    // Two points make a ramp over the life that multiplies the drawn scale: with 0.6 to 1.4, a
    // particle drawn at 0.5 grows from 0.3 to 0.7.
    auto curve = std::make_shared<Curve>();
    curve->add_point(0.0f, start);
    curve->add_point(1.0f, end);
    return curve;
}

// Takes doubles, since callers multiply the range by a `force` that is a double.
void velocity(CPUParticles2D* p, double low, double high) {
    p->initial_velocity_min = static_cast<float>(low);
    p->initial_velocity_max = static_cast<float>(high);
}

void damping(CPUParticles2D* p, float low, float high) {
    p->damping_min = low;
    p->damping_max = high;
}

void scale(CPUParticles2D* p, float low, float high) {
    p->scale_amount_min = low;
    p->scale_amount_max = high;
}

}  // namespace

// Callers must have checked the host and the amount, as neither is tested here. The burst is
// already in the tree when returned, and the caller then sets its look and motion. The host owns
// it until it finishes, so the pointer should not be kept.
CPUParticles2D* CombatFx::_burst(Node* host, Vector2 ground, double lift, int amount, double lifetime) {
    auto* p = new CPUParticles2D();
    p->set_amount(amount);
    p->set_lifetime(lifetime);
    p->set_one_shot(true);
    p->set_explosiveness(1.0f);
    p->lifetime_randomness = 0.35f;
    // Released particles stay where they fly, so a creature walking on does not drag its blood along.
    p->local_coords = false;
    p->set_physics_interpolated(false);
    p->emission_shape = CPUParticles2D::EMISSION_SHAPE_POINTS;
    // The emitter stands at the ground and only the release point is raised. With ground y at 100
    // and a lift of 30, the node is at 102 and particles start at 72.
    p->emission_points = {Vector2(0.0f, static_cast<float>(-lift))};
    p->finished.connect([p] { p->queue_free(); }, p);
    host->add_child(p);
    // Set after add_child, because a global position depends on the parent's transform.
    p->set_global_position(ground + Vector2(0.0f, 2.0f));
    return p;
}

void CombatFx::_emit_inside(CPUParticles2D* burst, Rect2 area, int count) {
    Pcg32& rng = Random::shared();
    // Drops the single release point that _burst put in, which would otherwise keep emitting from
    // the ground point. For smoke's area, y from -14 to -2 is stored as -16 to -4, which the
    // node's 2 px offset brings back to -14 to -2 from the ground.
    burst->emission_points.clear();
    // The burst stands 2 px below its ground point, and the area is measured from the ground point.
    for (int i = 0; i < count; ++i)
        burst->emission_points.push_back(
            Vector2(static_cast<float>(rng.randf_range(area.position.x, area.end().x)),
                    static_cast<float>(rng.randf_range(area.position.y, area.end().y)) - 2.0f));
}

void CombatFx::wood_chips(Node* host, Vector2 ground, double lift, Vector2 direction, int amount) {
    // One message covers both bursts below, since the replay calls this whole method again. The
    // amount travels as a whole number, which the replay clamps before use.
    _mirror("wood_chips", host, ground, Array{ground, lift, direction, amount});
    if (!host || amount < 1) return;
    CPUParticles2D* chips = _burst(host, ground, lift, amount, 0.55);
    chips->texture = shard();
    chips->direction = direction;
    chips->spread = 60.0f;
    velocity(chips, 55, 150);
    chips->gravity = Vector2(0, 340);
    damping(chips, 40, 90);
    chips->angular_velocity_min = -720.0f;
    chips->angular_velocity_max = 720.0f;
    chips->angle_min = -180.0f;
    chips->angle_max = 180.0f;
    scale(chips, 0.45f, 1.0f);
    // Each chip draws its own shade from this ramp at birth, while the next ramp darkens and fades
    // it with age.
    chips->color_initial_ramp = ramp({{0.0f, Color(1, 1, 1)}, {1.0f, Color(0.55f, 0.45f, 0.42f)}});
    chips->color_ramp = ramp({{0.0f, Color::hex_rgb(0xb09070)},
                              {0.6f, Color::hex_rgb(0x7d5f45)},
                              {1.0f, Color(0.3f, 0.22f, 0.17f, 0.0f)}});

    // A puff of sawdust rises with the chips; it keeps the emitter's ordinary gravity.
    CPUParticles2D* puff = _burst(host, ground, lift, 6, 0.6);
    puff->texture = soft_dot();
    puff->direction = direction;
    puff->spread = 80.0f;
    velocity(puff, 10, 35);
    damping(puff, 30, 50);
    scale(puff, 0.35f, 0.7f);
    puff->scale_amount_curve = scale_over_life(0.6f, 1.4f);
    puff->color_ramp =
        ramp({{0.0f, Color(0.75f, 0.62f, 0.48f, 0.35f)}, {1.0f, Color(0.55f, 0.45f, 0.38f, 0.0f)}});
}

void CombatFx::leaves(Node* host, Vector2 ground, Rect2 crown, Color color, int amount) {
    _mirror("leaves", host, ground, Array{ground, crown, color, amount});
    if (!host || amount < 1) return;
    CPUParticles2D* fall = _burst(host, ground, 0.0, amount, 1.6);
    // Leaves let go over the first quarter of their time, not all in one puff.
    fall->set_explosiveness(0.75f);
    // Twice as many points as leaves, so fewer of them start from the same spot. `crown` is
    // relative to the ground point, so a crown above it has negative y.
    _emit_inside(fall, crown, 2 * amount);
    fall->texture = shard();
    fall->direction = Vector2(0, 1);
    fall->spread = 40.0f;
    velocity(fall, 8, 30);
    fall->gravity = Vector2(0, 55);
    damping(fall, 12, 24);
    fall->angular_velocity_min = -260.0f;
    fall->angular_velocity_max = 260.0f;
    fall->angle_min = -180.0f;
    fall->angle_max = 180.0f;
    fall->orbit_velocity_min = -0.15f;
    fall->orbit_velocity_max = 0.15f;
    scale(fall, 0.8f, 1.5f);
    // The caller's colour gives the tint. The ramp stays white and changes only the alpha: full
    // for three quarters of a leaf's life, then fading to nothing.
    fall->color = color;
    fall->color_ramp =
        ramp({{0.0f, Color(1, 1, 1, 1)}, {0.75f, Color(1, 1, 1, 1)}, {1.0f, Color(1, 1, 1, 0)}});
}

void CombatFx::ichor(Node* host, Vector2 ground, double lift, Vector2 direction, int amount, double force) {
    _mirror("ichor", host, ground, Array{ground, lift, direction, amount, force});
    if (!host || amount < 1) return;
    CPUParticles2D* splash = _burst(host, ground, lift, amount, 0.5);
    splash->texture = soft_dot();
    splash->set_material(unshaded());
    splash->direction = direction;
    splash->spread = 42.0f;
    // Force scales both ends of the range: 1.0 gives 70 to 210, 0.5 gives 35 to 105. Gravity and
    // damping stay as they are, so a weaker hit also falls shorter.
    velocity(splash, 70 * force, 210 * force);
    splash->gravity = Vector2(0, 420);
    damping(splash, 60, 120);
    scale(splash, 0.12f, 0.3f);
    splash->scale_amount_curve = scale_over_life(1.0f, 0.25f);
    // The last colour is a darker ichor with no alpha, about (0.17, 0.5, 0.52). Red is cut most,
    // so the drops turn deeper teal as they vanish.
    const Color end(ICHOR.r * 0.4f, ICHOR.g * 0.5f, ICHOR.b * 0.6f, 0.0f);
    splash->color_ramp = ramp({{0.0f, Color(0.85f, 1.0f, 0.95f)}, {0.25f, ICHOR}, {1.0f, end}});
}

void CombatFx::sparks(Node* host, Vector2 ground, double lift, Vector2 direction) {
    // The direction is sent as given and turned round below on each peer. Sending the reversed one
    // would make the replay turn it back.
    _mirror("sparks", host, ground, Array{ground, lift, direction});
    if (!host) return;
    // The count is fixed at 10, so there is no amount to check or send.
    CPUParticles2D* burst = _burst(host, ground, lift, 10, 0.32);
    burst->texture = soft_dot();
    burst->set_material(additive());
    burst->direction = -direction;
    burst->spread = 70.0f;
    velocity(burst, 120, 260);
    burst->gravity = Vector2(0, 500);
    damping(burst, 100, 200);
    scale(burst, 0.08f, 0.16f);
    burst->color_ramp = ramp({{0.0f, Color(1.0f, 0.97f, 0.85f)},
                              {0.4f, Color(1.0f, 0.7f, 0.3f)},
                              {1.0f, Color(0.8f, 0.3f, 0.1f, 0.0f)}});
}

void CombatFx::dust(Node* host, Vector2 ground, Rect2 area, int amount, Color tint) {
    _mirror("dust", host, ground, Array{ground, area, amount, tint});
    if (!host || amount < 1) return;
    CPUParticles2D* cloud = _burst(host, ground, 0.0, amount, 1.1);
    // Replaces the ground point with spots across the area, two per particle, so the cloud rises
    // from a patch and not from one place.
    _emit_inside(cloud, area, 2 * amount);
    cloud->texture = soft_dot();
    cloud->direction = Vector2(0, -1);
    // 180 degrees to either side covers the whole circle, so the direction above does not narrow
    // the cloud.
    cloud->spread = 180.0f;
    velocity(cloud, 20, 70);
    // A slow rise: dust and smoke hang in the air before they thin out.
    cloud->gravity = Vector2(0, -12);
    damping(cloud, 50, 80);
    scale(cloud, 0.7f, 1.6f);
    cloud->scale_amount_curve = scale_over_life(0.5f, 1.6f);
    // Fades in over the first 12% of the life, to an alpha of 0.42, so the puffs do not pop into
    // view. with_alpha replaces the tint's own alpha, so passing a more transparent tint does not
    // thin the dust.
    cloud->color_ramp =
        ramp({{0.0f, tint.with_alpha(0.0f)}, {0.12f, tint.with_alpha(0.42f)}, {1.0f, tint.with_alpha(0.0f)}});
}

void CombatFx::smoke(Node* host, Vector2 ground) {
    // Smoke is dark dust, and travels to the clients as such.
    dust(host, ground, Rect2(-14, -14, 28, 12), 12, Color(0.18f, 0.12f, 0.24f));
}

void CombatFx::blood(Node* host, Vector2 ground, double lift, Vector2 direction, int amount, double force) {
    _mirror("blood", host, ground, Array{ground, lift, direction, amount, force});
    if (!host || amount < 1) return;
    CPUParticles2D* spray = _burst(host, ground, lift, amount, 0.7);
    spray->texture = soft_dot();
    spray->set_material(unshaded());
    spray->direction = direction;
    spray->spread = 70.0f;
    // A wide range, 60 to 260 at force 1.0, makes some drops fall close by while others fly far.
    velocity(spray, 60 * force, 260 * force);
    spray->gravity = Vector2(0, 520);
    damping(spray, 40, 100);
    scale(spray, 0.14f, 0.38f);
    // Drops shrink to 0.4 of their drawn scale as they fade: one drawn at 0.3 ends at 0.12.
    spray->scale_amount_curve = scale_over_life(1.0f, 0.4f);
    spray->color_ramp = ramp({{0.0f, Color(0.9f, 0.12f, 0.1f)},
                              {0.4f, Color(0.55f, 0.02f, 0.04f)},
                              {1.0f, Color(0.25f, 0.0f, 0.02f, 0.0f)}});
}
