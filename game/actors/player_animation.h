#pragma once

#include <array>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/signal.h"
#include "engine/core/string_name.h"
#include "engine/scene/animated_sprite2d.h"
#include "engine/scene/node2d.h"
#include "engine/scene/sprite2d.h"
#include "engine/scene/sprite_frames.h"

// The painted figure of a player, a follower or the stray dog. It turns to one of eight views, runs the
// walk and run cycles by the distance travelled, plays timed actions stretched over the length asked,
// holds the fallen pose, whirls through the views while spinning, cross-fades frame changes of five-view
// sets and scales every frame so that the painted body keeps one height on screen.
//
// Children: "TransitionSprite" (the outgoing frame of a cross-fade, drawn beneath) and the frames sprite,
// which never advances by itself. Both are made at start-up when the builder did not add them.
class PlayerAnimation : public Node2D {
    QCLASS(PlayerAnimation, Node2D)
public:
    static constexpr int START_FRAME = 2;
    static constexpr double SHOT_DURATION = 0.7;
    static constexpr double DEATH_DURATION = 1.1;
    static constexpr double SPIN_VIEWS_PER_SECOND = 16.0;
    static inline const StringName SPIN_ACTION{"rising_sword_slash"};
    static constexpr int SPIN_FRAME = 1;
    static constexpr double AIRBORNE_GAIT_RATE = 0.35;
    static inline const String CLASSIC_FRAMES{"assets/generated/ovrek/frames"};

    // View names in octant order (0 east, clockwise with y down).
    static const std::array<StringName, 8> FULL_VIEWS;
    static const std::array<StringName, 8> CLASSIC_VIEWS;

    struct CallingFrames {
        const char* calling;
        const char* frames;
    };
    // A fixed table: a calling id only ever selects one of these rows, never builds a path.
    static const std::array<CallingFrames, 7> CALLING_FRAMES;

    // The octant 0..7 of a direction: its angle in eighths of a turn, to the nearest, halves away from zero.
    static int octant_of(Vector2 direction);
    // The set's resource path for a calling id (after the catalogue's canonical form).
    static String frames_path_for(const StringName& calling);
    static bool is_full_view_set(const SpriteFrames* frames);

    PlayerAnimation();

    void set_calling(const StringName& calling);
    void set_frames(std::shared_ptr<SpriteFrames> frames);
    std::shared_ptr<SpriteFrames> get_frames() const;

    // One step: travel is the actual velocity (px/s), intent the wanted facing (zero for none).
    void advance(Vector2 travel, Vector2 intent, double delta);
    void play_action(const StringName& action, double duration);
    void play_shot() { play_action("shoot", SHOT_DURATION); }
    bool has_action(const StringName& action) const;
    bool play_death();
    void rise();
    void face(Vector2 direction);

    Signal<> footstep;

    // Read by others.
    int get_octant() const { return _octant; }
    const StringName& get_facing() const { return _facing; }
    bool is_mirrored() const { return _mirrored; }
    bool has_full_views() const { return _full_views; }
    bool is_fallen() const { return _fallen; }
    bool is_walking() const { return _walking; }
    const StringName& get_action_name() const { return _action_name; }
    double get_action_remaining() const { return _action_remaining; }
    double get_action_duration() const { return _action_duration; }
    double get_walk_phase() const { return _walk_phase; }
    bool is_hands_swapped() const;
    AnimatedSprite2D* get_frames_sprite() const { return _sprite; }
    Sprite2D* get_transition_sprite() const { return _transition; }
    StringName get_shown_animation() const;
    int get_shown_frame() const;
    bool is_cross_fading() const { return _transition && _transition->is_visible(); }
    double get_cross_fade_length() const { return _fade_length; }

    // Set by owners.
    bool is_combat_pose() const { return _combat_pose; }
    void set_combat_pose(bool on) { _combat_pose = on; }
    bool is_running() const { return _running; }
    void set_running(bool on) { _running = on; }
    bool is_spinning() const { return _spinning; }
    void set_spinning(bool on) { _spinning = on; }
    bool is_airborne() const { return _airborne; }
    void set_airborne(bool on) { _airborne = on; }
    Vector2 get_pose_scale() const { return _pose_scale; }
    void set_pose_scale(Vector2 scale) { _pose_scale = scale; }

    // Tunables, kept within the bounds offered to a scene's author.
    double get_stride_distance() const { return _stride_distance; }
    void set_stride_distance(double px);
    double get_artwork_height() const { return _artwork_height; }
    void set_artwork_height(double px);
    double get_walk_threshold() const { return _walk_threshold; }
    void set_walk_threshold(double px_per_second);
    double get_idle_cycle_seconds() const { return _idle_cycle_seconds; }
    void set_idle_cycle_seconds(double seconds);
    double get_idle_blend_seconds() const { return _idle_blend_seconds; }
    void set_idle_blend_seconds(double seconds);
    double get_release_grace() const { return _release_grace; }
    void set_release_grace(double seconds);
    double get_restart_after() const { return _restart_after; }
    void set_restart_after(double seconds);
    bool get_carries_lantern() const { return _carries_lantern; }
    void set_carries_lantern(bool on) { _carries_lantern = on; }

    // The phase at which each frame begins, n + 1 entries from 0 to exactly 1, built from the durations.
    static std::vector<float> build_timeline(const SpriteFrames& frames, const StringName& anim);
    // The largest frame whose entry the phase has reached; 0 when none.
    static int frame_at(const std::vector<float>& timeline, double phase);

    void _ready() override;
    void _process(double delta) override;

    static void _bind(ClassInfo& info);

private:
    struct Timeline {
        std::vector<float> entries;
        std::vector<float> contacts;
    };

    void _ensure_children();
    void _set_octant(int octant);
    void _update_facing(Vector2 intent, double delta);
    void _build_timelines();
    const Timeline* _timeline(const StringName& anim) const;
    StringName _gait_animation() const;
    void _footsteps(double from, double step);
    void _pose();
    void _show(const StringName& anim, int frame);
    void _align();
    void _start_cross_fade(double seconds);
    void _end_cross_fade();
    double _frame_pixel_scale(const Texture2D* frame) const;

    AnimatedSprite2D* _sprite = nullptr;
    Sprite2D* _transition = nullptr;

    int _octant = 1;
    StringName _facing{"se"};
    bool _mirrored = false;
    bool _full_views = false;
    bool _fallen = false;
    bool _walking = false;
    bool _combat_pose = false;
    bool _running = false;
    bool _spinning = false;
    bool _airborne = false;
    StringName _action_name;
    double _action_remaining = 0.0;
    double _action_duration = 0.0;
    Vector2 _pose_scale{1, 1};
    double _walk_phase = 0.0;

    double _stride_distance = 92.0;
    double _artwork_height = 84.0;
    double _walk_threshold = 8.0;
    double _idle_cycle_seconds = 2.8;
    double _idle_blend_seconds = 0.24;
    double _release_grace = 0.08;
    double _restart_after = 0.2;
    bool _carries_lantern = true;

    std::unordered_map<StringName, Timeline> _timelines;
    double _idle_time = 0.0;
    int _pending_octant = -1;
    double _pending_time = 0.0;
    double _spin_clock = 0.0;
    double _fade_clock = std::numeric_limits<double>::infinity();
    double _fade_length = 0.24;
    double _pixel_scale = 1.0;
    double _fade_from_scale = 1.0;
};
