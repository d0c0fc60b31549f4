/*
 * Turns a camera's position, offset and zoom into the transform from world to screen, and
 * registers the camera with the root viewport as it enters and leaves the tree. The point and
 * rectangle conversions all go through that one transform or its inverse, so they agree with each
 * other.
 */
#include "engine/scene/camera2d.h"

#include <cmath>

#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"

QCLASS_IMPL(Camera2D)

void Camera2D::_bind(ClassInfo& info) {
    info.property("offset", &Camera2D::get_offset, &Camera2D::set_offset);
    info.property("zoom", &Camera2D::get_zoom, &Camera2D::set_zoom);
}

void Camera2D::set_zoom(Vector2 zoom) {
    // The sign survives, so a mirrored view stays mirrored: 0 becomes 0.0001 and -0.00005 becomes
    // -0.0001.
    auto keep = [](float v) { return std::abs(v) < 1e-4f ? (v < 0 ? -1e-4f : 1e-4f) : v; };
    _zoom = Vector2(keep(zoom.x), keep(zoom.y));
}

void Camera2D::_enter_tree() {
    if (_enabled) get_tree()->get_root_viewport()->_camera_entered(this);
}

void Camera2D::_exit_tree() {
    // Reported even for a disabled camera, since make_current can choose one without looking at
    // the flag.
    get_tree()->get_root_viewport()->_camera_left(this);
}

void Camera2D::make_current() {
    if (SceneTree* tree = get_tree()) tree->get_root_viewport()->_make_current(this);
}

bool Camera2D::is_current() const {
    SceneTree* tree = get_tree();
    return tree && tree->get_root_viewport()->get_camera_2d() == this;
}

Vector2 Camera2D::_viewport_size() const {
    SceneTree* tree = get_tree();
    // Outside a tree the default size stands in, so the conversions still give an answer.
    return tree ? tree->get_root_viewport()->get_size()
                : Vector2(static_cast<float>(Viewport::DEFAULT_WIDTH),
                          static_cast<float>(Viewport::DEFAULT_HEIGHT));
}

Vector2 Camera2D::get_screen_center_position() const {
    // The drawn position, so a camera moved on ticks stays smooth between them.
    return get_interpolated_global_transform().origin + _offset;
}

Transform2D Camera2D::get_canvas_transform_for(Vector2 viewport_size) const {
    Vector2 center = get_screen_center_position();
    Transform2D t(Vector2(_zoom.x, 0), Vector2(0, _zoom.y), Vector2());
    // Puts the centre point in the middle of the viewport. For 800x600, zoom 2 and centre (100,
    // 50) the origin is (200, 200), and the centre lands on (400, 300).
    t.origin = viewport_size * 0.5f - Vector2(center.x * _zoom.x, center.y * _zoom.y);
    return t;
}

Vector2 Camera2D::screen_to_world(Vector2 screen) const {
    return get_canvas_transform_for(_viewport_size()).affine_inverse().xform(screen);
}

Vector2 Camera2D::world_to_screen(Vector2 world) const {
    return get_canvas_transform_for(_viewport_size()).xform(world);
}

Rect2 Camera2D::get_visible_world_rect() const {
    Vector2 size = _viewport_size();
    return get_canvas_transform_for(size).affine_inverse().xform(Rect2(Vector2(), size));
}
