#pragma once

#include <memory>
#include <vector>

#include "engine/core/curve.h"
#include "engine/core/signal.h"
#include "engine/render/gradient.h"
#include "engine/render/texture2d.h"
#include "engine/scene/node2d.h"

// A software particle emitter: sparks, embers, chips and smoke. Particles simulate on frames (they are
// presentation), drawing their randomness from the shared unseeded generator. Each of the `amount`
// slots is released once per `lifetime` cycle, at its own moment: spread evenly over the cycle, or all
// at its start with explosiveness 1.
class CPUParticles2D : public Node2D {
    QCLASS(CPUParticles2D, Node2D)
public:
    enum EmissionShape {
        EMISSION_SHAPE_POINT,
        EMISSION_SHAPE_SPHERE,
        EMISSION_SHAPE_RECTANGLE,
        EMISSION_SHAPE_POINTS
    };

    struct Particle {
        Vector2 position;  // the emitter's coordinates, or the canvas's with local_coords off
        Vector2 velocity;
        float rotation = 0.0f;          // radians
        float angular_velocity = 0.0f;  // degrees per second
        float damping = 0.0f;
        float orbit_velocity = 0.0f;  // turns per second
        float scale = 1.0f;
        float age = 0.0f;
        float life = 1.0f;
        Color initial_color{1, 1, 1, 1};
        bool active = false;
    };

    CPUParticles2D();

    bool is_emitting() const { return _emitting; }
    // Starting again after a finished one-shot begins a fresh burst.
    void set_emitting(bool emitting);
    // Drops every particle and begins a fresh cycle, emitting.
    void restart();

    int get_amount() const { return _amount; }
    void set_amount(int amount);
    double get_lifetime() const { return _lifetime; }
    void set_lifetime(double seconds) { _lifetime = seconds > 0.001 ? seconds : 0.001; }
    // Each particle's life is shortened at random by up to this share (0..1).
    float lifetime_randomness = 0.0f;
    bool get_one_shot() const { return _one_shot; }
    void set_one_shot(bool one_shot) { _one_shot = one_shot; }
    float get_explosiveness() const { return _explosiveness; }
    void set_explosiveness(float e) { _explosiveness = std::clamp(e, 0.0f, 1.0f); }
    // Seconds simulated at once whenever emission starts, so a fire's smoke is already up.
    double preprocess = 0.0;
    // On: particles follow the emitter. Off: they stay where they were released.
    bool local_coords = false;

    EmissionShape emission_shape = EMISSION_SHAPE_POINT;
    Vector2 emission_rect_extents{1, 1};  // half extents
    float emission_sphere_radius = 1.0f;
    std::vector<Vector2> emission_points;

    Vector2 direction{1, 0};
    float spread = 45.0f;  // degrees either side of the direction
    float initial_velocity_min = 0.0f, initial_velocity_max = 0.0f;
    Vector2 gravity{0, 980};
    float damping_min = 0.0f, damping_max = 0.0f;
    float angular_velocity_min = 0.0f, angular_velocity_max = 0.0f;
    float angle_min = 0.0f, angle_max = 0.0f;  // degrees
    float orbit_velocity_min = 0.0f, orbit_velocity_max = 0.0f;
    float scale_amount_min = 1.0f, scale_amount_max = 1.0f;
    // Multiplies the scale over a particle's life (0..1); none keeps it.
    std::shared_ptr<Curve> scale_amount_curve;
    Color color{1, 1, 1, 1};
    // The colour over a particle's life, and a ramp an initial colour is picked from at random.
    std::shared_ptr<Gradient> color_ramp;
    std::shared_ptr<Gradient> color_initial_ramp;
    // None draws each particle as a square of its scale in pixels.
    std::shared_ptr<Texture2D> texture;

    // Advances the emitter by `delta` seconds (the frame's process does this).
    void advance(double delta);
    int get_active_count() const;
    const std::vector<Particle>& get_particles() const { return _particles; }

    // Emitted once when a one-shot burst's last particle is gone.
    Signal<> finished;

    void _enter_tree() override;
    void _process(double delta) override;
    void _draw() override;
    static void _bind(ClassInfo& info);

private:
    void _step(double delta);
    void _spawn(Particle& p);
    void _begin_cycle();

    std::vector<Particle> _particles;
    int _amount = 8;
    double _lifetime = 1.0;
    bool _one_shot = false;
    float _explosiveness = 0.0f;
    bool _emitting = true;
    double _cycle_time = 0.0;  // seconds into the current cycle
    bool _first_cycle_done = false;
    bool _preprocess_pending = true;
    std::vector<bool> _released;  // which slots have been released this cycle
};
