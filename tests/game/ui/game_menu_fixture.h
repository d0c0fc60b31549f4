#pragma once

#include <gtest/gtest.h>

#include "engine/input/input_event_action.h"
#include "engine/input/input_event_mouse_button.h"
#include "engine/input/input_event_mouse_motion.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/button.h"
#include "game/actors/player.h"
#include "game/ui/game_menu.h"
#include "game/world/world.h"
#include "tests/game/world/world_fixture.h"


// The visible button of `node` with this caption, depth first.
inline Button* find_button(Node* node, const String& text) {
    if (auto* control = object_cast<Control>(node); control && !control->is_visible()) return nullptr;
    if (auto* button = object_cast<Button>(node); button && button->get_text() == text) return button;
    for (Node* child : node->get_children())
        if (Button* found = find_button(child, text)) return found;
    return nullptr;
}

// A world started as the game starts it, whose menu layer a test drives as a user would.
class GameMenuTest : public WorldTest {
protected:
    GameMenu* open_world() {
        world = start_main_scene();
        if (!world) return nullptr;
        return world->get_node_as<GameMenu>("GameMenu");
    }
    // A user's press of a button: it must be there, shown and enabled, as a pointer would find it.
    void press(GameMenu* menu, const String& text) {
        Button* button = find_button(menu, text);
        ASSERT_NE(button, nullptr) << text;
        ASSERT_FALSE(button->is_disabled()) << text;
        button->pressed.emit();
        tree.advance(SceneTree::PHYSICS_STEP);
    }
    // The pointer moved onto the middle of the shown button and clicked there, as a user clicks it.
    void click(GameMenu* menu, const String& text) {
        tree.advance(SceneTree::PHYSICS_STEP);
        Button* button = find_button(menu, text);
        ASSERT_NE(button, nullptr) << text;
        Vector2 at = button->get_global_transform().xform(button->get_size() * 0.5f);
        auto motion = std::make_shared<InputEventMouseMotion>();
        motion->position = at;
        tree.push_input(motion);
        tree.push_input(InputEventMouseButton::make(MOUSE_BUTTON_LEFT, true, at));
        tree.push_input(InputEventMouseButton::make(MOUSE_BUTTON_LEFT, false, at));
        tree.advance(SceneTree::PHYSICS_STEP);
    }
    // An action pressed and released; answers whether something took the press.
    bool key(const char* action) {
        tree.push_input(InputEventAction::make(action, true));
        bool taken = tree.is_input_handled();
        tree.push_input(InputEventAction::make(action, false));
        tree.advance(SceneTree::PHYSICS_STEP);
        return taken;
    }
    Player* player() { return world->get_node_as<Player>("Entities/Player"); }

    World* world = nullptr;
};

