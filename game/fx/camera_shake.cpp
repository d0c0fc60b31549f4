/*
 * Finds the tree's current 2D camera and passes it the trauma only if it also implements this
 * interface.
 */
#include "game/fx/camera_shake.h"

#include "engine/scene/camera2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"

void CameraShake::shake(const SceneTree* tree, double amount, Vector2 direction) {
    if (!tree) return;
    if (auto* camera = dynamic_cast<CameraShake*>(tree->get_root_viewport()->get_camera_2d()))
        camera->add_trauma(amount, direction);
}
