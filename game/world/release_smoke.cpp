/*
 * Plays a scripted run in two passes, with a world reload between them. The first pass picks a
 * calling, adds wood and experience, saves, stores what it saw in start flags and asks for a
 * continue. The second compares the restored player with those flags, enters the Nightmare and,
 * after a timer, checks the wave and the refusal to save. Both passes end in _finish(), which
 * cleans up and quits. Failures are only counted along the way, so one run reports them all.
 */
#include "game/world/release_smoke.h"

#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/core/clock.h"
#include "engine/core/variant_codec.h"
#include "engine/io/files.h"
#include "engine/io/process.h"
#include "engine/io/resource_loader.h"
#include "engine/scene/scene_tree.h"
#include "game/actors/player.h"
#include "game/building/inventory.h"
#include "game/items/items.h"
#include "game/services/dimension_manager.h"
#include "game/services/services.h"
#include "game/ui/game_menu.h"
#include "game/world/nightmare_wave.h"
#include "game/world/save_game.h"
#include "game/world/world.h"

QCLASS_IMPL(ReleaseSmoke)

namespace {

// The player's record as the checkpoint holds it, so a pass compares what a continue must give back.
Dictionary player_record(Node* world) {
    const Dictionary snapshot = SaveGame::snapshot(world);
    const Variant* player = snapshot.find("player");
    const Dictionary* record = player ? player->get_if<Dictionary>() : nullptr;
    return record ? *record : Dictionary();
}

bool same(const Variant& a, const Variant& b) {
    // Comparing the encoded bytes covers nested arrays and dictionaries whole, without walking
    // them.
    return VariantCodec::encode(a) == VariantCodec::encode(b);
}

}  // namespace

ReleaseSmoke::ReleaseSmoke() {
    set_name("ReleaseSmoke");
    // It must see its run through a paused game too.
    set_process_mode(PROCESS_MODE_ALWAYS);
}

void ReleaseSmoke::_check(bool holds, const char* message) {
    if (holds) return;
    ++failures;
    std::fprintf(stderr, "Export smoke check failed: %s\n", message);
}

void ReleaseSmoke::_ready() {
    // After the world root's start-up is done: at the end of the frame this node entered in.
    ObjectRef<ReleaseSmoke> self(this);
    // The node may be gone by the time the deferred call runs, so the call holds a reference it
    // can test instead of a bare this.
    call_deferred([self] {
        ReleaseSmoke* smoke = self.get();
        if (!smoke || !smoke->get_tree()) return;
        if (World::has_flag(smoke->get_tree(), SMOKE_RELOAD))
            smoke->_second_pass();
        else
            smoke->_first_pass();
    });
}

void ReleaseSmoke::_first_pass() {
    SceneTree* tree = get_tree();
    Node* world = get_parent();
    // Set before the first save. The path is static and outlives the reload, so the second pass
    // reads the same file without setting it again.
    SaveGame::path = Files::user_data_dir() + "/" + fmt::format(FILE_PATTERN, Clock::get_ticks_usec());
    // A development build may still hold these resources, so their absence is demanded of other
    // builds only.
    if (!Process::is_development_build()) {
        _check(!ResourceLoader::exists(DEVELOPER_SCENE), "Developer tests excluded");
        _check(!ResourceLoader::exists(ART_SOURCE), "Generation sources excluded");
    }
    // As if the player chose the engineer on the title.
    if (auto* menu = world ? world->get_node_as<GameMenu>("GameMenu") : nullptr) {
        menu->class_chosen.emit(StringName(CALLING));
        menu->close();
    }
    if (auto* player = world ? world->get_node_as<Player>("Entities/Player") : nullptr) {
        player->inventory->add(Items::WOOD, static_cast<int>(WOOD));
        // The second pass demands exactly this value back, so a continue that restored nothing is
        // noticed.
        player->experience = EXPERIENCE;
    }
    _check(SaveGame::save_world(world) == OK, "Exported run saves");
    const Dictionary saved = player_record(world);
    World::set_flag(tree, SMOKE_SLOTS, saved.get("slots", Array()));
    World::set_flag(tree, SMOKE_MATERIALS, saved.get("materials", Dictionary()));
    // Stored after the save check, so that result is carried over too. A refused continue comes
    // later, but then the verdict is given in this pass.
    World::set_flag(tree, SMOKE_FAILURES, failures);
    // Must be set before the continue is requested; without it the reloaded world would start the
    // first pass again.
    World::set_flag(tree, SMOKE_RELOAD, true);
    const bool continued = SaveGame::request_continue(tree) == OK;
    _check(continued, "Continue reload requested");
    // Without the reload no second pass would ever give the verdict.
    if (!continued) _finish();
}

void ReleaseSmoke::_second_pass() {
    SceneTree* tree = get_tree();
    Node* world = get_parent();
    // This is a new node whose count starts at 0, so the first pass's count is taken over before
    // any check adds to it: 2 carried and 1 new make 3. A flag that is no integer counts as 0.
    failures = World::get_flag(tree, SMOKE_FAILURES).get_type() == Variant::INT
                   ? World::get_flag(tree, SMOKE_FAILURES).to_int()
                   : 0;
    const Dictionary restored = player_record(world);
    // Slots and materials are compared with what the first pass saw, experience and calling with
    // the constants it used.
    _check(same(restored.get("slots"), World::get_flag(tree, SMOKE_SLOTS)) &&
               same(restored.get("materials"), World::get_flag(tree, SMOKE_MATERIALS)) &&
               restored.get("experience") == Variant(EXPERIENCE) &&
               restored.get("role") == Variant(StringName(CALLING)),
           "Continue restores calling and inventory exactly");
    const auto* menu = world ? world->get_node_as<GameMenu>("GameMenu") : nullptr;
    _check(!(menu && menu->showing) && !tree->is_paused(), "Continue returns to play");
    if (DimensionManager* realms = Services::dimension_manager(tree))
        realms->set_realm(DimensionManager::NIGHTMARE);
    ObjectRef<ReleaseSmoke> self(this);
    // The wave gets a second to spawn before it is counted.
    tree->create_timer(NIGHTMARE_SECONDS)->timeout.connect(
        [self] {
            if (ReleaseSmoke* smoke = self.get()) smoke->_in_the_nightmare();
        },
        this);
}

void ReleaseSmoke::_in_the_nightmare() {
    Node* world = get_parent();
    const auto* wave = world ? world->get_node_as<NightmareWave>("NightmareWave") : nullptr;
    _check(wave && wave->remaining > 0, "Shipped Nightmare spawns");
    // Here the refusal is the success: a save that works, or one that fails with another error,
    // counts as a failure.
    _check(SaveGame::save_world(world) == ERR_BUSY, "Nightmare protects checkpoint");
    _finish();
}

void ReleaseSmoke::_finish() {
    // Nothing may write the check's checkpoint again once it is deleted.
    if (Node* world = get_parent())
        if (Node* saves = world->get_node("SaveGame")) saves->set_process(false);
    const String file = SaveGame::file_path();
    // Saving also uses a backup and a temporary file beside the checkpoint. One that does not
    // exist is no error, and a failed removal does not change the verdict.
    for (const String& name : {file, file + ".bak", file + ".tmp"}) {
        std::error_code ignored;
        std::filesystem::remove(name, ignored);
    }
    std::printf("Export smoke: %lld failures\n", static_cast<long long>(failures));
    // Flushed before quitting, so the verdict line is not left in a buffer when the output goes to
    // a pipe.
    std::fflush(stdout);
    // The status is 1 however many checks failed; a bare count of 256 would read as 0 where only
    // eight bits are kept.
    if (SceneTree* tree = get_tree()) tree->quit(failures > 0 ? 1 : 0);
}
