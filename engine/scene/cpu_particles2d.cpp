/*
 * Simulates a fixed pool of particle slots and draws the live ones as textured quads. Time enters
 * through advance, which cuts it into pieces for _step; that moves live particles, then releases
 * slots whose moment in the cycle has come, filling them through _spawn. The cycle clock and the
 * per-slot released flags are shared by these steps and reset by _begin_cycle. _draw only reads
 * the pool, so a redraw is queued after each processed frame.
 */
#include "engine/scene/cpu_particles2d.h"

#include <cmath>

#include "engine/core/math_funcs.h"
#include "engine/core/random.h"

QCLASS_IMPL(CPUParticles2D)

void CPUParticles2D::_bind(ClassInfo& info) {
    info.property("emitting", &CPUParticles2D::is_emitting, &CPUParticles2D::set_emitting);
    info.property("amount", &CPUParticles2D::get_amount, &CPUParticles2D::set_amount);
    info.property("lifetime", &CPUParticles2D::get_lifetime, &CPUParticles2D::set_lifetime);
    info.property("one_shot", &CPUParticles2D::get_one_shot, &CPUParticles2D::set_one_shot);
    info.property("explosiveness", &CPUParticles2D::get_explosiveness, &CPUParticles2D::set_explosiveness);
    info.property("color", &CPUParticles2D::color);
}

CPUParticles2D::CPUParticles2D() {
    // Sizes both slot arrays before the first _step, which indexes them up to _amount.
    set_amount(_amount);
}

// Drops every live particle and rewinds the clock. The floor of 1 also keeps _step from dividing
// by zero when it spaces the releases.
void CPUParticles2D::set_amount(int amount) {
    _amount = std::max(1, amount);
    _particles.assign(static_cast<size_t>(_amount), Particle());
    _released.assign(static_cast<size_t>(_amount), false);
    _cycle_time = 0.0;
}

// Leaves live particles alone and only marks the preprocess run as due; advance performs it later,
// with the settings in force by then.
void CPUParticles2D::_begin_cycle() {
    _cycle_time = 0.0;
    _first_cycle_done = false;
    std::fill(_released.begin(), _released.end(), false);
    _preprocess_pending = true;
}

void CPUParticles2D::set_emitting(bool emitting) {
    if (emitting == _emitting) return;
    _emitting = emitting;
    // A finished burst, or an emitter switched back on, starts its cycle over.
    if (emitting) _begin_cycle();
}

// Unlike set_emitting(true), this also works while already emitting, and it removes the particles
// still in flight.
void CPUParticles2D::restart() {
    for (Particle& p : _particles) p.active = false;
    _emitting = true;
    _begin_cycle();
    queue_redraw();
}

int CPUParticles2D::get_active_count() const {
    int n = 0;
    for (const Particle& p : _particles) n += p.active ? 1 : 0;
    return n;
}

void CPUParticles2D::_enter_tree() {
    queue_redraw();
}

void CPUParticles2D::_process(double delta) {
    advance(delta);
    queue_redraw();
}

void CPUParticles2D::advance(double delta) {
    if (_preprocess_pending) {
        _preprocess_pending = false;
        // Simulated in frame-sized steps so the fast early motion is not skipped over.
        for (double left = _emitting ? preprocess : 0.0; left > 0.0; left -= 1.0 / 30.0)
            _step(std::min(left, 1.0 / 30.0));
    }
    // A long frame is cut into pieces no longer than a cycle, so no slot's release is missed.
    while (delta > 0.0) {
        // _step wraps its clock at most once, so with a lifetime of 1 a delta of 2.5 runs as 1, 1
        // and 0.5.
        double piece = std::min(delta, _lifetime);
        _step(piece);
        delta -= piece;
    }
}

void CPUParticles2D::_spawn(Particle& p) {
    Pcg32& rng = Random::shared();
    Vector2 at;
    switch (emission_shape) {
        case EMISSION_SHAPE_SPHERE: {
            double angle = rng.randf() * Math::TAU;
            // The square root spreads points evenly over the disc instead of crowding its centre.
            float r = emission_sphere_radius * static_cast<float>(std::sqrt(rng.randf()));
            at = Vector2(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))) * r;
            break;
        }
        case EMISSION_SHAPE_RECTANGLE:
            at = Vector2(
                static_cast<float>(rng.randf_range(-emission_rect_extents.x, emission_rect_extents.x)),
                static_cast<float>(rng.randf_range(-emission_rect_extents.y, emission_rect_extents.y)));
            break;
        case EMISSION_SHAPE_POINTS:
            if (!emission_points.empty())
                at = emission_points[static_cast<size_t>(
                    rng.randi_range(0, static_cast<int64_t>(emission_points.size()) - 1))];
            break;
        default:
            break;
    }
    // Spread counts to either side of the direction: 45 gives a cone 90 degrees wide.
    double turn = Math::deg_to_rad(rng.randf_range(-spread, spread));
    Vector2 dir = direction.length_squared() > 0.0f ? direction.normalized() : Vector2(1, 0);
    Vector2 vel =
        dir.rotated(turn) * static_cast<float>(rng.randf_range(initial_velocity_min, initial_velocity_max));
    float angle = static_cast<float>(Math::deg_to_rad(rng.randf_range(angle_min, angle_max)));
    // World-space particles take the emitter's transform once, at birth, and do not follow it
    // afterwards. The velocity goes through the basis alone, since the emitter's position must not
    // add to it.
    if (!local_coords) {
        Transform2D g = get_global_transform();
        at = g.xform(at);
        vel = g.basis_xform(vel);
        angle += static_cast<float>(g.get_rotation());
    }
    p.position = at;
    p.velocity = vel;
    p.rotation = angle;
    p.angular_velocity = static_cast<float>(rng.randf_range(angular_velocity_min, angular_velocity_max));
    p.damping = static_cast<float>(rng.randf_range(damping_min, damping_max));
    p.orbit_velocity = static_cast<float>(rng.randf_range(orbit_velocity_min, orbit_velocity_max));
    p.scale = static_cast<float>(rng.randf_range(scale_amount_min, scale_amount_max));
    // Randomness only shortens a life: lifetime 2 with randomness 0.5 gives 1 to 2. No life
    // outlasts a cycle, so a slot's particle is due to end by the time its turn returns.
    p.life =
        static_cast<float>(_lifetime * (1.0 - rng.randf() * std::clamp(lifetime_randomness, 0.0f, 1.0f)));
    p.initial_color =
        color_initial_ramp ? color_initial_ramp->sample(static_cast<float>(rng.randf())) : Color(1, 1, 1, 1);
    p.age = 0.0f;
    p.active = true;
}

void CPUParticles2D::_step(double delta) {
    float dt = static_cast<float>(delta);
    // The orbit centre has to be in the same space as the stored positions.
    Vector2 centre = local_coords ? Vector2() : get_global_transform().origin;
    for (Particle& p : _particles) {
        if (!p.active) continue;
        p.age += dt;
        if (p.age >= p.life) {
            p.active = false;
            continue;
        }
        // Orbit velocity counts whole turns per unit of time, so 0.5 is half a circle. It swings
        // the position only; the velocity keeps its heading.
        if (p.orbit_velocity != 0.0f)
            p.position = centre + (p.position - centre).rotated(p.orbit_velocity * Math::TAU * delta);
        p.velocity += gravity * dt;
        // Damping takes a fixed amount off the speed and stops at zero, never reversing it: speed
        // 10, damping 30 and a dt of 0.1 leave 7.
        if (p.damping > 0.0f) {
            float speed = p.velocity.length();
            float slowed = std::max(0.0f, speed - p.damping * dt);
            p.velocity = speed > 0.0f ? p.velocity * (slowed / speed) : Vector2();
        }
        p.position += p.velocity * dt;
        p.rotation += static_cast<float>(Math::deg_to_rad(p.angular_velocity)) * dt;
    }
    // With lifetime 1 and 4 slots, explosiveness 0 releases at 0, 0.25, 0.5 and 0.75;
    // explosiveness 1 releases all at 0.
    double spacing = _lifetime * (1.0 - _explosiveness) / _amount;
    // Releases the free slots whose moment comes before `until`; `now` is the step's end on the same clock.
    auto release = [&](double until, double now) {
        for (int i = 0; i < _amount; ++i) {
            double moment = spacing * i;
            if (_released[i] || moment >= until) continue;
            _released[i] = true;
            Particle& p = _particles[i];
            _spawn(p);
            // Released part-way through the step: it has already lived the rest of it.
            p.age = static_cast<float>(now - std::max(moment, _cycle_time));
            // Catches up in a straight line at launch velocity, because the movement loop above
            // ran before this particle existed.
            p.position += p.velocity * p.age;
        }
    };
    double end = _cycle_time + delta;
    // The limit stops at the cycle's end but ages count to the step's end: from 0.9 with delta 0.3
    // and lifetime 1, a slot due at 0.95 starts at age 0.25.
    if (_emitting && !(_one_shot && _first_cycle_done)) release(std::min(end, _lifetime), end);
    if (end >= _lifetime) {
        // The cycle ends inside this step: the next one starts with every slot free again.
        end -= _lifetime;
        // Must be zero before the second release, which takes it as the earliest birth time; a
        // leftover 0.9 would give the new cycle's particles negative ages.
        _cycle_time = 0.0;
        _first_cycle_done = true;
        std::fill(_released.begin(), _released.end(), false);
        if (_emitting && !_one_shot) release(end, end);
    }
    _cycle_time = end;
    if (_one_shot && _first_cycle_done && _emitting && get_active_count() == 0) {
        // Cleared before the signal, so a handler calling set_emitting(true) begins a new cycle
        // instead of returning early.
        _emitting = false;
        finished.emit();
    }
}

void CPUParticles2D::_draw() {
    // World-space positions already include the node's transform, so its inverse cancels it for
    // drawing.
    if (!local_coords) draw_set_transform_matrix(get_global_transform().affine_inverse());
    Vector2 base = texture ? texture->get_size() : Vector2(1, 1);
    static const std::vector<Vector2> uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::vector<Vector2> corners(4);
    std::vector<Color> tint(1);
    for (const Particle& p : _particles) {
        if (!p.active) continue;
        float t = p.life > 0.0f ? p.age / p.life : 1.0f;
        float s = p.scale * (scale_amount_curve ? scale_amount_curve->sample(t) : 1.0f);
        Vector2 half = base * (0.5f * s);
        // Half the quad's width and height as rotated axes; the corners built from them follow the
        // order of uvs.
        Vector2 ax = Vector2(half.x, 0).rotated(p.rotation), ay = Vector2(0, half.y).rotated(p.rotation);
        corners[0] = p.position - ax - ay;
        corners[1] = p.position + ax - ay;
        corners[2] = p.position + ax + ay;
        corners[3] = p.position - ax + ay;
        tint[0] = color * p.initial_color * (color_ramp ? color_ramp->sample(t) : Color(1, 1, 1, 1));
        draw_primitive(corners, tint, uvs, texture);
    }
}
