// When a solo run may be saved, and what the menus learn of the checkpoint.
#include "engine/core/variant_codec.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_tree.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/actors/player_weapon.h"
#include "game/network/session.h"
#include "game/services/dimension_manager.h"
#include "game/services/services.h"
#include "game/world/save_game.h"
#include "game/world/survival.h"

namespace {

// A live creature this close keeps the run from being saved: a restore would drop the player beside it.
constexpr float NEAR_CREATURE = 420.0f;

// The first child of Entities that is in a passing state, or empty.
String passing_state(Node* entities, const Player* player) {
    if (!entities) return String();
    for (Node* child : entities->get_children()) {
        if (auto* spider = object_cast<NightmareSpider>(child)) {
            if (!spider->dead && player &&
                spider->get_global_position().distance_to(player->get_global_position()) < NEAR_CREATURE)
                return "Move away from nearby creatures before saving.";
        }
        // Gap: a felled ChoppableTree ("Wait for the falling tree to settle before saving."), a broken
        // Boulder ("Wait for the broken stone to settle before saving."), the Barricade at its last hits
        // ("Wait for the barricade to fall before saving.") and a bear Trap that is not armed ("Wait for
        // your traps to reset before saving.") are tested here, child by child, once those props exist.
    }
    return String();
}

}  // namespace

String SaveGame::unavailable_reason(Node* world) {
    const Session* session = world ? Services::session(world->get_tree()) : nullptr;
    if (world && session && session->active)
        return "Co-op expeditions are session-only. Your solo checkpoint is preserved.";
    const auto* survival = world ? world->get_node_as<Survival>("Survival") : nullptr;
    if (!survival) return "There is no active journey to save.";
    const auto* player = world->get_node_as<Player>("Entities/Player");
    if (survival->over || (player && player->dead))
        return "This journey has ended. Your previous checkpoint is still available.";
    // In the daylight after the last night nothing can threaten the run any more.
    if (survival->aubrel()) return String();
    const DimensionManager* realms = Services::dimension_manager(world->get_tree());
    if (realms && (realms->current_realm() != DimensionManager::FOREST || realms->nightmare_locked))
        return "Survive the Nightmare to save. Your previous checkpoint is safe.";
    if (player && player->weapon && player->weapon->is_swinging()) return "Finish your swing before saving.";
    return passing_state(world->get_node("Entities"), player);
}

Error SaveGame::save_world(Node* world) {
    String reason = unavailable_reason(world);
    if (!reason.empty()) {
        last_error = reason;
        return ERR_BUSY;
    }
    return _write_payload(VariantCodec::encode(Variant(snapshot(world))));
}

bool SaveGame::has_save() {
    // Gap: a full read of the checkpoint (`_read_checkpoint` not empty) answers here once a checkpoint can
    // be restored; until then no checkpoint is offered for continuing.
    return false;
}

Dictionary SaveGame::summary() {
    // Gap: the night, `saved_at`, `role` and `aubrel` of the readable checkpoint, with `has_save`.
    return Dictionary();
}

Error SaveGame::request_continue(SceneTree* /*tree*/) {
    if (!has_save()) {
        last_error = NO_CHECKPOINT;
        return ERR_FILE_CORRUPT;
    }
    // Gap: the lock and realm cleared, time scale 1, the pause off, `skip_title` and `load_run` set and
    // the world reloaded, with `has_save`.
    return ERR_FILE_CORRUPT;
}
