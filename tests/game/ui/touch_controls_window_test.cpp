// The touch layer over a real run at night in a real window at three sizes, with a thumb on the move
// stick and another holding the attack button. Saved beside the other windowed checks' pictures to be
// looked at: the controls must read over the dark forest.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/input/input.h"
#include "engine/input/input_event_screen_drag.h"
#include "engine/input/input_event_screen_touch.h"
#include "engine/io/args.h"
#include "engine/render/image.h"
#include "engine/scene/canvas_renderer.h"
#include "game/actors/player.h"
#include "game/props/campfire.h"
#include "game/ui/hud.h"
#include "game/ui/map_view.h"
#include "game/ui/touch_button.h"
#include "game/ui/touch_controls.h"
#include "game/ui/touch_stick.h"
#include "game/world/survival.h"
#include "tests/game/ui/windowed_run.h"
#include "tests/support/canvas_window.h"

namespace {

void send(const InputEventRef& event) {
    Input::get_singleton()->parse_input_event(event);
}

int draw_touch(ScreenSize s) {
    CanvasWindow window;
    if (int failed = window.open("quorvel touch", s.w, s.h)) return failed;
    Args::set_process(Args(std::vector<String>{"quorvel", "--", "--touch"}));
    SceneTree tree;
    World* world = start_windowed_run(tree, s);
    if (!world) return 3;
    auto* touch = world->get_node_as<TouchControls>("TouchControls");
    auto* player = world->get_node_as<Player>("Entities/Player");
    auto* fire = world->get_node_as<Campfire>("Entities/Campfire");
    auto* clock = world->get_node_as<Survival>("Survival");
    if (!touch || !player || !fire || !clock) return 4;
    // Deep in the night, a little way out from the fire, past the chapter card.
    clock->hours = 4.0;
    player->set_global_position(fire->get_global_position() + Vector2(150, 60));
    run_clocked_seconds(tree, Hud::CHAPTER_SECONDS);
    if (!touch->is_shown()) {
        std::fprintf(stderr, "the touch controls are hidden\n");
        return 6;
    }
    // Every round button is clear of the minimap's disc (the HUD is drawn over the controls) and of the
    // others.
    auto* hud = world->get_node_as<Hud>("HUD");
    if (!hud || !hud->minimap) return 4;
    const Rect2 map = hud->minimap->get_global_rect();
    const Vector2 disc = map.get_center();
    const float disc_radius = std::min(map.size.x, map.size.y) / 2.0f - 17.0f;
    for (int id = 0; id < TouchControls::BUTTON_COUNT; ++id) {
        const TouchButton* b = touch->get_button(TouchControls::ButtonId(id));
        if (!b->is_visible_in_tree()) continue;
        if (b->get_center().distance_to(disc) < disc_radius + b->radius) {
            std::fprintf(stderr, "%s lies under the minimap\n", TouchControls::BUTTONS[id].label);
            return 8;
        }
        for (int other = 0; other < id; ++other) {
            const TouchButton* o = touch->get_button(TouchControls::ButtonId(other));
            if (o->is_visible_in_tree() && b->get_center().distance_to(o->get_center()) < b->radius + o->radius) {
                std::fprintf(stderr, "%s lies over %s\n", TouchControls::BUTTONS[id].label,
                             TouchControls::BUTTONS[other].label);
                return 8;
            }
        }
    }
    // The left thumb pulls the stick up and to the right; the right thumb holds the attack button.
    const Rect2 zone = TouchControls::stick_zone(Vector2(s.w, s.h));
    const Vector2 landing = zone.position + Vector2(zone.size.x * 0.45f, zone.size.y * 0.6f);
    send(InputEventScreenTouch::make(1, landing, true));
    send(InputEventScreenDrag::make(1, landing + Vector2(48, -36)));
    const Vector2 attack = touch->get_button(TouchControls::ATTACK)->get_center();
    send(InputEventScreenTouch::make(2, attack, true));
    run_clocked_seconds(tree, 0.25);
    if (!touch->get_stick()->is_owned() || !touch->get_button(TouchControls::ATTACK)->held) {
        std::fprintf(stderr, "the stick or the attack button let go\n");
        return 7;
    }
    CanvasRenderer renderer(&tree);
    renderer.render(window.backend);
    std::shared_ptr<Image> shot = window.backend.read_pixels(s.w, s.h);
    window.display.swap_buffers();
    if (!shot || shot->save_png(screen_shot_name("touch_", s)) != OK) return 5;
    return 0;
}

}  // namespace

TEST(TouchControlsWindow, TheStickAndTheHeldAttackReadOverTheNightAtThreeSizes) {
    for (ScreenSize s : SCREEN_SIZES) draw_in_window(draw_touch, s);
}
