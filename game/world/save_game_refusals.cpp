// When a solo run may be saved, the autosave clock, what the menus learn of the checkpoint, and the
// continue.
#include "engine/core/log.h"
#include "engine/core/variant_codec.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_tree.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/actors/player_weapon.h"
#include "game/building/trap.h"
#include "game/network/session.h"
#include "game/props/boulder.h"
#include "game/props/choppable_tree.h"
#include "game/quests/barricade.h"
#include "game/services/dimension_manager.h"
#include "game/services/services.h"
#include "game/world/save_game.h"
#include "game/world/survival.h"
#include "game/world/world.h"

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
        if (const auto* tree = object_cast<ChoppableTree>(child); tree && tree->felled)
            return "Wait for the falling tree to settle before saving.";
        if (const auto* stone = object_cast<Boulder>(child); stone && stone->broken)
            return "Wait for the broken stone to settle before saving.";
        if (const auto* web = object_cast<Barricade>(child); web && web->get_hits() >= Barricade::HITS)
            return "Wait for the barricade to fall before saving.";
        if (const auto* trap = object_cast<Trap>(child); trap && !trap->armed)
            return "Wait for your traps to reset before saving.";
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
    return !_read_checkpoint().empty();
}

Dictionary SaveGame::summary() {
    const Dictionary data = _read_checkpoint();
    if (data.empty()) return Dictionary();
    // Read and checked in full, so every record below is there and of its kind.
    const Dictionary& clock = *data.find("clock")->get_if<Dictionary>();
    const Dictionary& player = *data.find("player")->get_if<Dictionary>();
    return Dictionary{{"night", clock.get("night")},
                      {"saved_at", data.get("saved_at")},
                      {"role", player.get("role")},
                      {"aubrel", clock.get("aubrel", false)}};
}

Error SaveGame::request_continue(SceneTree* tree) {
    if (!tree || !has_save()) {
        last_error = NO_CHECKPOINT;
        return ERR_FILE_CORRUPT;
    }
    // The reloaded world starts in the forest, at normal speed and playing, whatever this one was doing.
    if (DimensionManager* realms = Services::dimension_manager(tree)) {
        realms->nightmare_locked = false;
        realms->set_realm(DimensionManager::FOREST);
    }
    tree->set_time_scale(1.0);
    tree->set_pause(false);
    World::set_flag(tree, World::SKIP_TITLE);
    World::set_flag(tree, World::LOAD_RUN);
    return tree->reload_current_scene();
}

Error SaveGame::restore_world(Node* world) {
    const Dictionary data = _read_checkpoint();
    if (data.empty()) {
        last_error = UNREADABLE;
        return ERR_FILE_CORRUPT;
    }
    return apply_snapshot(world, data);
}

QCLASS_IMPL(SaveGame)

SaveGame::SaveGame() {
    set_name("SaveGame");
}

void SaveGame::start() {
    _started = true;
    _elapsed = AUTOSAVE_SECONDS;
}

void SaveGame::_process(double delta) {
    if (!_started) return;
    _elapsed += delta;
    Node* world = get_parent();
    // While refused the clock keeps counting, so the save comes on the first frame it is allowed.
    if (_elapsed < AUTOSAVE_SECONDS || !unavailable_reason(world).empty()) return;
    _elapsed = 0.0;
    if (save_world(world) != OK) {
        Log::warning(last_error);
        return;
    }
    if (Node* hud = world ? world->get_node("HUD") : nullptr) hud->call("show_save_notice", Array());
}
