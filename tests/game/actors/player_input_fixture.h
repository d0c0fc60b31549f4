#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/input/input.h"
#include "engine/input/input_event_action.h"
#include "engine/input/input_event_joypad_button.h"
#include "engine/input/input_event_joypad_motion.h"
#include "engine/input/input_event_key.h"
#include "engine/input/input_event_mouse_button.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/label.h"
#include "game/actors/player.h"
#include "game/network/session.h"
#include "game/props/resource_pile.h"
#include "tests/game/actors/player_fixture.h"

// The tests reach the player's aim, swing buffer and armed skill the way its swing and skills do.
class PlayerInputTestAccess {
public:
    static bool buffered(const Player& p) { return p._buffered; }
    static Vector2 buffered_point(const Player& p) { return p._buffered_point; }
    static bool aim_with_mouse(const Player& p) { return p._aim_with_mouse; }
    static Vector2 stick_aim(const Player& p) { return p._stick_aim; }
    static bool& swing_release_required(Player& p) { return p._swing_release_required; }
    static StringName& armed(Player& p) { return p._armed; }
    static double mended(const Player& p) { return p._mended; }
    static bool tick_potions(Player& p, double delta) { return p._tick_potions(delta); }
};

// A real player scene in a real tree with the game's own input actions, fed events as the devices send
// them and advanced by physics ticks.
class PlayerInputTest : public PlayerFixture {
protected:
    Player* player = nullptr;

    Player* spawn(Vector2 at = Vector2()) { return player = PlayerFixture::spawn(at); }
    ResourcePile* pile(const StringName& item, int64_t amount, Vector2 at) {
        ResourcePile* p = ResourcePile::of(item, amount);
        p->set_position(at);
        tree.get_root()->add_child(p);
        return p;
    }
    // The texts floating in the world (children of the root), in the order they rose.
    std::vector<String> floating_texts() {
        std::vector<String> texts;
        for (int i = 0; i < tree.get_root()->get_child_count(); ++i)
            if (auto* label = dynamic_cast<Label*>(tree.get_root()->get_child(i)))
                texts.push_back(label->get_text());
        return texts;
    }
    // A co-op run hosted here, with `player` as the avatar of guest 2.
    void host_for_guest() {
        session()->active = true;
        session()->playing = true;
        player->network_id = 2;
    }

    // Device events, pressed and then released, as a device sends them.
    static void send(const InputEventRef& e) { Input::get_singleton()->parse_input_event(e); }
    static void key(Key k) {
        send(InputEventKey::make(k, true));
        send(InputEventKey::make(k, false));
    }
    static void pad(JoyButton b) {
        send(InputEventJoypadButton::make(b, true));
        send(InputEventJoypadButton::make(b, false));
    }
    static void click(MouseButton b, Vector2 at) {
        send(InputEventMouseButton::make(b, true, at));
        send(InputEventMouseButton::make(b, false, at));
    }
    static void stick(float x, float y) {
        send(InputEventJoypadMotion::make(JOY_AXIS_RIGHT_X, x));
        send(InputEventJoypadMotion::make(JOY_AXIS_RIGHT_Y, y));
    }
    static void action(const char* name) {
        send(InputEventAction::make(name, true));
        send(InputEventAction::make(name, false));
    }
};
