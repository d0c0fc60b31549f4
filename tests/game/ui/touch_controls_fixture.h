#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/input/input_event_action.h"
#include "engine/input/input_event_joypad_motion.h"
#include "engine/input/input_event_screen_drag.h"
#include "engine/input/input_event_screen_touch.h"
#include "engine/scene/viewport.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/building/builder.h"
#include "game/ui/game_menu.h"
#include "game/ui/inventory_panel.h"
#include "game/ui/map_screen.h"
#include "game/ui/touch_button.h"
#include "game/ui/touch_controls.h"
#include "game/ui/touch_stick.h"
#include "tests/game/world/world_fixture.h"

// What the touch layer sends, as every handler hears it: action events as "name:1" or "name:0", and the
// number of right-stick motions. It sits last under the root, so it hears each event before anyone can
// take it.
class InputRecorder : public Node {
public:
    std::vector<std::string> actions;
    int aims = 0;
    void _input(const InputEventRef& event) override {
        if (const auto* action = event->as<InputEventAction>())
            actions.push_back(action->action.str() + (action->pressed ? ":1" : ":0"));
        if (const auto* motion = event->as<InputEventJoypadMotion>();
            motion && (motion->axis == JOY_AXIS_RIGHT_X || motion->axis == JOY_AXIS_RIGHT_Y))
            ++aims;
    }
};

// Counts the touches that nothing took before the last phase of input.
class TouchWitness : public Node {
public:
    int passed = 0;
    void _unhandled_input(const InputEventRef& event) override {
        if (event->as<InputEventScreenTouch>() || event->as<InputEventScreenDrag>()) ++passed;
    }
};

// A run in touch mode, as the game starts it with "--touch", on a 1280 by 720 screen, whose touch layer a
// test drives with fingers through the platform's input stream.
class TouchControlsTest : public WorldTest {
protected:
    static constexpr Vector2 SCREEN{1280, 720};
    // A landing inside the stick zone.
    static constexpr Vector2 STICK_AT{200, 500};

    void SetUp() override {
        WorldTest::SetUp();
        arguments({"quorvel", "--", "--touch"});
        tree.get_root_viewport()->set_size(SCREEN);
        world = start_playing("berserker");
        ASSERT_NE(world, nullptr);
        touch = world->get_node_as<TouchControls>("TouchControls");
        ASSERT_NE(touch, nullptr);
        player = world->get_node_as<Player>("Entities/Player");
        builder = world->get_node_as<Builder>("Builder");
        menu = world->get_node_as<GameMenu>("GameMenu");
        pack = world->get_node_as<InventoryPanel>("InventoryPanel");
        atlas = world->get_node_as<MapScreen>("MapScreen");
        ASSERT_TRUE(player && builder && menu && pack && atlas);
        witness = new TouchWitness();
        witness->set_process_mode(Node::PROCESS_MODE_ALWAYS);
        tree.get_root()->add_child(witness);
        recorder = new InputRecorder();
        recorder->set_process_mode(Node::PROCESS_MODE_ALWAYS);
        tree.get_root()->add_child(recorder);
        frame();
        ASSERT_TRUE(touch->is_shown());
    }

    void frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) tree.advance(SceneTree::PHYSICS_STEP);
    }
    // A finger landing or lifting at a screen point; answers whether something took it.
    bool finger(int index, Vector2 at, bool down) {
        const int before = witness->passed;
        Input::get_singleton()->parse_input_event(InputEventScreenTouch::make(index, at, down));
        return witness->passed == before;
    }
    bool slide(int index, Vector2 at) {
        const int before = witness->passed;
        Input::get_singleton()->parse_input_event(InputEventScreenDrag::make(index, at));
        return witness->passed == before;
    }
    // Holds the stick full to the right with finger 1 and the attack dragged full to the right with
    // finger 2, one tick on.
    void hold_stick_and_attack() {
        finger(1, STICK_AT, true);
        slide(1, STICK_AT + Vector2(TouchStick::RADIUS, 0));
        finger(2, centre(TouchControls::ATTACK), true);
        slide(2, centre(TouchControls::ATTACK) + Vector2(400, 0));
        frame();
    }
    static float strength(const char* action) { return Input::get_singleton()->get_action_strength(action); }
    static bool held(const char* action) { return Input::get_singleton()->is_action_pressed(action); }
    static bool walking() {
        return held("move_left") || held("move_right") || held("move_up") || held("move_down");
    }
    // The right stick as the injected motion left it.
    static Vector2 stick_aim() {
        const Input* input = Input::get_singleton();
        return Vector2(input->get_joy_axis(InputEvent::DEVICE_ID_SYNTHETIC, JOY_AXIS_RIGHT_X),
                       input->get_joy_axis(InputEvent::DEVICE_ID_SYNTHETIC, JOY_AXIS_RIGHT_Y));
    }
    TouchButton* button(TouchControls::ButtonId id) const { return touch->get_button(id); }
    Vector2 centre(TouchControls::ButtonId id) const { return button(id)->get_center(); }
    // A spider standing still where it is put.
    NightmareSpider* spider(Vector2 at) {
        auto* s = new NightmareSpider();
        s->set_breed(NightmareSpider::WEAVER);
        s->set_variant(NightmareSpider::NORMAL);
        world->get_node("Entities")->add_child(s);
        s->set_global_position(at);
        s->set_process_mode(Node::PROCESS_MODE_DISABLED);
        return s;
    }

    World* world = nullptr;
    TouchControls* touch = nullptr;
    Player* player = nullptr;
    Builder* builder = nullptr;
    GameMenu* menu = nullptr;
    InventoryPanel* pack = nullptr;
    MapScreen* atlas = nullptr;
    TouchWitness* witness = nullptr;
    InputRecorder* recorder = nullptr;
};
