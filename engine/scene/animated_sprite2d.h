#pragma once

#include <memory>

#include "engine/scene/node2d.h"
#include "engine/scene/sprite_frames.h"

// A sprite that plays the animations of a SpriteFrames on frames: each frame shows for its relative
// duration divided by the animation's speed times the speed scales.
class AnimatedSprite2D : public Node2D {
    QCLASS(AnimatedSprite2D, Node2D)
public:
    std::shared_ptr<SpriteFrames> get_sprite_frames() const { return _frames; }
    void set_sprite_frames(std::shared_ptr<SpriteFrames> frames);
    const StringName& get_animation() const { return _animation; }
    // Switching animation starts it from its first frame (its last when playing backwards).
    void set_animation(const StringName& anim);
    bool has_animation(const StringName& anim) const { return _frames && _frames->has_animation(anim); }

    // Plays `anim` (the current one when empty); a negative speed plays backwards. Playing again a
    // non-looping animation that has finished starts it over.
    void play(const StringName& anim = StringName(), double custom_speed = 1.0, bool from_end = false);
    void play_backwards(const StringName& anim = StringName()) { play(anim, -1.0, true); }
    // Holds the current frame; play resumes from it.
    void pause() { _playing = false; }
    // Stops and goes back to the first frame.
    void stop();
    bool is_playing() const { return _playing; }

    int get_frame() const { return _frame; }
    void set_frame(int frame);
    // How far through the current frame, 0 to 1.
    double get_frame_progress() const { return _frame_progress; }
    void set_frame_progress(double progress) { _frame_progress = progress; }
    void set_frame_and_progress(int frame, double progress);
    double get_speed_scale() const { return _speed_scale; }
    void set_speed_scale(double scale) { _speed_scale = scale; }
    // Speed scale times the custom speed of play.
    double get_playing_speed() const { return _playing ? _speed_scale * _custom_speed : 0.0; }

    bool is_centered() const { return _centered; }
    void set_centered(bool centered);
    Vector2 get_offset() const { return _offset; }
    void set_offset(Vector2 offset);
    bool is_flipped_h() const { return _flip_h; }
    void set_flip_h(bool flip);
    bool is_flipped_v() const { return _flip_v; }
    void set_flip_v(bool flip);

    void _process(double delta) override;
    void _draw() override;

    Signal<> animation_changed;
    Signal<> animation_finished;
    Signal<> animation_looped;
    Signal<> frame_changed;
    Signal<> sprite_frames_changed;

    static void _bind(ClassInfo& info);

private:
    double _frame_speed() const;

    std::shared_ptr<SpriteFrames> _frames;
    StringName _animation{"default"};
    int _frame = 0;
    double _frame_progress = 0.0;
    double _speed_scale = 1.0;
    double _custom_speed = 1.0;
    bool _playing = false;
    bool _centered = true;
    Vector2 _offset;
    bool _flip_h = false;
    bool _flip_v = false;
};
