/*
 * Keeps the screen size and the current camera, and lends out the drawn picture for as long as
 * frame_post_draw runs.
 */
#include "engine/scene/viewport.h"

#include "engine/render/image.h"
#include "engine/scene/camera2d.h"

QCLASS_IMPL(Viewport)

void Viewport::set_size(Vector2 size) {
    if (size == _size) return;
    _size = size;
    size_changed.emit();
}

Transform2D Viewport::get_canvas_transform() const {
    Camera2D* cam = get_camera_2d();
    return cam ? cam->get_canvas_transform_for(_size) : Transform2D();
}

Camera2D* Viewport::get_camera_2d() const {
    return _camera ? dynamic_cast<Camera2D*>(ObjectDB::get(_camera)) : nullptr;
}

void Viewport::_camera_entered(Camera2D* camera) {
    // The first camera to enter becomes current; later ones leave it in place while it lives.
    if (!get_camera_2d()) _camera = camera->get_instance_id();
}

void Viewport::_camera_left(Camera2D* camera) {
    if (get_camera_2d() == camera) _camera = 0;
}

void Viewport::_make_current(Camera2D* camera) {
    _camera = camera ? camera->get_instance_id() : 0;
}

std::shared_ptr<Image> Viewport::get_screen_image() const {
    return _screen_reader ? _screen_reader() : nullptr;
}

void Viewport::_frame_drawn(const std::function<std::shared_ptr<Image>()>& reader) {
    _screen_reader = reader;
    frame_post_draw.emit();
    // Dropped once the handlers are done, so get_screen_image() gives nullptr outside the signal.
    _screen_reader = nullptr;
}
