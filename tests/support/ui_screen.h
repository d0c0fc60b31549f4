#pragma once

#include <cstdint>

#include "engine/input/input_event_action.h"
#include "engine/input/input_event_key.h"
#include "engine/input/input_event_mouse_button.h"
#include "engine/input/input_event_mouse_motion.h"
#include "engine/input/input_map.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/control.h"

// A tree with the standard interface actions, where controls are placed at a rectangle and the pointer,
// the keys and the actions of a user reach them through the tree's input, as they do in play.
struct UiScreen {
    SceneTree tree;
    UiScreen() { InputMap::add_standard_ui_actions(); }
    template <class T>
    T* place(T* c, Rect2 r, Node* parent = nullptr) {
        (parent ? parent : tree.get_root())->add_child(c);
        c->set_position(r.position);
        c->set_size(r.size);
        c->update_layout();
        return c;
    }
    void move(Vector2 p) {
        auto m = std::make_shared<InputEventMouseMotion>();
        m->position = p;
        tree.push_input(m);
    }
    void press(Vector2 p, bool down) {
        tree.push_input(InputEventMouseButton::make(MOUSE_BUTTON_LEFT, down, p));
    }
    void click(Vector2 p) {
        move(p);
        press(p, true);
        press(p, false);
    }
    void action(const char* name) {
        tree.push_input(InputEventAction::make(name, true));
        tree.push_input(InputEventAction::make(name, false));
    }
    void key(Key k, uint32_t unicode = 0, uint32_t mods = 0) {
        auto e = InputEventKey::make(k, true, mods);
        e->unicode = unicode;
        tree.push_input(e);
    }
    void type(const char* text) {
        for (const char* c = text; *c; ++c) key(KEY_NONE, static_cast<unsigned char>(*c));
    }
};
