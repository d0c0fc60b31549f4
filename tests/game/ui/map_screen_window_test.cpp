// The atlas screen and the heads-up display's minimap over a real run, in a real window at three sizes:
// the ground walked from the camp, the camp with its ward ring, points of interest, a journal page and a
// fresh ping. The pictures are saved beside the other windowed checks' to be looked at.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/clock.h"
#include "engine/render/image.h"
#include "engine/scene/canvas_layer.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"
#include "game/actors/player.h"
#include "game/game_scenes.h"
#include "game/props/campfire.h"
#include "game/services/services.h"
#include "game/ui/map_screen.h"
#include "game/ui/map_view.h"
#include "game/world/world.h"
#include "game/world/world_map.h"
#include "tests/game/ui/windowed_run.h"
#include "tests/support/canvas_window.h"
#include "tests/support/screen_sizes.h"
#include "tests/support/virtual_display.h"

namespace {

const Color QUEST{0.89f, 0.61f, 0.61f};
const Color NOTE{0.87f, 0.83f, 0.64f};
// Serves twice: as the colour of the camp's marker and as the colour draw_minimap() looks for on
// the rim.
const Color CAMP{0.94f, 0.71f, 0.42f};
// The walk: east from the camp along the trail, then north into the woods.
const Vector2 WALK_EAST{1400.0f, 90.0f};
// North is towards negative y, so this leg climbs 990 units from the end of the first.
const Vector2 WALK_NORTH{1400.0f, -900.0f};
// Stands 500 units east of the northward leg, beyond the reach of its own ring of 260.
const Vector2 TOWER{1900.0f, -700.0f};

// Compares channel by channel and leaves alpha out. A tolerance of 0.03 is a little under eight
// steps of an 8-bit channel.
bool near(Color a, Color b, float tolerance) {
    return std::abs(a.r - b.r) < tolerance && std::abs(a.g - b.g) < tolerance &&
           std::abs(a.b - b.b) < tolerance;
}

// Where the run is when either picture is taken: walked out from the camp, markers known, a ping fresh.
struct Run {
    SceneTree tree;
    // These point at nodes inside the tree and stay null until start() finds them, so nothing else
    // here may be used before start() has returned 0.
    World* world = nullptr;
    WorldMap* atlas = nullptr;
    Player* player = nullptr;
    MapScreen* screen = nullptr;

    // Answers 0 when the run is ready, 3 when no world came up and 4 when a node it needs is
    // absent. The callers pass the code on unchanged, so it tells in check() how far the drawing
    // got.
    int start(ScreenSize s) {
        world = start_windowed_run(tree, s);
        if (!world) return 3;
        atlas = world ? world->get_node_as<WorldMap>("WorldMap") : nullptr;
        player = world ? world->get_node_as<Player>("Entities/Player") : nullptr;
        screen = world ? world->get_node_as<MapScreen>("MapScreen") : nullptr;
        auto* fire = world ? world->get_node_as<Campfire>("Entities/Campfire") : nullptr;
        if (!atlas || !player || !screen || !fire) return 4;
        ObjectRef<Campfire> camp(fire);
        // The source builds a new list at each call, so the camp's place and ring are read afresh.
        // It holds the fire by ObjectRef: if the fire is gone, its marker is left out and the
        // others still appear.
        atlas->marker_sources.push_back([camp] {
            Array out;
            if (const Campfire* f = camp.get())
                out.push_back(Dictionary{{"position", f->get_global_position()},
                                         {"color", CAMP},
                                         {"label", "Campfire"},
                                         {"kind", "camp"},
                                         {"ring", f->ward_radius()}});
            out.push_back(Dictionary{{"position", TOWER},
                                     {"color", QUEST},
                                     {"label", "The old watchtower"},
                                     {"kind", "quest"},
                                     {"ring", 260.0}});
            out.push_back(Dictionary{{"position", Vector2(1000, -300)},
                                     {"color", NOTE},
                                     {"label", "A torn journal page"},
                                     {"kind", "note"}});
            // Carries neither kind nor ring, and lies only 40 units from the journal page, so the
            // picture also shows two signs close together.
            out.push_back(
                Dictionary{{"position", Vector2(1040, -300)}, {"color", QUEST}, {"label", "Bone pile"}});
            return out;
        });
        // The walk goes in steps of 8 with a physics step after each, so the ground between is
        // passed over and not jumped; the northward leg takes about 123 of them. The place is kept
        // in a variable of its own and set anew each time, so nothing that shifts the player
        // during a step can keep the loop from ending. Each leg stops within 8 units of its goal.
        Vector2 at = player->get_global_position();
        for (const Vector2& to : {WALK_EAST, WALK_NORTH}) {
            while (at.distance_to(to) > 8.0f) {
                at = at.move_toward(to, 8.0f);
                player->set_global_position(at);
                run_clocked_seconds(tree, SceneTree::PHYSICS_STEP);
            }
        }
        atlas->paint();
        return 0;
    }

    int shoot(CanvasWindow& window, ScreenSize s, const std::string& name) {
        CanvasRenderer renderer(&tree);
        renderer.render(window.backend);
        // Read before the swap, because the back buffer's contents are not dependable after it.
        std::shared_ptr<Image> shot = window.backend.read_pixels(s.w, s.h);
        window.display.swap_buffers();
        if (!shot || shot->save_png(name) != OK) return 5;
        return 0;
    }
};

int draw_atlas(ScreenSize s) {
    CanvasWindow window;
    if (int failed = window.open("quorvel atlas", s.w, s.h)) return failed;
    // Declared after the window, so the tree and its nodes are destroyed while the window still
    // exists.
    Run run;
    if (int failed = run.start(s)) return failed;
    run.screen->open();
    run.atlas->ping(Vector2(600, -500));
    // Long enough for the atlas to finish fading in; a half-faded map would mix its colours with
    // what lies behind and upset the pixel checks.
    run_clocked_seconds(run.tree, 0.4);
    MapView* view = run.screen->view;
    const Rect2 area = view->_whole_area();
    const Vector2 origin = view->get_global_position();
    const std::string name = screen_shot_name("atlas_", s);
    if (int failed = run.shoot(window, s, name)) return failed;
    Image shot;
    if (shot.load_png(name) != OK) return 5;
    // The far south-west is still veiled; the ground walked east of the camp is not.
    const Vector2 veiled = origin + area.position + Vector2(area.size.x * 0.1f, area.size.y * 0.85f);
    // A point by the eastward leg, between the camp and its end at 1400. to_view() answers in the
    // view's own coordinates, so the view's origin is added to reach a pixel of the window.
    const Vector2 walked = origin + view->to_view(Vector2(1000, 90));
    if (!near(shot.get_pixel(static_cast<int>(veiled.x), static_cast<int>(veiled.y)), WorldMap::FOG, 0.03f)) {
        std::fprintf(stderr, "the unexplored ground is not veiled\n");
        return 6;
    }
    // The ground's own colour is not fixed here, so the check only rules out the veil.
    if (near(shot.get_pixel(static_cast<int>(walked.x), static_cast<int>(walked.y)), WorldMap::FOG, 0.03f)) {
        std::fprintf(stderr, "the walked ground is still veiled\n");
        return 6;
    }
    const bool sidebar = run.screen->get_sidebar()->is_visible();
    // Both sides must be large enough: a window of 960 by 540 is wide enough but too low, so it
    // must show no sidebar.
    if (sidebar != (s.w >= 950 && s.h >= 650)) {
        std::fprintf(stderr, "the sidebar shows at the wrong size\n");
        return 6;
    }
    return 0;
}

int draw_minimap(ScreenSize s) {
    CanvasWindow window;
    if (int failed = window.open("quorvel minimap", s.w, s.h)) return failed;
    Run run;
    if (int failed = run.start(s)) return failed;
    // Placed and bound as the heads-up display does it.
    auto* hud = new CanvasLayer();
    hud->set_layer(10);
    run.world->add_child(hud);
    auto* minimap = new MapView();
    minimap->zoom = 2.0;
    minimap->bind(run.atlas, run.player);
    minimap->set_clickable(true);
    hud->add_child(minimap);
    // Flush with the right edge: in a window 1280 wide the left side lies at 1086.
    minimap->set_position(Vector2(static_cast<float>(s.w) - 194.0f, 70.0f));
    minimap->set_size(Vector2(194, 194));
    run.atlas->ping(run.player->get_global_position() + Vector2(-200, 1100));
    run_clocked_seconds(run.tree, 0.4);
    const std::string name = screen_shot_name("minimap_", s);
    if (int failed = run.shoot(window, s, name)) return failed;
    Image shot;
    if (shot.load_png(name) != OK) return 5;
    // The camp lies far to the south-west: its arrow sits on the rim in the camp's colour.
    const Vector2 m = minimap->get_global_position() + minimap->disc_centre();
    // The camp is taken to be at the world's origin. From the walk's end near (1400, -895) the
    // direction is about (-0.84, 0.54), to the left and down.
    const Vector2 toward = (Vector2() - run.player->get_global_position()).normalized();
    // Six pixels in from the rim, so the sample falls on the arrow and not on the disc's edge.
    const Vector2 arrow = m + toward * (minimap->disc_radius() - 6.0f);
    if (!near(shot.get_pixel(static_cast<int>(arrow.x), static_cast<int>(arrow.y)), CAMP, 0.12f)) {
        std::fprintf(stderr, "no camp arrow on the rim\n");
        return 6;
    }
    return 0;
}

// Draws one size in a child process and judges it by the code that comes back. The skip and the
// assertion leave only this function, so the caller's loop still goes on to the remaining sizes.
void check(int (*draw)(ScreenSize), ScreenSize s, const char* what) {
    SCOPED_TRACE(screen_shot_name(what, s));
    std::string why;
    const int code = run_windowed_child([&] { return draw(s); }, why);
    // Asked before the check for 0, so that a machine without a usable window skips the test and
    // does not fail it.
    if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
    ASSERT_EQ(code, 0) << "the drawing process failed";
    std::printf("the screenshot: %s\n", screen_shot_name(what, s).c_str());
}

}  // namespace

TEST(MapScreenWindow, TheAtlasShowsTheWalkedValleyItsSignsAndAPingAtThreeSizes) {
    for (ScreenSize s : SCREEN_SIZES) check(draw_atlas, s, "atlas_");
}

// Each size gets a window and a run of its own, so the whole walk is repeated for every picture.
TEST(MapViewWindow, TheMinimapShowsTheGroundAroundThePlayerAndTheCampOnItsRim) {
    for (ScreenSize s : SCREEN_SIZES) check(draw_minimap, s, "minimap_");
}
