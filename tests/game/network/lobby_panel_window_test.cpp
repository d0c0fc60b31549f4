// The lobby dialog over the calling hall in a real window: a LAN lobby of three hosted from the page, with
// the host's gold card, a ready guest wearing a prestige coin and a guest still preparing, at three window
// sizes, saved as lobby_<w>x<h>.png for a person to look at.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/net/in_process_network.h"
#include "engine/render/image.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"
#include "engine/ui/button.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/option_button.h"
#include "engine/ui/scroll_container.h"
#include "game/game_scenes.h"
#include "game/network/lobby_panel.h"
#include "game/network/session.h"
#include "game/services/profile.h"
#include "game/services/services.h"
#include "game/ui/calling_screen.h"
#include "game/ui/game_menu.h"
#include "game/world/world.h"
#include "tests/game/network/in_process_transport.h"
#include "tests/support/canvas_window.h"
#include "tests/support/resource_root.h"
#include "tests/support/virtual_display.h"

namespace {

// For each window size the test runs draw_lobby in a child process and judges it by its return
// code and the picture it leaves. The child builds a host's scene tree and two guests' trees on
// one in-process network, reaches the lobby page by pressing the menu's buttons, and gathers the
// party by stepping all the trees together. Services have to be installed and the transport
// replaced before any session hosts or joins. The parent then loads the picture under the same
// name and checks its dimensions.
struct Size {
    int w, h;
};
// All three have the same 16:9 shape, so they vary the scale of the layout and not its
// proportions.
const Size SIZES[] = {{1280, 720}, {960, 540}, {1920, 1080}};
constexpr const char* LOBBY = "lobby";

// The child saves and the parent loads by this relative name, so both must use the same working
// directory. For 960 by 540 it is lobby_960x540.png.
std::string shot_name(Size s) {
    return "lobby_" + std::to_string(s.w) + "x" + std::to_string(s.h) + ".png";
}

// Returns 0 on success, the window's own code if it cannot open, and otherwise a number that tells
// which step failed, so each must stay distinct.
int draw_lobby(Size size) {
    CanvasWindow window;
    if (int failed = window.open("quorvel lobby", size.w, size.h)) return failed;
    register_game_scenes();
    // From here time moves only when frames advances it, by the same amount per frame, so the
    // drawing does not depend on the machine's speed.
    Clock::use_manual(1'000'000'000);
    auto network = std::make_shared<InProcessNetwork>();
    SceneTree tree;
    tree.get_root_viewport()->set_size(Vector2(static_cast<float>(size.w), static_cast<float>(size.h)));
    Services::install(tree);
    Services::session(&tree)->transport_factory = in_process_transport(network, LOBBY);
    if (tree.change_scene(World::SCENE) != OK) return 3;
    tree.advance(SceneTree::PHYSICS_STEP);
    auto* world = dynamic_cast<World*>(tree.get_current_scene());
    auto* menu = world ? world->get_node_as<GameMenu>("GameMenu") : nullptr;
    if (!menu) return 4;

    // Two guests, each a machine of its own: Ash, a cleric of the third prestige, and Oak, a berserker.
    std::vector<std::unique_ptr<SceneTree>> guests;
    // The returned session belongs to a tree kept in guests. The list holds pointers to the trees,
    // so adding another guest moves only those pointers and earlier sessions stay valid.
    auto guest = [&](const char* name, const char* calling) {
        auto other = std::make_unique<SceneTree>();
        Services::install(*other);
        Session* session = Services::session(other.get());
        session->transport_factory = in_process_transport(network, LOBBY);
        session->display_name = name;
        session->calling = StringName(calling);
        guests.push_back(std::move(other));
        return session;
    };
    CanvasRenderer renderer(&tree);
    // Every tree steps once per frame, so messages between host and guests can cross, but only the
    // host's tree is drawn.
    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            Clock::advance_manual(16667);
            tree.advance(SceneTree::PHYSICS_STEP);
            for (auto& other : guests) other->advance(SceneTree::PHYSICS_STEP);
            renderer.render(window.backend);
            window.display.swap_buffers();
        }
    };

    menu->get_hall()->calling = StringName("wild_knight");
    menu->show_title();
    frames(2);
    for (const char* text : {"PLAY", "Play online"}) {
        Button* button = nullptr;
        // A std::function is used because the search has to call itself. A hidden control ends the
        // search of its whole branch, so a button with the same text on a hidden page is not
        // pressed.
        std::function<Button*(Node*)> find = [&](Node* node) -> Button* {
            if (auto* control = object_cast<Control>(node); control && !control->is_visible()) return nullptr;
            if (auto* b = object_cast<Button>(node); b && b->get_text() == text) return b;
            for (Node* child : node->get_children())
                if (Button* found = find(child)) return found;
            return nullptr;
        };
        button = find(menu);
        if (!button) return 6;
        button->pressed.emit();
        frames(2);
    }
    LobbyPanel* page = menu->get_lobby_page();
    page->nickname->set_text("Wren");
    page->mode->select(LobbyPanel::DIRECT);
    page->mode->item_selected.emit(LobbyPanel::DIRECT);
    // The host opens the lobby before either guest exists, since their joins need one to connect
    // to.
    page->host_button->pressed.emit();
    Session* ash = guest("Ash", "cleric");
    // The last tree in the list is Ash's only until the next guest is added, so this line must
    // stay between the two calls.
    Services::profile(guests.back().get())->calling(StringName("cleric")).pages = 3 * Profile::PAGES_PER_PRESTIGE;
    Session* oak = guest("Oak", "berserker");
    if (ash->join(LOBBY) != OK || oak->join(LOBBY) != OK) return 7;
    // The guests get time to enter the roster before Ash reports ready, and then more frames let
    // that reach the host's page.
    frames(30);
    ash->set_ready(true);
    frames(40);
    if (page->roster->get_child_count() != 3) return 8;

    // Another frame is drawn because frames ends with a swap; the pixels are read before the next
    // swap, while the back buffer still holds the picture.
    renderer.render(window.backend);
    std::shared_ptr<Image> shot = window.backend.read_pixels(size.w, size.h);
    window.display.swap_buffers();
    // Saved before the panel is measured, so a run that fails with 9 still leaves the picture that
    // shows how it is cut.
    if (shot->save_png(shot_name(size)) != OK) return 5;
    // The dialog's panel lies wholly inside the window, whatever its size.
    const auto* panel = object_cast<Control>(menu->get_lobby_area()->get_parent());
    if (!panel || !Rect2(Vector2(), Vector2(static_cast<float>(size.w), static_cast<float>(size.h)))
                       .encloses(panel->get_global_rect()))
        return 9;
    Services::session(&tree)->disconnect_session();
    return 0;
}

}  // namespace

TEST(LobbyPanelWindow, TheDialogOverTheHallShowsALobbyOfThreeAtEverySize) {
    ScopedResourceRoot generated(QUORVEL_RESOURCE_ROOT);
    for (Size size : SIZES) {
        SCOPED_TRACE(shot_name(size));
        // Removes a picture left by an earlier run, which could otherwise pass for this one.
        std::remove(shot_name(size).c_str());
        std::string why;
        const int code = run_windowed_child([size] { return draw_lobby(size); }, why);
        // Without a window the test is skipped, not failed, and the skip ends it for the remaining
        // sizes as well.
        if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
        ASSERT_EQ(code, 0) << "the drawing process failed (8: the party never gathered, 9: the panel is cut)";
        Image shot;
        ASSERT_EQ(shot.load_png(shot_name(size)), OK);
        EXPECT_EQ(shot.get_width(), size.w);
        EXPECT_EQ(shot.get_height(), size.h);
        std::printf("the lobby: %s\n", std::filesystem::absolute(shot_name(size)).c_str());
    }
}
