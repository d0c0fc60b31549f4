#pragma once

#include <functional>
#include <memory>

#include "engine/core/object.h"
#include "engine/core/rect2.h"
#include "engine/core/signal.h"
#include "engine/core/transform2d.h"

class Camera2D;
class Image;

// The picture the tree is drawn into: the window's drawable size (or a fixed size when headless) and the
// camera that looks at the world canvas.
class Viewport : public Object {
    QCLASS(Viewport, Object)
public:
    static constexpr int DEFAULT_WIDTH = 1280;
    static constexpr int DEFAULT_HEIGHT = 720;

    Vector2 get_size() const { return _size; }
    void set_size(Vector2 size);
    Rect2 get_visible_rect() const { return Rect2(Vector2(), _size); }

    Camera2D* get_camera_2d() const;
    // From the world canvas to the screen: the current camera's view, else identity.
    Transform2D get_canvas_transform() const;
    Vector2 screen_to_world(Vector2 screen) const {
        return get_canvas_transform().affine_inverse().xform(screen);
    }
    Vector2 world_to_screen(Vector2 world) const { return get_canvas_transform().xform(world); }
    // The part of the world canvas that the screen shows.
    Rect2 get_visible_world_rect() const {
        return get_canvas_transform().affine_inverse().xform(get_visible_rect());
    }

    Color get_clear_color() const { return _clear_color; }
    void set_clear_color(Color c) { _clear_color = c; }

    Signal<> size_changed;
    // After every frame drawn in a window, while its picture can still be read (before it is shown).
    Signal<> frame_post_draw;
    // The picture of the frame being shown, top row first; only while frame_post_draw runs, and never
    // headless (nullptr then), since no picture exists outside that moment.
    std::shared_ptr<Image> get_screen_image() const;
    // The drawing loop's side: `reader` reads the frame just drawn, for the handlers of frame_post_draw.
    void _frame_drawn(const std::function<std::shared_ptr<Image>()>& reader);

private:
    friend class Camera2D;
    void _camera_entered(Camera2D* camera);
    void _camera_left(Camera2D* camera);
    void _make_current(Camera2D* camera);

    Vector2 _size{static_cast<float>(DEFAULT_WIDTH), static_cast<float>(DEFAULT_HEIGHT)};
    std::function<std::shared_ptr<Image>()> _screen_reader;
    ObjectID _camera = 0;  // by id, so a freed camera is simply no camera
    Color _clear_color{0, 0, 0, 1};
};
