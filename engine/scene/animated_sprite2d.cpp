/*
 * Advances an animation's frame by elapsed time and draws the texture of the current frame. The
 * position is a frame index plus a progress through it; _process moves the progress by time and
 * steps the index at either end, while play, stop and the setters place it directly. The sign of
 * the combined speed gives the direction, and progress runs from 1 down to 0 when playing
 * backwards. Changing the index queues a redraw, after which _draw records the new texture.
 */
#include "engine/scene/animated_sprite2d.h"

#include <algorithm>
#include <cmath>

QCLASS_IMPL(AnimatedSprite2D)

void AnimatedSprite2D::_bind(ClassInfo& info) {
    info.property("frame", &AnimatedSprite2D::get_frame, &AnimatedSprite2D::set_frame);
    // Setting frame overwrites the progress, so whoever applies both has to set frame first.
    info.property("frame_progress", &AnimatedSprite2D::get_frame_progress,
                  &AnimatedSprite2D::set_frame_progress);
    info.property("speed_scale", &AnimatedSprite2D::get_speed_scale, &AnimatedSprite2D::set_speed_scale);
    info.property("centered", &AnimatedSprite2D::is_centered, &AnimatedSprite2D::set_centered);
    info.property("offset", &AnimatedSprite2D::get_offset, &AnimatedSprite2D::set_offset);
    info.property("flip_h", &AnimatedSprite2D::is_flipped_h, &AnimatedSprite2D::set_flip_h);
    info.property("flip_v", &AnimatedSprite2D::is_flipped_v, &AnimatedSprite2D::set_flip_v);
}

void AnimatedSprite2D::set_sprite_frames(std::shared_ptr<SpriteFrames> frames) {
    if (frames == _frames) return;
    _frames = std::move(frames);
    // The current animation is kept when the new set also has it; otherwise the first name listed
    // is taken, or "default" when there is none.
    if (!_frames || !_frames->has_animation(_animation)) {
        std::vector<StringName> names = _frames ? _frames->get_animation_names() : std::vector<StringName>();
        _animation = names.empty() ? StringName("default") : names.front();
    }
    // The inner max keeps the upper bound from falling to -1 for an empty animation, since
    // std::clamp needs its bounds in order.
    set_frame_and_progress(
        std::clamp(_frame, 0, std::max(0, _frames ? _frames->get_frame_count(_animation) - 1 : 0)),
        _frame_progress);
    queue_redraw();
    sprite_frames_changed.emit();
}

void AnimatedSprite2D::set_animation(const StringName& anim) {
    if (anim == _animation) return;
    _animation = anim;
    animation_changed.emit();
    int count = _frames ? _frames->get_frame_count(_animation) : 0;
    if (count == 0) {
        stop();
        return;
    }
    // The playing speed is 0 while paused or stopped, which counts as forwards, so only a sprite
    // that is playing backwards starts from the end.
    if (std::signbit(get_playing_speed())) {
        set_frame_and_progress(count - 1, 1.0);
    } else {
        set_frame_and_progress(0, 0.0);
    }
}

void AnimatedSprite2D::play(const StringName& anim, double custom_speed, bool from_end) {
    StringName name = anim == StringName() ? _animation : anim;
    _custom_speed = custom_speed;
    _playing = true;
    if (name != _animation) {
        _animation = name;
        int end = std::max(0, _frames ? _frames->get_frame_count(_animation) - 1 : 0);
        // For a newly chosen animation from_end alone picks the starting point; the direction is
        // not consulted.
        if (from_end) {
            set_frame_and_progress(end, 1.0);
        } else {
            set_frame_and_progress(0, 0.0);
        }
        animation_changed.emit();
        return;
    }
    int end = std::max(0, _frames ? _frames->get_frame_count(_animation) - 1 : 0);
    bool backward = std::signbit(_speed_scale * _custom_speed);
    // The same animation resumes where it stands unless it already sits at the end it is heading
    // for. With 4 frames, a finished forward run rests at frame 3 with progress 1, and _process
    // would finish it again at once, so it goes back to frame 0 with progress 0.
    if (from_end && backward && _frame == 0 && _frame_progress <= 0.0) {
        set_frame_and_progress(end, 1.0);
    } else if (!from_end && !backward && _frame == end && _frame_progress >= 1.0) {
        set_frame_and_progress(0, 0.0);
    }
}

void AnimatedSprite2D::stop() {
    _playing = false;
    _custom_speed = 1.0;
    set_frame_and_progress(0, 0.0);
}

void AnimatedSprite2D::set_frame(int frame) {
    // A frame is entered at the edge where its playback begins: progress 1 when playing backwards,
    // otherwise 0.
    set_frame_and_progress(frame, std::signbit(get_playing_speed()) ? 1.0 : 0.0);
}

void AnimatedSprite2D::set_frame_and_progress(int frame, double progress) {
    int count = _frames ? _frames->get_frame_count(_animation) : 0;
    frame = std::clamp(frame, 0, std::max(0, count - 1));
    bool changed = frame != _frame;
    _frame = frame;
    _frame_progress = progress;
    // New progress within the same frame is stored without a redraw or a signal, because _draw
    // does not read it.
    if (!changed) return;
    queue_redraw();
    frame_changed.emit();
}

double AnimatedSprite2D::_frame_speed() const {
    // The inverse of the frame's relative duration: a duration of 2 gives 0.5, so the progress
    // runs half as fast.
    return 1.0 / (_frames ? _frames->get_frame_duration(_animation, _frame) : 1.0);
}

void AnimatedSprite2D::_process(double delta) {
    if (!_playing || !_frames) return;
    double remaining = delta;
    // Counts the passes that use up time; passes that only change the frame continue before
    // reaching the count.
    int steps = 0;
    while (remaining > 0) {
        // Read afresh each step: a handler of the signals below may change the speed or the animation.
        double speed =
            _frames->get_animation_speed(_animation) * _speed_scale * _custom_speed * _frame_speed();
        double abs_speed = std::abs(speed);
        if (speed == 0 || !_playing) return;
        int count = _frames->get_frame_count(_animation);
        if (count == 0) return;
        int last = count - 1;
        if (!std::signbit(speed)) {
            if (_frame_progress >= 1.0) {
                if (_frame >= last) {
                    if (_frames->get_animation_loop(_animation)) {
                        _frame = 0;
                        animation_looped.emit();
                    } else {
                        _frame = last;
                        // Pausing comes before the signal, so a handler that calls play keeps the
                        // sprite playing. The time left over is dropped.
                        pause();
                        animation_finished.emit();
                        return;
                    }
                } else {
                    ++_frame;
                }
                _frame_progress = 0.0;
                queue_redraw();
                frame_changed.emit();
                continue;  // the new frame may have another duration
            }
            // Goes no further than the end of this frame and leaves the rest for the next passes.
            // At 5 per second from progress 0, a delta of 0.3 uses 0.2 here, changes the frame,
            // then brings the new one to 0.5.
            double step = std::min((1.0 - _frame_progress) / abs_speed, remaining);
            _frame_progress += step * abs_speed;
            remaining -= step;
        } else {
            // The mirror of the forward case: a frame is used up at progress 0, and the one before
            // it is entered at progress 1.
            if (_frame_progress <= 0.0) {
                if (_frame <= 0) {
                    if (_frames->get_animation_loop(_animation)) {
                        _frame = last;
                        animation_looped.emit();
                    } else {
                        _frame = 0;
                        pause();
                        animation_finished.emit();
                        return;
                    }
                } else {
                    --_frame;
                }
                _frame_progress = 1.0;
                queue_redraw();
                frame_changed.emit();
                continue;
            }
            double step = std::min(_frame_progress / abs_speed, remaining);
            _frame_progress -= step * abs_speed;
            remaining -= step;
        }
        // A whole loop within one frame is enough: a tiny duration must not spin here.
        if (++steps > 2 * count + 2) return;
    }
}

void AnimatedSprite2D::set_centered(bool centered) {
    _centered = centered;
    // The placement is worked out in _draw and recorded there, so a change shows only after a new
    // recording; the offset and flip setters redraw for the same reason.
    queue_redraw();
}

void AnimatedSprite2D::set_offset(Vector2 offset) {
    _offset = offset;
    queue_redraw();
}

void AnimatedSprite2D::set_flip_h(bool flip) {
    _flip_h = flip;
    queue_redraw();
}

void AnimatedSprite2D::set_flip_v(bool flip) {
    _flip_v = flip;
    queue_redraw();
}

void AnimatedSprite2D::_draw() {
    if (!_frames) return;
    std::shared_ptr<Texture2D> tex = _frames->get_frame_texture(_animation, _frame);
    if (!tex) return;
    Vector2 size = tex->get_size();
    Vector2 ofs = _offset;
    if (_centered) ofs -= size * 0.5f;
    Rect2 dst(ofs, size);
    // A flip is handed on as a negative size while the position stays put: a centred texture 64
    // wide gives position.x -32 and size.x -64.
    if (_flip_h) dst.size.x = -dst.size.x;
    if (_flip_v) dst.size.y = -dst.size.y;
    draw_texture_rect_region(tex, dst, Rect2(Vector2(), size));
}
