#pragma once

#include <memory>
#include <vector>

#include "engine/core/error.h"
#include "engine/core/string_name.h"
#include "engine/io/resource.h"
#include "engine/render/texture2d.h"

// Named frame animations: each has a speed in frames per second, a loop flag and frames that each last
// a relative duration (2 is twice as long as 1). What a frame means beyond its picture (contact, pivot,
// hand positions) rides on its texture's metadata.
class SpriteFrames : public Resource {
    QCLASS(SpriteFrames, Resource)
public:
    static constexpr double DEFAULT_SPEED = 5.0;
    // Durations below this count as this, so no frame is skipped entirely.
    static constexpr double MIN_DURATION = 0.01;

    SpriteFrames();

    void add_animation(const StringName& anim);
    bool has_animation(const StringName& anim) const;
    void remove_animation(const StringName& anim);
    void rename_animation(const StringName& from, const StringName& to);
    // In the order they were added.
    std::vector<StringName> get_animation_names() const;
    void clear_all();

    void set_animation_speed(const StringName& anim, double fps);
    double get_animation_speed(const StringName& anim) const;
    void set_animation_loop(const StringName& anim, bool loop);
    bool get_animation_loop(const StringName& anim) const;

    // Appends (or inserts at `at`) a frame; an unknown animation is created.
    void add_frame(const StringName& anim, std::shared_ptr<Texture2D> texture, double duration = 1.0,
                   int at = -1);
    void set_frame(const StringName& anim, int index, std::shared_ptr<Texture2D> texture,
                   double duration = 1.0);
    void remove_frame(const StringName& anim, int index);
    void clear(const StringName& anim);
    int get_frame_count(const StringName& anim) const;
    std::shared_ptr<Texture2D> get_frame_texture(const StringName& anim, int index) const;
    double get_frame_duration(const StringName& anim, int index) const;

    // A frame set file: a JSON description beside its sheet pictures (see sprite_frames_file.cpp). Each
    // frame is a region of a sheet; its duration, contact, pivot, body height and hand records ride on the
    // frame texture's metadata. The loader's entry points.
    static std::shared_ptr<SpriteFrames> load_from_file(const String& file, Error& error);
    // One animation "default" of the checkerboard placeholder picture.
    static std::shared_ptr<SpriteFrames> make_placeholder();
    // Reads a description already in memory; sheet names are looked up in `folder`.
    static std::shared_ptr<SpriteFrames> parse(const String& json, const String& folder, Error& error,
                                               String& message);
    // The reason the last file failed to load, for the warning log and tests.
    static thread_local String last_error;

private:
    struct Frame {
        std::shared_ptr<Texture2D> texture;
        double duration = 1.0;
    };
    struct Animation {
        StringName name;
        double speed = DEFAULT_SPEED;
        bool loop = true;
        std::vector<Frame> frames;
    };
    Animation* _find(const StringName& anim);
    const Animation* _find(const StringName& anim) const;

    std::vector<Animation> _animations;
};
