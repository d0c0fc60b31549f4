#pragma once

#include "engine/scene/scene_tree.h"

class DimensionManager;
class Node;
class Session;

// The project-wide services: made once, before any scene, as children of the tree's root ahead of the
// scene, so a change or reload of the world scene never touches them and they live as long as the tree
// (the process, for the game). Each is found by its name under the root.
class Services {
public:
    Services() = delete;

    // Creates every service missing from the tree, in start-up order, each ahead of any scene. None
    // needs another to be created. Safe to call again: services already there are kept as they are.
    static void install(SceneTree& tree);

    // The tree's service, or nullptr when the tree has none (no tree, or install was never called).
    static DimensionManager* dimension_manager(const SceneTree* tree = SceneTree::get_singleton());
    static Session* session(const SceneTree* tree = SceneTree::get_singleton());

private:
    static Node* find(const SceneTree* tree, const char* name);
};
