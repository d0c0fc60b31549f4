/*
 * Follows events through the Input singleton, from parse_input_event to the held state and to the
 * nodes of a SceneTree. An event goes to the nodes' _input, then to the tree's gui_input_hook,
 * then to _unhandled_input, and stops when a node marks it handled or the hook returns true.
 * Queries such as is_action_pressed and get_vector read the state that events leave behind, while
 * action_press changes that state without an event. The tests build events by hand, collect what
 * is heard in local logs and call tree.advance where frames and ticks matter.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include "engine/input/input_event_action.h"
#include "engine/input/input_event_joypad_button.h"
#include "engine/input/input_event_joypad_motion.h"
#include "engine/input/input_event_key.h"
#include "engine/input/input_event_mouse_button.h"
#include "engine/input/input_event_mouse_motion.h"
#include "engine/input/input_event_screen_drag.h"
#include "engine/input/input_event_screen_touch.h"
#include "engine/input/input_map.h"
#include "engine/scene/camera2d.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_tree.h"

namespace {

// Held keys and actions belong to this one instance and not to a SceneTree, which is why some
// tests query it without creating a tree.
Input& input() {
    return *Input::get_singleton();
}

// Writes "<name>:<phase>" into a shared log for every event it hears; marks the event handled in the
// phase it is told to.
class Listener : public Node {
    QCLASS(Listener, Node)
public:
    // Not owned. hear uses it unchecked, so it has to be set before the first event arrives.
    std::vector<std::string>* log = nullptr;
    // The phase in which this node stops the event, "input" or "unhandled". Left unset it matches
    // neither, and the node just listens.
    std::string handle_in;

    void _input(const InputEventRef& event) override { hear("input", event); }
    void _unhandled_input(const InputEventRef& event) override { hear("unhandled", event); }

private:
    void hear(const std::string& phase, const InputEventRef&) {
        // Logging comes before the event is marked handled, so the node that stops an event is the
        // last entry in the log.
        log->push_back(get_name().str() + ":" + phase);
        if (handle_in == phase) get_tree()->set_input_as_handled();
    }
};
QCLASS_IMPL(Listener)

Listener* add_listener(Node* parent, const char* name, std::vector<std::string>* log) {
    auto* n = new Listener();
    n->set_name(name);
    // Name and log are set before the node joins the tree, so it is ready for any event from then
    // on.
    n->log = log;
    parent->add_child(n);
    return n;
}

// Binds each direction to two keys and one half of a left-stick axis, with a dead zone of 0.2. The
// arrays are read in step: index 2 is move_up with W, the up arrow and the negative half of the Y
// axis.
void define_movement() {
    const char* names[] = {"move_left", "move_right", "move_up", "move_down"};
    const Key keys[] = {KEY_A, KEY_D, KEY_W, KEY_S};
    const Key arrows[] = {KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN};
    const JoyAxis axes[] = {JOY_AXIS_LEFT_X, JOY_AXIS_LEFT_X, JOY_AXIS_LEFT_Y, JOY_AXIS_LEFT_Y};
    const float signs[] = {-1, 1, -1, 1};
    for (int i = 0; i < 4; ++i) {
        InputMap::add_action(names[i], 0.2f);
        InputMap::action_add_event(names[i], InputMap::key(keys[i]));
        InputMap::action_add_event(names[i], InputMap::key(arrows[i]));
        InputMap::action_add_event(names[i], InputMap::joy_axis(axes[i], signs[i]));
    }
}

// The actions are passed as negative x, positive x, negative y, positive y, so moving up gives a
// negative y.
Vector2 movement() {
    return input().get_vector("move_left", "move_right", "move_up", "move_down");
}

}  // namespace

TEST(Input, DispatchRunsInputLastNodeFirstThenInterfaceThenUnhandled) {
    SceneTree tree;
    std::vector<std::string> log;
    // Tree order is A, its child A1, then B. Both node phases run through it backwards, so a child
    // hears an event before its parent.
    Listener* a = add_listener(tree.get_root(), "A", &log);
    add_listener(a, "A1", &log);
    add_listener(tree.get_root(), "B", &log);
    tree.gui_input_hook = [&](const InputEventRef&) {
        // Records where the interface comes in between the two node phases; returning false lets
        // the event go on.
        log.push_back("gui");
        return false;
    };
    input().parse_input_event(InputEventKey::make(KEY_F, true));
    EXPECT_EQ(log, (std::vector<std::string>{"B:input", "A1:input", "A:input", "gui", "B:unhandled",
                                             "A1:unhandled", "A:unhandled"}));
}

TEST(Input, AHandledEventStopsLaterNodesInEveryPhase) {
    struct Row {
        const char* handler;
        const char* phase;
        std::vector<std::string> heard;
    };
    // Each row gives the node and phase that stop the event and the full log expected by then. A
    // stop in the input phase also keeps the event from the interface, so "gui" shows up in the
    // last row alone.
    const Row rows[] = {
        {"B", "input", {"B:input"}},
        {"A1", "input", {"B:input", "A1:input"}},
        {"A1", "unhandled", {"B:input", "A1:input", "A:input", "gui", "B:unhandled", "A1:unhandled"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.handler) + " " + r.phase);
        // A new tree for each row, so no listener keeps the handle_in of the row before.
        SceneTree tree;
        std::vector<std::string> log;
        Listener* a = add_listener(tree.get_root(), "A", &log);
        Listener* a1 = add_listener(a, "A1", &log);
        Listener* b = add_listener(tree.get_root(), "B", &log);
        for (Listener* l : {a, a1, b})
            if (l->get_name() == r.handler) l->handle_in = r.phase;
        tree.gui_input_hook = [&](const InputEventRef&) {
            log.push_back("gui");
            return false;
        };
        input().parse_input_event(InputEventMouseButton::make(MOUSE_BUTTON_LEFT, true));
        EXPECT_EQ(log, r.heard);
    }
}

TEST(Input, TheInterfaceTakingAnEventKeepsItFromUnhandledInput) {
    SceneTree tree;
    std::vector<std::string> log;
    add_listener(tree.get_root(), "A", &log);
    // The hook runs after _input, so A hears the event once and its unhandled phase is skipped.
    tree.gui_input_hook = [&](const InputEventRef&) { return true; };
    input().parse_input_event(InputEventKey::make(KEY_F, true));
    EXPECT_EQ(log, (std::vector<std::string>{"A:input"}));
}

TEST(Input, PauseAndPerNodeSwitchesChooseWhoHears) {
    SceneTree tree;
    std::vector<std::string> log;
    Listener* world = add_listener(tree.get_root(), "World", &log);
    Listener* menu = add_listener(tree.get_root(), "Menu", &log);
    // Lets the node hear events while the tree is paused; World keeps the default mode and falls
    // silent in both phases.
    menu->set_process_mode(Node::PROCESS_MODE_ALWAYS);
    Listener* deaf = add_listener(tree.get_root(), "Deaf", &log);
    deaf->set_process_mode(Node::PROCESS_MODE_ALWAYS);
    // Switches off the input phase alone, so Deaf still hears unhandled events.
    deaf->set_process_input(false);
    tree.set_pause(true);
    input().parse_input_event(InputEventKey::make(KEY_ESCAPE, true));
    EXPECT_EQ(log, (std::vector<std::string>{"Menu:input", "Deaf:unhandled", "Menu:unhandled"}));
    log.clear();
    tree.set_pause(false);
    input().parse_input_event(InputEventKey::make(KEY_ESCAPE, false));
    // Deaf was added last and would come first, but it takes no part in the input phase, so Menu
    // leads.
    EXPECT_EQ(log.front(), "Menu:input");
    EXPECT_NE(std::find(log.begin(), log.end(), "World:unhandled"), log.end());
    (void)world;
}

TEST(Input, JustPressedHoldsForExactlyOneFrameAndOneTick) {
    SceneTree tree;
    InputMap::add_action("interact");
    InputMap::action_add_event("interact", InputMap::key(KEY_F));
    std::vector<bool> frames, ticks;
    // Frames and physics ticks are logged apart because each must see the press exactly once,
    // whichever of them runs first.
    tree.process_frame.connect([&] { frames.push_back(input().is_action_just_pressed("interact")); });
    tree.add_physics_step_hook([&](double) { ticks.push_back(input().is_action_just_pressed("interact")); });
    // Sent before the first advance, outside any frame or tick, so the press has to wait until
    // both have had a chance to see it.
    input().parse_input_event(InputEventKey::make(KEY_F, true));
    // Each advance by PHYSICS_STEP gives one frame and one tick, hence three entries in each log.
    for (int i = 0; i < 3; ++i) tree.advance(SceneTree::PHYSICS_STEP);
    EXPECT_EQ(frames, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(ticks, (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(input().is_action_pressed("interact"));

    std::vector<bool> released;
    // Connected only after the earlier frames, so this log starts with the frame that follows the
    // release.
    tree.process_frame.connect([&] { released.push_back(input().is_action_just_released("interact")); });
    input().parse_input_event(InputEventKey::make(KEY_F, false));
    tree.advance(SceneTree::PHYSICS_STEP);
    tree.advance(SceneTree::PHYSICS_STEP);
    EXPECT_EQ(released, (std::vector<bool>{true, false}));
    EXPECT_FALSE(input().is_action_pressed("interact"));
}

TEST(Input, GetVectorLimitsToOneAndRescalesPastTheDeadZone) {
    define_movement();
    struct Row {
        float x, y;
        Vector2 expected;
    };
    const Row rows[] = {
        {0.1f, 0.1f, Vector2(0, 0)},                      // inside the 0.2 dead zone
        {0.6f, 0.0f, Vector2(0.5f, 0)},                   // (0.6 - 0.2) / 0.8
        {1.0f, 1.0f, Vector2(0.70710677f, 0.70710677f)},  // a diagonal is not faster
        {-1.0f, 0.0f, Vector2(-1, 0)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.x << "," << r.y);
        // An axis keeps its value until its next event, so each row sets both x and y to replace
        // what the previous row left.
        input().parse_input_event(InputEventJoypadMotion::make(JOY_AXIS_LEFT_X, r.x));
        input().parse_input_event(InputEventJoypadMotion::make(JOY_AXIS_LEFT_Y, r.y));
        Vector2 v = movement();
        EXPECT_NEAR(v.x, r.expected.x, 1e-5);
        EXPECT_NEAR(v.y, r.expected.y, 1e-5);
    }
    // The last row left x at -1, which would work against the D key below, so the stick is centred
    // first.
    input().parse_input_event(InputEventJoypadMotion::make(JOY_AXIS_LEFT_X, 0.0f));
    input().parse_input_event(InputEventJoypadMotion::make(JOY_AXIS_LEFT_Y, 0.0f));
    input().parse_input_event(InputEventKey::make(KEY_D, true));
    input().parse_input_event(InputEventKey::make(KEY_S, true));
    Vector2 keys = movement();
    // D and S together make (1, 1), cut to length 1. get_axis looks at one pair of actions alone
    // and so stays at 1.0.
    EXPECT_NEAR(keys.length(), 1.0f, 1e-5);
    EXPECT_FLOAT_EQ(input().get_axis("move_left", "move_right"), 1.0f);
}

TEST(Input, ReleasingOneOfTwoHeldBindingsKeepsTheActionHeld) {
    define_movement();
    input().parse_input_event(InputEventKey::make(KEY_D, true));
    input().parse_input_event(InputEventKey::make(KEY_RIGHT, true));
    // The right arrow still holds the action, so letting go of D must not end it; that takes the
    // release of the last held binding.
    input().parse_input_event(InputEventKey::make(KEY_D, false));
    EXPECT_TRUE(input().is_action_pressed("move_right"));
    input().parse_input_event(InputEventKey::make(KEY_RIGHT, false));
    EXPECT_FALSE(input().is_action_pressed("move_right"));
}

TEST(Input, PressedStrengthsHoldWithoutEvents) {
    SceneTree tree;
    define_movement();
    std::vector<std::string> log;
    add_listener(tree.get_root(), "Player", &log);
    // Sets the action's state directly and sends no event, which is why the listener's log is
    // still empty at the end.
    input().action_press("move_left", 0.4f);
    EXPECT_TRUE(input().is_action_pressed("move_left"));
    EXPECT_FLOAT_EQ(input().get_action_strength("move_left"), 0.4f);
    // get_action_strength returns the 0.4 as given, while get_vector still takes off the dead
    // zone: (0.4 - 0.2) / 0.8 = 0.25, negative because it points left.
    EXPECT_NEAR(movement().x, -(0.4f - 0.2f) / 0.8f, 1e-5);
    // Strengths above 1 are cut to 1.
    input().action_press("move_left", 7.0f);
    EXPECT_FLOAT_EQ(input().get_action_strength("move_left"), 1.0f);
    input().action_release("move_left");
    EXPECT_FALSE(input().is_action_pressed("move_left"));
    EXPECT_TRUE(log.empty());
}

namespace {

// Hears "swing" and "jump" the way the player's handler does: by action and by physical key.
class Avatar : public Node {
    QCLASS(Avatar, Node)
public:
    std::vector<std::string> heard;
    // The checks are independent, so one event may add more than one entry. Nothing is marked
    // handled, and events that pass none of the checks are ignored.
    void _unhandled_input(const InputEventRef& event) override {
        if (event->is_action_pressed("swing"))
            heard.push_back(event->get_device_kind() == InputDeviceKind::SYNTHETIC ? "swing:synthetic"
                                                                                   : "swing");
        // Looks at the physical key without going through an action, so it has to filter out
        // releases and repeats itself.
        if (const auto* k = event->as<InputEventKey>())
            if (k->pressed && !k->echo && k->physical_keycode == KEY_SPACE) heard.push_back("hop");
        if (const auto* m = event->as<InputEventJoypadMotion>())
            if (m->axis == JOY_AXIS_RIGHT_X) heard.push_back("aim_x");
    }
};
QCLASS_IMPL(Avatar)

}  // namespace

TEST(Input, SyntheticEventsReachTheSameHandlersAsDevices) {
    SceneTree tree;
    InputMap::add_action("swing");
    InputMap::action_add_event("swing", InputMap::mouse_button(MOUSE_BUTTON_LEFT));
    auto* avatar = new Avatar();
    tree.get_root()->add_child(avatar);

    input().parse_input_event(InputEventMouseButton::make(MOUSE_BUTTON_LEFT, true));
    // The release adds nothing to heard, since is_action_pressed is true for presses alone. It
    // also ends the held state before the synthetic press.
    input().parse_input_event(InputEventMouseButton::make(MOUSE_BUTTON_LEFT, false));
    input().parse_input_event(InputEventAction::make("swing", true));
    EXPECT_TRUE(input().is_action_pressed("swing"));
    // A synthetic press holds the action just as a device does, so it needs its own release.
    input().parse_input_event(InputEventAction::make("swing", false));
    EXPECT_FALSE(input().is_action_pressed("swing"));
    auto space = InputEventKey::make(KEY_SPACE, true);
    // Changes only where the event claims to come from; the physical key is the same, so the
    // handler still hears "hop".
    space->device = InputEvent::DEVICE_ID_SYNTHETIC;
    input().parse_input_event(space);
    input().parse_input_event(
        InputEventJoypadMotion::make(JOY_AXIS_RIGHT_X, 0.8f, InputEvent::DEVICE_ID_SYNTHETIC));
    EXPECT_EQ(avatar->heard, (std::vector<std::string>{"swing", "swing:synthetic", "hop", "aim_x"}));
}

namespace {

class Injector : public Node {
    QCLASS(Injector, Node)
public:
    std::vector<std::string>* log = nullptr;
    // Sends a second event from inside the handler of the first. If parse_input_event dispatched
    // it at once, "pause" would be logged before "after inject". The action branch sends nothing,
    // so the chain ends there.
    void _input(const InputEventRef& event) override {
        if (event->as<InputEventScreenTouch>()) {
            log->push_back("touch");
            // The action "pause" is not added to the InputMap in this test; the event reaches the
            // nodes all the same.
            Input::get_singleton()->parse_input_event(InputEventAction::make("pause", true));
            log->push_back("after inject");
        } else if (event->as<InputEventAction>()) {
            log->push_back("pause");
        }
    }
};
QCLASS_IMPL(Injector)

}  // namespace

TEST(Input, AnEventSentWhileAnotherIsDispatchedWaitsItsTurn) {
    SceneTree tree;
    std::vector<std::string> log;
    auto* n = new Injector();
    n->log = &log;
    tree.get_root()->add_child(n);
    // Keeps the touch from producing mouse events, so the injected action is the only other event
    // in play.
    input().set_emulate_mouse_from_touch(false);
    input().parse_input_event(InputEventScreenTouch::make(1, Vector2(5, 5), true));
    EXPECT_EQ(log, (std::vector<std::string>{"touch", "after inject", "pause"}));
}

TEST(Input, TheFirstFingerAlsoDrivesAnEmulatedMouse) {
    SceneTree tree;
    // Keeps references to the events themselves, so their fields can be checked after dispatch has
    // ended.
    std::vector<InputEventRef> heard;
    tree.gui_input_hook = [&](const InputEventRef& e) {
        heard.push_back(e);
        return false;
    };
    input().parse_input_event(InputEventScreenTouch::make(0, Vector2(40, 50), true));
    input().parse_input_event(InputEventScreenDrag::make(0, Vector2(60, 50), Vector2(20, 0)));
    input().parse_input_event(InputEventScreenTouch::make(1, Vector2(400, 50), true));
    // The touch and the drag of finger 0 are each followed by a mouse event, and finger 1 adds
    // only its touch: 2 + 2 + 1 = 5. The indexes below rely on this count, so a mismatch ends the
    // test here.
    ASSERT_EQ(heard.size(), 5u);
    const auto* mb = heard[1]->as<InputEventMouseButton>();
    ASSERT_NE(mb, nullptr);
    EXPECT_TRUE(mb->is_emulated());
    // The emulated click still reports TOUCH, so code that asks for the device kind sees the
    // finger behind it.
    EXPECT_EQ(mb->get_device_kind(), InputDeviceKind::TOUCH);
    EXPECT_TRUE(mb->pressed);
    ASSERT_NE(heard[3]->as<InputEventMouseMotion>(), nullptr);
    EXPECT_NE(heard[4]->as<InputEventScreenTouch>(), nullptr);  // a second finger moves no mouse
    // The mouse stays where the first finger dragged it, not at the second finger's x of 400.
    EXPECT_EQ(input().get_mouse_position(), Vector2(60, 50));
    EXPECT_TRUE(input().is_mouse_button_pressed(MOUSE_BUTTON_LEFT));
}

namespace {

// Takes every touch and drag that lands left of x = 100, as an on-screen control takes its finger.
class TouchTaker : public Node {
    QCLASS(TouchTaker, Node)
public:
    void _input(const InputEventRef& event) override {
        const auto* t = event->as<InputEventScreenTouch>();
        const auto* d = event->as<InputEventScreenDrag>();
        // Judges each event by its own position and remembers nothing, so it can take a finger's
        // landing and leave its drag or lift alone.
        if ((t && t->position.x < 100) || (d && d->position.x < 100)) get_tree()->set_input_as_handled();
    }
};
QCLASS_IMPL(TouchTaker)

}  // namespace

TEST(Input, AFingerANodeTookDrivesNoEmulatedMouseUntilItLifts) {
    SceneTree tree;
    InputMap::add_action("swing");
    InputMap::action_add_event("swing", InputMap::mouse_button(MOUSE_BUTTON_LEFT));
    tree.get_root()->add_child(new TouchTaker());
    int mouse_events = 0;
    // Counts the emulated mouse events that get as far as the interface and lets them all pass.
    tree.gui_input_hook = [&](const InputEventRef& e) {
        if (e->as<InputEventMouseButton>() || e->as<InputEventMouseMotion>()) ++mouse_events;
        return false;
    };
    // Taken at its landing: no press, no motion, and no release even where the lift is not taken.
    input().parse_input_event(InputEventScreenTouch::make(0, Vector2(40, 50), true));
    // The drag ends at x = 300, where the taker leaves it alone. The mouse stays still only
    // because the landing was taken, so Input has to remember that until the finger lifts.
    input().parse_input_event(InputEventScreenDrag::make(0, Vector2(300, 50), Vector2(260, 0)));
    EXPECT_FALSE(input().is_action_pressed("swing"));
    EXPECT_FALSE(input().is_mouse_button_pressed(MOUSE_BUTTON_LEFT));
    input().parse_input_event(InputEventScreenTouch::make(0, Vector2(300, 50), false));
    EXPECT_EQ(mouse_events, 0);
    // The next landing elsewhere drives the mouse again, to its release even over the taker.
    input().parse_input_event(InputEventScreenTouch::make(0, Vector2(300, 50), true));
    EXPECT_TRUE(input().is_action_pressed("swing"));
    input().parse_input_event(InputEventScreenDrag::make(0, Vector2(40, 50), Vector2(-260, 0)));
    input().parse_input_event(InputEventScreenTouch::make(0, Vector2(40, 50), false));
    // Press, motion and release make 3. The drag and the lift end at x = 40, where the taker marks
    // them handled, yet the mouse must still get them or its button would stay down.
    EXPECT_EQ(mouse_events, 3);
    EXPECT_FALSE(input().is_action_pressed("swing"));
    EXPECT_FALSE(input().is_mouse_button_pressed(MOUSE_BUTTON_LEFT));
}

TEST(Input, TheWorldMousePositionGoesThroughTheCameraView) {
    SceneTree tree;
    auto* camera = new Camera2D();
    camera->set_position(Vector2(100, 50));
    camera->set_zoom(Vector2(2, 2));
    tree.get_root()->add_child(camera);
    camera->make_current();
    auto motion = std::make_shared<InputEventMouseMotion>();
    motion->position = Vector2(640 + 200, 360);  // 200 pixels right of the screen centre
    input().parse_input_event(motion);
    EXPECT_EQ(input().get_mouse_position(), Vector2(840, 360));
    // The view is undone as camera position + (screen - centre) / zoom: x is 100 + 200 / 2 = 200,
    // and y is 50 + 0 / 2 = 50.
    Vector2 world = input().get_world_mouse_position();
    EXPECT_NEAR(world.x, 200.0f, 1e-3);  // 100 world units at 2x zoom
    EXPECT_NEAR(world.y, 50.0f, 1e-3);
}

TEST(Input, UnpluggingAPadOrLosingFocusLetsGoOfWhatWasHeld) {
    InputMap::add_action("swing");
    InputMap::action_add_event("swing", InputMap::joy_button(JOY_BUTTON_A));
    InputMap::add_action("interact");
    InputMap::action_add_event("interact", InputMap::key(KEY_F));
    std::vector<std::pair<int, bool>> changes;
    input().joy_connection_changed.connect([&](int d, bool c) { changes.push_back({d, c}); });
    // Connecting the pad first puts it in the list of joypads and sends the first change, {0,
    // true}.
    input().set_joy_connected(0, true, "Pad");
    input().parse_input_event(InputEventJoypadButton::make(JOY_BUTTON_A, true, 0));
    EXPECT_TRUE(input().is_joy_button_pressed(0, JOY_BUTTON_A));
    EXPECT_EQ(input().get_connected_joypads(), std::vector<int>{0});
    // No release event comes for the held button, so the disconnect itself must let go of it, or
    // "swing" would stay pressed.
    input().set_joy_connected(0, false);
    EXPECT_FALSE(input().is_action_pressed("swing"));
    EXPECT_TRUE(input().get_connected_joypads().empty());
    EXPECT_EQ(changes, (std::vector<std::pair<int, bool>>{{0, true}, {0, false}}));

    input().parse_input_event(InputEventKey::make(KEY_F, true));
    // Holds one action through a key and the other through action_press, since release_all must
    // clear both kinds as well as the physical key state.
    input().action_press("swing");
    input().release_all();
    EXPECT_FALSE(input().is_action_pressed("interact"));
    EXPECT_FALSE(input().is_action_pressed("swing"));
    EXPECT_FALSE(input().is_physical_key_pressed(KEY_F));
}
