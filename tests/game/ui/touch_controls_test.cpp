/*
 * Drives the touch layer end to end: when it exists, which touches it takes, when it hides and
 * what it then lets go of. Fingers go in through the Input singleton by way of the fixture's
 * finger and slide, and results are read back from the action strengths and from the layer's stick
 * and buttons. A true answer from finger or slide means the event never reached the witness, so
 * EXPECT_FALSE asserts that a touch passed through. A change to the game's state, such as a cover
 * or a resize, is followed by frame() to give the layer a tick before it is read.
 */
#include "game/ui/touch_controls.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/input/input_event_mouse_button.h"
#include "engine/ui/label.h"
#include "game/building/blueprint.h"
#include "game/ui/hud.h"
#include "game/ui/letter_panel.h"
#include "tests/game/ui/touch_controls_fixture.h"

namespace {

// A world started without touch mode, to see what touch mode adds.
class TouchControlsWorld : public WorldTest {};

using Id = TouchControls::ButtonId;

}  // namespace

// First checks the argument rule by itself, with no world, then starts a world without the flag,
// in which the key hints show and the layer does not exist at all.
TEST_F(TouchControlsWorld, TouchModeComesFromEitherArgumentListAndAddsTheLayerInPlaceOfTheKeyHints) {
    struct Row {
        std::vector<String> args;
        bool wanted;
    };
    // The flag counts on either side of the bare "--" separator, and an unrelated argument on
    // either side does not switch touch mode on.
    const Row rows[] = {
        {{"quorvel"}, false},
        {{"quorvel", "--headless"}, false},
        {{"quorvel", "--touch"}, true},
        {{"quorvel", "--", "--touch"}, true},
        {{"quorvel", "--", "--capture"}, false},
    };
    for (const Row& r : rows) {
        arguments(r.args);
        EXPECT_EQ(TouchControls::wanted(), r.wanted) << r.args.back();
    }

    arguments({"quorvel"});
    World* world = start_playing();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->get_node("TouchControls"), nullptr);
    auto* hints = world->get_node_as<Label>("HUD/Layout/Bottom/Controls");
    ASSERT_NE(hints, nullptr);
    EXPECT_TRUE(hints->is_visible());
}

TEST_F(TouchControlsTest, TheLayerDrivesTheLocalPlayerUnderTheWorldOverlayInPlaceOfTheKeyHints) {
    EXPECT_EQ(touch->get_parent(), world);
    EXPECT_EQ(touch->get_layer(), 2);
    EXPECT_EQ(touch->player.get(), player);
    auto* hints = world->get_node_as<Label>("HUD/Layout/Bottom/Controls");
    ASSERT_NE(hints, nullptr);
    EXPECT_FALSE(hints->is_visible());
    EXPECT_FALSE(button(TouchControls::ROTATE)->is_visible());
    // Ids double as indexes into the BUTTONS table, so each button is compared with the row of the
    // same number.
    for (int id = 0; id < TouchControls::BUTTON_COUNT; ++id) {
        SCOPED_TRACE(TouchControls::BUTTONS[id].label);
        EXPECT_EQ(button(Id(id))->text, TouchControls::BUTTONS[id].label);
        EXPECT_EQ(button(Id(id))->radius, TouchControls::BUTTONS[id].radius);
    }
}

TEST_F(TouchControlsTest, TouchesAndClicksPassWhereNoControlLiesAndStopAtTheControls) {
    // Between the stick zone and the buttons, and above the stick zone.
    for (Vector2 at : {Vector2(640, 360), Vector2(100, 150), Vector2(900, 600)}) {
        SCOPED_TRACE(testing::Message() << at.x << ", " << at.y);
        EXPECT_FALSE(finger(1, at, true));
        EXPECT_FALSE(slide(1, at + Vector2(5, 5)));
        EXPECT_FALSE(finger(1, at + Vector2(5, 5), false));
    }
    EXPECT_FALSE(walking());
    // A mouse press on a button stops there and presses nothing of the layer.
    auto click = InputEventMouseButton::make(MOUSE_BUTTON_LEFT, true, centre(TouchControls::JUMP));
    Input::get_singleton()->parse_input_event(click);
    // The click is swallowed, which keeps it from handlers behind the button, yet neither the held
    // flag nor the jump timer may move.
    EXPECT_TRUE(tree.is_input_handled());
    EXPECT_FALSE(button(TouchControls::JUMP)->held);
    EXPECT_EQ(player->timed().jump_remaining, 0.0);
    Input::get_singleton()->parse_input_event(
        InputEventMouseButton::make(MOUSE_BUTTON_LEFT, false, centre(TouchControls::JUMP)));
}

// Each row holds stick and attack, covers, expects a full release within one tick, uncovers, and
// expects nothing to come back by itself. Action strengths live in Input, not in the layer, so a
// layer that merely vanished would leave the player walking and swinging.
TEST_F(TouchControlsTest, EveryCoverHidesAllAtOnceAndLetsGoOfWalkingSwingAndAim) {
    struct Row {
        const char* what;
        std::function<void()> cover;
        std::function<void()> uncover;
    };
    // Each uncover undoes its cover, because the rows share one world and the next must start from
    // shown controls. In the pause row the layer has to react although the tree is paused.
    const Row rows[] = {
        {"menu page", [&] { menu->open_pause(); }, [&] { menu->close(); }},
        {"pack", [&] { pack->open(); }, [&] { pack->close(); }},
        {"atlas", [&] { atlas->open(); }, [&] { atlas->close(); }},
        {"pause", [&] { tree.set_pause(true); }, [&] { tree.set_pause(false); }},
        {"death", [&] { player->dead = true; }, [&] { player->dead = false; }},
        {"locked controls", [&] { player->set_controls_locked(true); },
         [&] { player->set_controls_locked(false); }},
        {"no player", [&] { touch->player = ObjectRef<Player>(); }, [&] { touch->player = player; }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        hold_stick_and_attack();
        // A drag of the full radius gives strength 1, and the attack dragged 400 pixels right
        // gives an aim of (1, 0). Without these checks the release checks below could pass on
        // controls that were never held.
        ASSERT_EQ(strength("move_right"), 1.0f);
        ASSERT_TRUE(held("swing"));
        ASSERT_EQ(stick_aim(), Vector2(1, 0));

        r.cover();
        frame();
        EXPECT_FALSE(touch->is_shown());
        EXPECT_FALSE(touch->get_root()->is_visible());
        EXPECT_FALSE(walking());
        EXPECT_FALSE(held("swing"));
        EXPECT_EQ(stick_aim(), Vector2());
        EXPECT_FALSE(touch->get_stick()->is_owned());
        EXPECT_FALSE(button(TouchControls::ATTACK)->held);
        // Hidden, the controls take no landing.
        EXPECT_FALSE(finger(3, STICK_AT, true));
        EXPECT_FALSE(finger(3, STICK_AT, false));

        r.uncover();
        frame();
        EXPECT_TRUE(touch->is_shown());
        EXPECT_TRUE(touch->get_root()->is_visible());
        // Fingers 1 and 2 have sent no lift yet, so this shows that a finger cut off by the cover
        // does not regain its control when the layer returns.
        EXPECT_FALSE(walking());
        EXPECT_FALSE(held("swing"));
        EXPECT_EQ(stick_aim(), Vector2());
        // The fingers cut off by the cover lift later and change nothing.
        finger(1, STICK_AT, false);
        finger(2, centre(TouchControls::ATTACK), false);
        EXPECT_FALSE(walking());
        frame();
    }
}

// The counterpart of the covers above: these two screens must not hide the layer. The builder is
// closed before the letter opens, so each is judged alone.
TEST_F(TouchControlsTest, BuildModeAndTheLetterReaderLeaveTheControlsShown) {
    builder->open();
    frame();
    EXPECT_TRUE(touch->is_shown());
    builder->close();
    auto* letters = world->get_node_as<LetterPanel>("LetterPanel");
    ASSERT_NE(letters, nullptr);
    letters->show_text("A note", "Words left behind.");
    frame();
    EXPECT_TRUE(touch->is_shown());
}

TEST_F(TouchControlsTest, RotateShowsOnlyWithTheFenceInOpenBuildModeAndTurnsIt) {
    TouchButton* rotate = button(TouchControls::ROTATE);
    const Blueprint* fence = Blueprint::find(Blueprint::FENCE);
    ASSERT_GT(fence->orientations, 1);
    EXPECT_FALSE(rotate->is_visible());

    builder->open();
    builder->select(fence);
    frame();
    EXPECT_TRUE(rotate->is_visible());
    const int64_t facing = builder->facing;
    EXPECT_TRUE(finger(8, centre(TouchControls::ROTATE), true));
    // The turn comes with the landing, before the lift, and wraps: with four orientations a facing
    // of 3 would go to 0.
    EXPECT_EQ(builder->facing, (facing + 1) % fence->orientations);
    finger(8, centre(TouchControls::ROTATE), false);

    for (const StringName& id : {Blueprint::TRAP, Blueprint::TAR}) {
        SCOPED_TRACE(id.str());
        ASSERT_EQ(Blueprint::find(id)->orientations, 1);
        builder->select(Blueprint::find(id));
        frame();
        EXPECT_FALSE(rotate->is_visible());
    }
    builder->select(fence);
    frame();
    EXPECT_TRUE(rotate->is_visible());
    builder->close();
    frame();
    EXPECT_FALSE(rotate->is_visible());
    // Hidden, it takes no landing, and build mode closed does not turn.
    EXPECT_FALSE(finger(8, centre(TouchControls::ROTATE), true));
    finger(8, centre(TouchControls::ROTATE), false);
}

TEST_F(TouchControlsTest, AResizeLaysEveryControlOutAgain) {
    struct Row {
        Vector2 size;
        Vector2 attack;
        Vector2 pause;
        Vector2 build;
        Rect2 zone;
    };
    // Attack keeps 120 and 130 pixels from the bottom right corner, so 960 by 540 gives (840,
    // 410). Pause and build stand 114 either side of the middle: 480 - 114 = 366, 480 + 114 = 594.
    // The stick zone scales instead, with 40% of the width and the lower 70% of the height: 384 by
    // 378 from y = 162. The last row restores the size that the checks after the loop count on.
    const Row rows[] = {
        {{960, 540}, {840, 410}, {366, 38}, {594, 38}, {0, 162, 384, 378}},
        {{1920, 1080}, {1800, 950}, {846, 38}, {1074, 38}, {0, 324, 768, 756}},
        {{1280, 720}, {1160, 590}, {526, 38}, {754, 38}, {0, 216, 512, 504}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.size.x << "x" << r.size.y);
        tree.get_root_viewport()->set_size(r.size);
        frame();
        EXPECT_EQ(touch->get_root()->get_size(), r.size);
        EXPECT_EQ(centre(TouchControls::ATTACK), r.attack);
        EXPECT_EQ(centre(TouchControls::PAUSE), r.pause);
        EXPECT_EQ(centre(TouchControls::BUILD), r.build);
        const Rect2 zone = touch->get_stick()->get_rect();
        EXPECT_EQ(zone, TouchControls::stick_zone(r.size));
        EXPECT_NEAR(zone.position.x, r.zone.position.x, 1e-3);
        EXPECT_NEAR(zone.position.y, r.zone.position.y, 1e-3);
        EXPECT_NEAR(zone.size.x, r.zone.size.x, 1e-3);
        EXPECT_NEAR(zone.size.y, r.zone.size.y, 1e-3);
        for (int id = 0; id < TouchControls::BUTTON_COUNT; ++id) {
            SCOPED_TRACE(TouchControls::BUTTONS[id].label);
            TouchButton* b = button(Id(id));
            EXPECT_EQ(b->get_center(), TouchControls::button_centre(Id(id), r.size));
            const float side = 2 * (b->radius + TouchButton::TOUCH_MARGIN);
            EXPECT_EQ(b->get_rect(), Rect2(b->get_center() - Vector2(side, side) / 2, Vector2(side, side)));
        }
    }
    // The top row stands 76 pixels apart.
    EXPECT_EQ(centre(TouchControls::ATLAS).x - centre(TouchControls::PACK).x, 76.0f);
    EXPECT_EQ(centre(TouchControls::JUMP), Vector2(1030, 650));
    // This is 80 pixels from the right edge and 280 from the bottom. At 540 high the same offset
    // would give y = 260, so the 292 asked for below comes from a limit on how high the button may
    // stand.
    EXPECT_EQ(centre(TouchControls::USE), Vector2(1200, 440));
    // A short screen keeps it below the minimap.
    EXPECT_EQ(TouchControls::button_centre(TouchControls::USE, Vector2(960, 540)), Vector2(880, 292));
    EXPECT_EQ(centre(TouchControls::ROTATE), Vector2(640, 460));
}

TEST_F(TouchControlsTest, LeavingTheTreeOrAReloadLetsGoOfWalkingAndSwinging) {
    hold_stick_and_attack();
    ASSERT_TRUE(walking() && held("swing"));
    Node* parent = touch->get_parent();
    // Removing does not free the node, so the layer lives on outside the tree and can be added
    // back. It must release its actions on the way out, since the tree's ticks no longer reach it
    // there.
    parent->remove_child(touch);
    EXPECT_FALSE(walking());
    EXPECT_FALSE(held("swing"));
    EXPECT_EQ(stick_aim(), Vector2());
    parent->add_child(touch);
    frame();
    EXPECT_TRUE(touch->is_shown());
    EXPECT_TRUE(finger(1, STICK_AT, true));
    EXPECT_TRUE(touch->get_stick()->is_owned());
    finger(1, STICK_AT, false);

    // A reload frees the layer with the world, held controls and all; the new world's layer holds nothing.
    hold_stick_and_attack();
    ASSERT_TRUE(walking() && held("swing"));
    // From here on touch, player and the fixture's other pointers into the old world must not be
    // used. The remaining checks go through the current scene and through walking, held and
    // stick_aim, which read only the Input singleton.
    ASSERT_EQ(tree.change_scene(World::SCENE), OK);
    frame();
    auto* reloaded = dynamic_cast<World*>(tree.get_current_scene());
    ASSERT_NE(reloaded, nullptr);
    EXPECT_NE(reloaded->get_node("TouchControls"), nullptr);
    EXPECT_FALSE(walking());
    EXPECT_FALSE(held("swing"));
    EXPECT_EQ(stick_aim(), Vector2());
}
