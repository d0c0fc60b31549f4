/*
 * Maps scene paths to factories for the whole process, and builds scenes by calling them.
 */
#include "engine/scene/scene_registry.h"

#include <map>

#include "engine/scene/node.h"

namespace {
// Built on first call, so registering from another file's static initialiser works whatever the
// initialisation order.
std::map<String, SceneRegistry::Factory>& factories() {
    static std::map<String, SceneRegistry::Factory> map;
    return map;
}
}  // namespace

void SceneRegistry::register_scene(const String& path, Factory factory) {
    // Registering a path again replaces its factory.
    factories()[path] = std::move(factory);
}

bool SceneRegistry::has(const String& path) {
    return factories().count(path) > 0;
}

Node* SceneRegistry::instantiate(const String& path) {
    auto it = factories().find(path);
    if (it == factories().end()) return nullptr;
    Node* node = it->second();
    // A factory may return null, which is passed on to the caller.
    if (node) node->scene_file_path = path;
    return node;
}

std::vector<String> SceneRegistry::paths() {
    std::vector<String> out;
    for (const auto& [path, factory] : factories()) out.push_back(path);
    return out;
}

void SceneRegistry::unregister_scene(const String& path) {
    factories().erase(path);
}
