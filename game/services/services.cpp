#include "game/services/services.h"

#include <algorithm>

#include "engine/core/os.h"
#include "engine/scene/node.h"
#include "game/network/session.h"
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

// Scenes of the developer folder: checks run from them must not depend on the player's files.
const char* const TEST_FOLDER = "tests/";

}  // namespace

void Services::install(SceneTree& tree) {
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
    return dynamic_cast<Session*>(find(tree, "Session"));
}

bool Services::started_on_test_scene() {
    for (const String& arg : OS::get_cmdline_args())
        if (arg.rfind(TEST_FOLDER, 0) == 0) return true;
    return false;
}

bool Services::automated_run() {
    const std::vector<String>& user = OS::get_cmdline_user_args();
    return std::find(user.begin(), user.end(), "--release-smoke") != user.end() || started_on_test_scene();
}
