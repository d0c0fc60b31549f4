#pragma once

#include <functional>
#include <vector>

#include "engine/core/variant.h"

class Node;

// Scenes are factories registered under logical paths ("scenes/actors/Player"); the checkpoint and
// replication create nodes through the same registry.
class SceneRegistry {
public:
    using Factory = std::function<Node*()>;

    static void register_scene(const String& path, Factory factory);
    static bool has(const String& path);
    // A fresh node tree with the path recorded on its root, or nullptr for an unknown path.
    static Node* instantiate(const String& path);
    static std::vector<String> paths();
    static void unregister_scene(const String& path);
};
