#include "game/services/services.h"

#include "engine/io/args.h"
#include "engine/scene/node.h"
#include "game/network/session.h"
#include "game/services/control_bindings.h"
#include "game/services/dimension_manager.h"
#include "game/services/profile.h"
#include "game/services/settings.h"

namespace {

struct Slot {
    const char* name;
    Node* (*create)();
};

// Start-up order. It is also the order of the root's first children, so the services run their frame
// before the world's nodes do.
const Slot START_UP[] = {
    {"Settings", []() -> Node* { return new Settings(); }},
    {"Profile", []() -> Node* { return new Profile(); }},
    {"DimensionManager", []() -> Node* { return new DimensionManager(); }},
    {"Session", []() -> Node* { return new Session(); }},
};

}  // namespace

void Services::install(SceneTree& tree) {
    // The actions exist before any scene, so the first frame's input already reads them.
    ControlBindings::install();
    Node* root = tree.get_root();
    int index = 0;
    for (const Slot& slot : START_UP) {
        Node* service = root->get_node_or_null(slot.name);
        if (!service) {
            service = slot.create();
            service->set_name(slot.name);
            root->add_child(service);
        }
        // Ahead of a scene that is already there, so the frame order is the same however start-up went.
        root->move_child(service, index++);
    }
}

Node* Services::find(const SceneTree* tree, const char* name) {
    return tree ? tree->get_root()->get_node_or_null(name) : nullptr;
}

Settings* Services::settings(const SceneTree* tree) {
    return dynamic_cast<Settings*>(find(tree, "Settings"));
}

Profile* Services::profile(const SceneTree* tree) {
    return dynamic_cast<Profile*>(find(tree, "Profile"));
}

DimensionManager* Services::dimension_manager(const SceneTree* tree) {
    return dynamic_cast<DimensionManager*>(find(tree, "DimensionManager"));
}

Session* Services::session(const SceneTree* tree) {
    return Session::of(tree);
}

bool Services::started_on_test_scene() {
    return Args::process().on_test_scene();
}

bool Services::automated_run() {
    return Args::process().release_smoke() || started_on_test_scene();
}
