#pragma once

#include <memory>

#include "engine/render/image.h"
#include "engine/render/image_texture.h"
#include "engine/scene/canvas_modulate.h"
#include "engine/scene/node2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "engine/scene/viewport.h"

// The stage of a windowed check at night: a screen of `screen` pixels cleared to black, the night's tint
// over the world canvas, a plain ground of one colour filling the view at `zoom` around `centre` (on the
// light masks of the ground and the props), and a y-sorted "Entities" node, which it answers.
inline Node2D* lay_night_scene(SceneTree& tree, Vector2 screen, float zoom, Color ground_color, Color night,
                               Vector2 centre = Vector2()) {
    tree.get_root_viewport()->set_size(screen);
    tree.get_root_viewport()->set_clear_color(Color(0, 0, 0));
    Node* root = tree.get_root();
    auto* tint = new CanvasModulate();
    tint->set_color(night);
    root->add_child(tint);
    auto ground_image = std::make_shared<Image>(64, 64);
    ground_image->fill(ground_color);
    auto* ground = new Sprite2D();
    ground->set_texture(ImageTexture::create_from_image(ground_image));
    ground->set_position(centre);
    ground->set_scale(Vector2(screen.x / zoom / 64.0f, screen.y / zoom / 64.0f));
    ground->set_z_index(-2);
    ground->set_light_mask(3);
    root->add_child(ground);
    auto* entities = new Node2D();
    entities->set_name("Entities");
    entities->set_y_sort_enabled(true);
    root->add_child(entities);
    return entities;
}
