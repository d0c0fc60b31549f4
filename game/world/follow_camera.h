#pragma once

#include "engine/core/gradient_noise.h"
#include "engine/core/object.h"
#include "engine/scene/camera2d.h"
#include "engine/scene/scene_tree.h"
#include "game/fx/camera_shake.h"
#include "game/services/dimension_manager.h"
#include "game/world/smoothed_vector.h"

// The world's camera. It follows its target smoothly between physics ticks with a short look-ahead in
// the direction of movement, and jumps instead of sweeping when the target is carried far in one tick.
// Its offset carries the shakes, kept apart from the followed position: a short tremor as the valley
// sinks into the Nightmare, trauma (a decaying noise shake) for impacts, and kicks that push the view a
// few pixels and spring back. The shakes are measured in screen pixels, so they look the same at any
// zoom, and the player's screen-shake setting scales them all.
class FollowCamera : public Camera2D, public CameraShake {
    QCLASS(FollowCamera, Camera2D)
public:
    // Its physics step samples the target after every other node has moved for the tick.
    static constexpr int PHYSICS_PRIORITY = 1 << 30;
    // The smoothing time of a kick's spring back.
    static constexpr double KICK_SMOOTH_TIME = 0.09;
    // The tremor swells over this many seconds before it dies away.
    static constexpr double TREMOR_SWELL = 0.06;

    FollowCamera();

    // The viewport's current camera when it is a follow camera, else nullptr: shakes are asked of it
    // only then.
    static FollowCamera* current(const SceneTree* tree = SceneTree::get_singleton());

    // Path to the followed node, from this camera (the world scene gives its local player); read once
    // on entering the tree.
    String target_path;
    // The point looked at, relative to the target.
    Vector2 target_offset{0.0f, -24.0f};

    // Tunables, kept within the bounds offered to a scene's author; a value that is not a number is
    // refused and the old one kept.
    double get_look_ahead_time() const { return _look_ahead_time; }
    void set_look_ahead_time(double seconds);
    double get_max_look_ahead() const { return _max_look_ahead; }
    void set_max_look_ahead(double px);
    double get_vertical_look_ahead() const { return _vertical_look_ahead; }
    void set_vertical_look_ahead(double share);
    double get_look_ahead_smooth_time() const { return _look_ahead_smooth_time; }
    void set_look_ahead_smooth_time(double seconds);
    double get_teleport_distance() const { return _teleport_distance; }
    void set_teleport_distance(double px);
    double get_nightmare_shake_pixels() const { return _nightmare_shake_pixels; }
    void set_nightmare_shake_pixels(double px);
    double get_nightmare_shake_seconds() const { return _nightmare_shake_seconds; }
    void set_nightmare_shake_seconds(double seconds);
    double get_trauma_pixels() const { return _trauma_pixels; }
    void set_trauma_pixels(double px);
    double get_trauma_decay() const { return _trauma_decay; }
    void set_trauma_decay(double per_second);
    double get_trauma_frequency() const { return _trauma_frequency; }
    void set_trauma_frequency(double hz);
    double get_kick_pixels() const { return _kick_pixels; }
    void set_kick_pixels(double px);

    // Jumps to the target at once, with no easing and no look-ahead left over (after a restore, say).
    void snap_to_target();
    // Shakes the view by `amount` of trauma (it saturates at 1); a direction also kicks the view that
    // way, by `kick_pixels` per unit of trauma and never further than `kick_pixels` in all.
    void add_trauma(double amount, Vector2 direction = Vector2()) override;

    Node2D* get_target() const { return _target.get(); }
    double get_trauma() const { return _trauma; }
    Vector2 get_kick() const { return _kick.value; }
    Vector2 get_look_ahead() const { return _look_ahead.value; }
    bool is_trembling() const { return _tremor_clock < _nightmare_shake_seconds; }

    // Where a target moving at `velocity` leads the view once the smoothing has settled.
    Vector2 lead_for(Vector2 velocity) const;
    // The tremor's screen displacement `elapsed` seconds into it, before the setting and the zoom.
    Vector2 tremor_at(double elapsed) const;

    void _ready() override;
    void _physics_process(double delta) override;
    void _process(double delta) override;

    static void _bind(ClassInfo& info);

private:
    void _on_realm_changed(DimensionManager::Realm realm);
    void _shake(double delta);

    ObjectRef<Node2D> _target;  // by handle, so a freed target leaves the camera in place
    Vector2 _previous_sample;
    Vector2 _current_sample;
    SmoothedVector _look_ahead;
    double _tremor_clock;
    double _trauma = 0.0;
    double _trauma_clock = 0.0;
    SmoothedVector _kick;
    GradientNoise _noise;

    double _look_ahead_time = 0.25;
    double _max_look_ahead = 40.0;
    double _vertical_look_ahead = 0.6;
    double _look_ahead_smooth_time = 0.4;
    double _teleport_distance = 256.0;
    double _nightmare_shake_pixels = 2.4;
    double _nightmare_shake_seconds = 0.65;
    double _trauma_pixels = 9.0;
    double _trauma_decay = 2.4;
    double _trauma_frequency = 22.0;
    double _kick_pixels = 6.0;
};
