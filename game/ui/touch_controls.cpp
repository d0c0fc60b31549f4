/*
 * Turns screen touches into ordinary input events. `_input` gives each finger to the control it
 * lands on, which keeps it until it lifts, and the controls' signals send actions, a space key or
 * joypad motion through Input. Every frame `_update_cover` decides whether the controls show, and
 * hiding them releases the stick and the attack button. While attack is held, the physics step
 * also sends an aim, taken from the finger's slide or from the nearest creature.
 */
#include "game/ui/touch_controls.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/input/input_event_action.h"
#include "engine/input/input_event_joypad_motion.h"
#include "engine/input/input_event_key.h"
#include "engine/input/input_event_screen_drag.h"
#include "engine/input/input_event_screen_touch.h"
#include "engine/io/args.h"
#include "engine/io/process.h"
#include "engine/scene/node2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/control.h"
#include "game/actors/player.h"
#include "game/building/blueprint.h"
#include "game/building/builder.h"
#include "game/services/groups.h"
#include "game/ui/game_menu.h"
#include "game/ui/inventory_panel.h"
#include "game/ui/map_screen.h"
#include "game/ui/touch_button.h"
#include "game/ui/touch_stick.h"

QCLASS_IMPL(TouchControls)

namespace {

const StringName MOVE_LEFT("move_left");
const StringName MOVE_RIGHT("move_right");
const StringName MOVE_UP("move_up");
const StringName MOVE_DOWN("move_down");
const StringName SWING("swing");
const StringName INTERACT("interact");
const StringName PAUSE_ACTION("pause");
const StringName INVENTORY("inventory");
const StringName MAP("map");
const StringName BUILD_MENU("build_menu");

void send(const InputEventRef& event) {
    Input::get_singleton()->parse_input_event(event);
}

void send_action(const StringName& action, bool pressed) {
    send(InputEventAction::make(action, pressed));
}

// Press and release go out back to back, so a tapped action is never left held, however long the
// finger stays down.
void tap(const StringName& action) {
    send_action(action, true);
    send_action(action, false);
}

void send_space(bool pressed) {
    auto key = InputEventKey::make(KEY_SPACE, pressed);
    key->device = InputEvent::DEVICE_ID_SYNTHETIC;
    send(key);
}

// One stick component onto its pair of actions: the side it leans to is held with the lean as strength.
void walk_axis(float component, const StringName& negative, const StringName& positive) {
    Input* input = Input::get_singleton();
    // Each branch also releases the opposite action, so a stick swung straight across never holds
    // both. A lean within the threshold, its exact value included, releases the two.
    if (component < -TouchControls::WALK_THRESHOLD) {
        input->action_press(negative, -component);
        input->action_release(positive);
    } else if (component > TouchControls::WALK_THRESHOLD) {
        input->action_press(positive, component);
        input->action_release(negative);
    } else {
        input->action_release(negative);
        input->action_release(positive);
    }
}

// The node of that name under the current scene, kept once found.
template <class T>
T* under_scene(const SceneTree* tree, ObjectRef<T>& kept, const char* name) {
    // The tree is searched only while nothing is kept; a node that is not there yet is looked for
    // again on the next call.
    if (T* found = kept.get()) return found;
    Node* scene = tree ? tree->get_current_scene() : nullptr;
    kept = ObjectRef<T>(scene ? scene->get_node_as<T>(name) : nullptr);
    return kept.get();
}

}  // namespace

bool TouchControls::wanted() {
    return Process::is_mobile() || Args::process().touch();
}

TouchControls::TouchControls() {
    set_name("TouchControls");
    set_layer(LAYER);
    // The cover check runs while the game is paused too, so the controls are gone under the pause page.
    set_process_mode(PROCESS_MODE_ALWAYS);
}

Vector2 TouchControls::button_centre(ButtonId id, Vector2 size) {
    const float w = size.x;
    const float h = size.y;
    switch (id) {
        case ATTACK:
            return Vector2(w - 120.0f, h - 130.0f);
        case JUMP:
            return Vector2(w - 250.0f, h - 70.0f);
        case USE:
            // On a low screen h - 280 would lift the button too near the top, so its y never goes
            // below USE_HIGHEST.
            return Vector2(w - 80.0f, std::max(h - 280.0f, USE_HIGHEST));
        case ROTATE:
            return Vector2(w / 2.0f, h - 260.0f);
        default:
            break;
    }
    // The remaining ids are placed by their distance from PAUSE: 0 to 3 fall at -1.5, -0.5, 0.5
    // and 1.5 spacings from the middle, a centred row of four. Their order in the enum is thus
    // their order on screen.
    const float i = static_cast<float>(id - PAUSE);
    return Vector2(w / 2.0f + (i - 1.5f) * TOP_SPACING, TOP_Y);
}

Rect2 TouchControls::stick_zone(Vector2 size) {
    // The lower left of the screen: at 1280 by 720 it spans x from 0 to 512 and y from 216 to 720.
    return Rect2(0.0f, 0.3f * size.y, 0.4f * size.x, 0.7f * size.y);
}

void TouchControls::_enter_tree() {
    // Entering the tree again reuses the controls, so their signals are not connected twice.
    if (!_root) _build();
    // Placed at once for the screen it enters on; from then on only a change of size places them again.
    _root->update_layout();
    _layout();
}

void TouchControls::_exit_tree() {
    // A reload must not leave the player walking or swinging into the next world.
    _release_all();
}

void TouchControls::_build() {
    _root = new Control();
    _root->set_name("Root");
    _root->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);
    // The root itself lets every touch and click through; only the controls on it take them.
    _root->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    add_child(_root);

    _stick = new TouchStick();
    _stick->set_name("Stick");
    _root->add_child(_stick);
    _stick->moved.connect(this, &TouchControls::_walk);

    for (int id = 0; id < BUTTON_COUNT; ++id) {
        auto* button = new TouchButton();
        // The table is indexed by button id, so its rows must follow the enum's order.
        button->set_name(BUTTONS[id].label);
        button->text = BUTTONS[id].label;
        button->radius = BUTTONS[id].radius;
        _root->add_child(button);
        _buttons[id] = button;
    }
    _buttons[ROTATE]->hide();

    // Attack is the one button whose action lasts as long as the finger; the others act once, on
    // landing.
    _buttons[ATTACK]->pressed.connect([] { send_action(SWING, true); }, this);
    _buttons[ATTACK]->released.connect(this, &TouchControls::_on_attack_released);
    _buttons[JUMP]->pressed.connect(
        [] {
            send_space(true);
            send_space(false);
        },
        this);
    _buttons[USE]->pressed.connect([] { tap(INTERACT); }, this);
    _buttons[ROTATE]->pressed.connect(this, &TouchControls::_on_rotate);
    _buttons[PAUSE]->pressed.connect([] { tap(PAUSE_ACTION); }, this);
    _buttons[PACK]->pressed.connect([] { tap(INVENTORY); }, this);
    _buttons[ATLAS]->pressed.connect([] { tap(MAP); }, this);
    _buttons[BUILD]->pressed.connect([] { tap(BUILD_MENU); }, this);

    // Connected last, because `_layout` reaches into the stick and every button and they must all
    // exist by then.
    _root->resized.connect(this, &TouchControls::_layout);
}

void TouchControls::_layout() {
    const Vector2 size = _root->get_size();
    _stick->_set_rect(stick_zone(size));
    for (int id = 0; id < BUTTON_COUNT; ++id) _buttons[id]->set_center(button_centre(ButtonId(id), size));
}

TouchTarget* TouchControls::_target_at(Vector2 point) const {
    // While the controls are hidden no touch finds a target, so new presses go on to the page that
    // covers them.
    if (!_shown) return nullptr;
    TouchTarget* best = nullptr;
    float best_distance = 0.0f;
    auto consider = [&](TouchTarget* target) {
        if (!target->is_visible() || !target->holds(point)) return;
        const float distance = point.distance_squared_to(target->touch_centre());
        // Where touch areas overlap, the nearest centre wins; on a tie the one considered first
        // stays, with the stick ahead of the buttons. Squared distances are enough for comparing.
        if (!best || distance < best_distance) {
            best = target;
            best_distance = distance;
        }
    };
    consider(_stick);
    for (TouchButton* button : _buttons) consider(button);
    return best;
}

TouchTarget* TouchControls::_owner_of(int64_t index) const {
    if (_stick->get_touch_index() == index) return _stick;
    for (TouchButton* button : _buttons)
        if (button->get_touch_index() == index) return button;
    return nullptr;
}

void TouchControls::_input(const InputEventRef& event) {
    if (!_root || !event) return;
    if (const auto* touch = event->as<InputEventScreenTouch>()) {
        if (touch->index < 0) return;
        // The controls are placed in the root's coordinates, so the finger is converted to them
        // before any test.
        const Vector2 at = _root->to_local_point(touch->position);
        if (touch->pressed && !touch->canceled) {
            TouchTarget* target = _target_at(at);
            // A press on no control is not marked as handled and stays available to the rest of
            // the game.
            if (!target) return;
            target->land(touch->index, at);
        } else if (TouchTarget* owner = _owner_of(touch->index)) {
            // The owner lets go wherever its finger lifts, even off the control or while it is hidden.
            owner->lift(touch->index);
        } else if (!_target_at(at)) {
            return;
        }
        get_tree()->set_input_as_handled();
    } else if (const auto* drag = event->as<InputEventScreenDrag>()) {
        if (drag->index < 0) return;
        // Drags go by the finger's owner, not its position: a finger that slides from the stick
        // across a button keeps steering the stick.
        TouchTarget* owner = _owner_of(drag->index);
        if (!owner) return;
        owner->move(drag->index, _root->to_local_point(drag->position));
        get_tree()->set_input_as_handled();
    }
}

void TouchControls::_process(double /*delta*/) {
    _update_cover();
}

bool TouchControls::_covered() {
    const Player* driven = player.get();
    const SceneTree* tree = get_tree();
    // Having no player counts as covered, so the controls stay hidden until one is set.
    if (!driven || driven->dead || driven->is_controls_locked() || !tree || tree->is_paused()) return true;
    if (const GameMenu* menu = under_scene(tree, _menu, "GameMenu"); menu && menu->showing) return true;
    if (const InventoryPanel* pack = under_scene(tree, _pack, "InventoryPanel"); pack && pack->is_open)
        return true;
    if (const MapScreen* atlas = under_scene(tree, _atlas, "MapScreen"); atlas && atlas->is_open) return true;
    return false;
}

void TouchControls::_update_cover() {
    const Builder* builder = under_scene(get_tree(), _builder, "Builder");
    const bool covered = _covered();
    // `_shown` is the opposite of covered, so equal values mean the cover has just changed. Only
    // then are the visibility switched and the held input released.
    if (covered == _shown) {
        _shown = !covered;
        _root->set_visible(_shown);
        if (!_shown) _release_all();
    }
    // Only a blueprint with more than one facing (the fence) has anything to turn.
    const bool turning =
        _shown && builder && builder->is_open && builder->selected && builder->selected->orientations > 1;
    // Set on every frame, outside the change check, because the builder's selection can change
    // while the controls stay shown.
    _buttons[ROTATE]->set_visible(turning);
}

void TouchControls::_release_all() {
    if (!_root) return;
    // Only the stick and attack hold an action down over time; the other buttons have sent their
    // release already.
    _stick->cancel();
    _buttons[ATTACK]->cancel();
}

void TouchControls::_walk(Vector2 direction) {
    // Both axes are updated on each move, so a diagonal lean holds two actions, each with its own
    // strength.
    walk_axis(direction.x, MOVE_LEFT, MOVE_RIGHT);
    walk_axis(direction.y, MOVE_UP, MOVE_DOWN);
}

void TouchControls::_physics_process(double /*delta*/) {
    if (!_shown || !player.get() || !_buttons[ATTACK] || !_buttons[ATTACK]->held) return;
    Vector2 aim = _buttons[ATTACK]->drag;
    // A finger that has barely slid leaves the aim to the nearest creature; a longer slide aims by
    // hand.
    if (aim.length() < AUTO_AIM_BELOW) aim = _nearest_threat();
    _send_aim(aim);
}

Vector2 TouchControls::_nearest_threat() const {
    const Player* driven = player.get();
    const SceneTree* tree = get_tree();
    if (!driven || !tree) return Vector2();
    const Vector2 from = driven->get_global_position();
    const Node2D* nearest = nullptr;
    // Starting from the reach makes one comparison do both jobs: a creature at AIM_REACH or beyond
    // never counts, and with none nearer the result is a zero vector.
    float nearest_distance = AIM_REACH;
    for (Node* member : tree->get_nodes_in_group(Groups::NIGHTMARE_SPIDERS)) {
        const auto* creature = dynamic_cast<const Node2D*>(member);
        if (!creature || !creature->is_visible_in_tree()) continue;
        // Strictly nearer than the best so far: of equally near creatures the first found stays.
        const float distance = from.distance_to(creature->get_global_position());
        if (distance < nearest_distance) {
            nearest = creature;
            nearest_distance = distance;
        }
    }
    return nearest ? (nearest->get_global_position() - from).normalized() : Vector2();
}

void TouchControls::_send_aim(Vector2 aim) {
    // This runs on every physics step while attack is held, so an aim close to the last one sent
    // is not repeated. The comparison is with the sent value, so a slow drift still goes out once
    // it adds up.
    if (aim.is_equal_approx(_aim_sent)) return;
    _aim_sent = aim;
    send(InputEventJoypadMotion::make(JOY_AXIS_RIGHT_X, aim.x, InputEvent::DEVICE_ID_SYNTHETIC));
    send(InputEventJoypadMotion::make(JOY_AXIS_RIGHT_Y, aim.y, InputEvent::DEVICE_ID_SYNTHETIC));
}

void TouchControls::_on_attack_released() {
    send_action(SWING, false);
    // The swing ends first and the aim is centred after it; otherwise the last direction would
    // stay on the joypad axes.
    _send_aim(Vector2());
}

void TouchControls::_on_rotate() {
    // Uses the builder that `_update_cover` looks up every frame, and does nothing while there is
    // none or it is closed.
    if (Builder* builder = _builder.get(); builder && builder->is_open) builder->rotate_by(1);
}
