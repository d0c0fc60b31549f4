// How a run opens once the world is built: the picture capture, the release self-check, the title, or
// straight into play.
#include <fmt/format.h>

#include <memory>

#include "engine/core/log.h"
#include "engine/io/args.h"
#include "engine/io/files.h"
#include "engine/io/resource_loader.h"
#include "engine/render/image.h"
#include "engine/scene/canvas_layer.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "engine/scene/viewport.h"
#include "game/items/player_class.h"
#include "game/services/dimension_manager.h"
#include "game/services/services.h"
#include "game/ui/game_menu.h"
#include "game/world/release_smoke.h"
#include "game/world/world.h"

// The first test that holds decides, so a run started with both the capture and the release check
// captures. _opening is set before the branch does its work.
void World::_open_run() {
    SceneTree* tree = get_tree();
    const Args& args = Args::process();
    if (args.capture()) {
        _opening = OPENING_CAPTURE;
        _capture();
    } else if (args.release_smoke()) {
        _opening = OPENING_RELEASE_SMOKE;
        add_child(new ReleaseSmoke());
    } else if (tree && tree->get_current_scene() == this && !has_flag(tree, SKIP_TITLE)) {
        // The title needs this world to be the tree's current scene, without the SKIP_TITLE flag.
        // It is tested before _resumed, so a resumed run that meets both conditions opens on the
        // title too.
        _opening = OPENING_TITLE;
        _open_title();
    } else if (!_resumed) {
        _opening = OPENING_CHAPTER;
        if (Node* hud = get_node("HUD")) hud->call("show_chapter");
    } else {
        _opening = OPENING_RESUMED;
    }
}

void World::_open_title() {
    GameMenu* menu = _menu.get();
    // Leaves before the display is hidden, since the menu's closing is what shows it again.
    if (!menu) return;
    // The heads-up display stays hidden under the title, and shows with its chapter card once play begins.
    if (auto* hud = get_node_as<CanvasLayer>("HUD")) hud->hide();
    // The callback may run much later, so it holds a reference it can test instead of a bare
    // pointer to the world. One-shot keeps later closings of the menu from replaying the chapter
    // card and the fade.
    ObjectRef<World> self(this);
    menu->closed.connect(
        [self] {
            World* world = self.get();
            if (!world) return;
            auto* hud = world->get_node_as<CanvasLayer>("HUD");
            if (!hud) return;
            hud->show();
            hud->call("show_chapter");
            if (auto* layout = hud->get_node_as<CanvasItem>("Layout")) {
                // Starts fully transparent, so the tween has the whole way to fade in.
                layout->set_modulate(Color(1, 1, 1, 0));
                layout->create_tween()->tween_property(layout, "modulate", Color(1, 1, 1, 1),
                                                       TITLE_FADE_SECONDS);
            }
        },
        this, CONNECT_ONE_SHOT);
    menu->show_title();
}

// Two pictures in a chain: the Nightmare is entered from the first picture's callback, once the
// forest is saved, so the change of realm cannot show in the forest picture.
void World::_capture() {
    ObjectRef<World> self(this);
    _capture_after(CAPTURE_FOREST_SECONDS, FOREST_PICTURE, [self] {
        World* world = self.get();
        if (!world) return;
        if (DimensionManager* realms = Services::dimension_manager(world->get_tree()))
            realms->set_realm(DimensionManager::NIGHTMARE);
        world->_capture_after(CAPTURE_NIGHTMARE_SECONDS, NIGHTMARE_PICTURE, [self] {
            // The exit code covers both pictures: a lost forest picture gives 1 even if the
            // Nightmare one is saved.
            if (World* w = self.get()) w->get_tree()->quit(w->_capture_lost ? 1 : 0);
        });
    });
}

// Waits, then saves one frame, then calls `then`, even when the save failed, so the chain still
// reaches its quit. `picture` is kept as a bare pointer through the wait and must outlive it, as a
// constant string does.
void World::_capture_after(double seconds, const char* picture, std::function<void()> then) {
    SceneTree* tree = get_tree();
    if (!tree) return;
    ObjectRef<World> self(this);
    std::shared_ptr<SceneTreeTimer> timer = tree->create_timer(seconds);
    timer->timeout.connect(
        [self, picture, then] {
            World* world = self.get();
            if (!world || !world->get_tree()) return;
            // The picture is the first frame drawn after the wait, read before it is shown.
            world->get_tree()->get_root_viewport()->frame_post_draw.connect(
                [self, picture, then] {
                    // Or-ing keeps an earlier loss, which a later success would otherwise wipe
                    // out.
                    if (World* w = self.get()) w->_capture_lost |= !w->_save_capture(picture);
                    then();
                },
                world, CONNECT_ONE_SHOT);
        },
        this);
}

bool World::_save_capture(const char* picture) {
    std::shared_ptr<Image> shot = get_tree()->get_root_viewport()->get_screen_image();
    if (!shot || shot->is_empty()) {
        Log::warning(fmt::format(
            "The capture has no picture of the screen for {}: the game runs without a window.", picture));
        return false;
    }
    String root = ResourceLoader::get_resource_root();
    if (root.empty()) {
        Log::warning(fmt::format("The capture could not save {}: the game has no resource folder.", picture));
        return false;
    }
    String folder = root + "/" + CAPTURE_FOLDER;
    String file = folder + "/" + picture;
    Error err = Files::make_dir_recursive(folder);
    // Saves only into a folder that is there; a folder error skips the save and is the one logged.
    if (err == OK) err = shot->save_png(file);
    if (err != OK) Log::warning(fmt::format("The capture could not save {}: {}.", file, error_name(err)));
    return err == OK;
}
