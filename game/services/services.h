#pragma once

#include "engine/scene/scene_tree.h"

class DimensionManager;
class Node;
class Profile;
class Session;
class Settings;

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
    static Settings* settings(const SceneTree* tree = SceneTree::get_singleton());
    static Profile* profile(const SceneTree* tree = SceneTree::get_singleton());
    static DimensionManager* dimension_manager(const SceneTree* tree = SceneTree::get_singleton());
    static Session* session(const SceneTree* tree = SceneTree::get_singleton());

    // The process was started on a developer test scene (an argument that is a resource path inside the
    // developer folder `tests/`): the settings skip their file and the profile stays in memory.
    static bool started_on_test_scene();
    // The run is automated (the release self-check, or a developer test scene): the profile is neither
    // read nor written.
    static bool automated_run();

private:
    static Node* find(const SceneTree* tree, const char* name);
};
