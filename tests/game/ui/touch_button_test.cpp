/*
 * Follows a finger from its landing on a touch button to what the game does about it. A button
 * keeps the index of the finger that pressed it and emits its own signals; the controls turn
 * presses into input actions at once and work out the attack's aim frame by frame, and a recorder
 * notes what was sent. Player, menu, pack, atlas and builder are real and react to that input.
 * Rows of a table share one world, so each must lift its finger and undo what it opened or placed
 * before the next begins.
 */
#include "game/ui/touch_button.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>

#include "game/actors/player_animation.h"
#include "game/actors/player_weapon.h"
#include "game/services/groups.h"
#include "tests/game/ui/touch_controls_fixture.h"

namespace {

using Id = TouchControls::ButtonId;

class TouchButtonTest : public TouchControlsTest {
protected:
    // Aims are normalised or scaled floats, so they are compared within a thousandth and not for
    // equality.
    static bool near(Vector2 a, Vector2 b) { return a.distance_to(b) < 1e-3f; }
    // Frees the spiders a row placed, so the next row starts with none.
    void clear_spiders(std::vector<NightmareSpider*>& spiders) {
        // The spiders go when the frame runs, so the list is emptied first and keeps no pointer to
        // a freed one.
        for (NightmareSpider* s : spiders) s->queue_free();
        spiders.clear();
        frame();
    }
};

}  // namespace

TEST_F(TouchButtonTest, AHeldButtonKeepsItsFingerUntilThatFingerLifts) {
    TouchButton* attack = button(TouchControls::ATTACK);
    int pressed = 0;
    int released = 0;
    attack->pressed.connect([&] { ++pressed; });
    attack->released.connect([&] { ++released; });
    const Vector2 at = centre(TouchControls::ATTACK);

    EXPECT_TRUE(finger(3, at, true));
    EXPECT_TRUE(attack->held);
    EXPECT_EQ(attack->get_touch_index(), 3);
    EXPECT_TRUE(held("swing"));
    // A second finger on it, its drag and its lift change nothing.
    EXPECT_TRUE(finger(4, at + Vector2(20, 20), true));
    // The second finger's landing and lift are taken, as they fall on the button, but its drag is
    // refused: movement counts for the finger that holds the button.
    EXPECT_FALSE(slide(4, at + Vector2(100, 0)));
    EXPECT_EQ(attack->drag, Vector2());
    EXPECT_TRUE(finger(4, at, false));
    EXPECT_TRUE(attack->held);
    EXPECT_EQ(attack->get_touch_index(), 3);
    EXPECT_TRUE(held("swing"));
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(released, 0);

    // The owner's lift, even far off the button, lets go.
    EXPECT_TRUE(finger(3, Vector2(640, 360), false));
    EXPECT_FALSE(attack->held);
    // -1 stands for no finger.
    EXPECT_EQ(attack->get_touch_index(), -1);
    EXPECT_FALSE(held("swing"));
    EXPECT_EQ(released, 1);
    // One press and one release in the whole record: the second finger sent nothing at either end.
    EXPECT_EQ(recorder->actions, (std::vector<std::string>{"swing:1", "swing:0"}));
}

TEST_F(TouchButtonTest, HeldStillTheAttackAimsAtTheNearestVisibleSpiderStrictlyWithinReach) {
    ASSERT_TRUE(tree.get_nodes_in_group(Groups::NIGHTMARE_SPIDERS).empty());
    // On whole pixels, so that a spider put 280 pixels away lies exactly that far.
    const Vector2 p(std::round(player->get_global_position().x), std::round(player->get_global_position().y));
    player->set_global_position(p);
    struct Spot {
        Vector2 offset;
        bool visible;
    };
    struct Row {
        const char* what;
        std::vector<Spot> spiders;
        Vector2 aim;
    };
    // The aim is the direction to the chosen spider at length 1: (120, -160) is 200 pixels long
    // and gives (0.6, -0.8). At 279 pixels a spider counts, at 280 it doesn't. A hidden one at 100
    // gives way to a visible one at 200, and of two at 150 the one placed first wins.
    const Row rows[] = {
        {"none", {}, {0, 0}},
        {"279 px east", {{{279, 0}, true}}, {1, 0}},
        {"exactly 280 px south", {{{0, 280}, true}}, {0, 0}},
        {"off the axes", {{{120, -160}, true}}, {0.6f, -0.8f}},
        {"a hidden one nearer", {{{0, -100}, false}, {{-200, 0}, true}}, {-1, 0}},
        {"the nearer of two", {{{200, 0}, true}, {{0, 150}, true}}, {0, 1}},
        {"a tie goes to the first", {{{0, -150}, true}, {{150, 0}, true}}, {0, -1}},
    };
    std::vector<NightmareSpider*> placed;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        for (const Spot& s : r.spiders) {
            placed.push_back(spider(p + s.offset));
            placed.back()->set_visible(s.visible);
        }
        finger(5, centre(TouchControls::ATTACK), true);
        // The aim is worked out in the frame after the press, so it can't be checked before this.
        frame();
        EXPECT_TRUE(near(touch->get_aim_sent(), r.aim))
            << touch->get_aim_sent().x << ", " << touch->get_aim_sent().y;
        EXPECT_TRUE(near(stick_aim(), r.aim));
        finger(5, centre(TouchControls::ATTACK), false);
        // Here no frame is needed: the lift itself puts the aim back to zero.
        EXPECT_EQ(stick_aim(), Vector2());
        clear_spiders(placed);
    }
}

TEST_F(TouchButtonTest, WithNoSpiderInReachTheSwingsGoWhereThePlayerFaces) {
    player->animation()->face(Vector2(0, 1));
    finger(5, centre(TouchControls::ATTACK), true);
    bool swung = false;
    // A swing may take some ticks to begin. The loop stops at the first tick that has one, so its
    // direction is read while it is under way; 30 ticks without one fail the test.
    for (int tick = 0; tick < 30 && !swung; ++tick) {
        frame();
        swung = player->weapon->is_swinging();
    }
    ASSERT_TRUE(swung);
    EXPECT_TRUE(near(player->weapon->get_direction(), Vector2(0, 1)));
    // The aim stays at zero, so the direction of the swing came from the way the player faces.
    EXPECT_EQ(stick_aim(), Vector2());
    finger(5, centre(TouchControls::ATTACK), false);
}

TEST_F(TouchButtonTest, ADragOutweighsTheAutoAimAndIsFullBeyondTwiceTheRadius) {
    // Straight below the player, so the automatic aim is (0, 1) and can't be mistaken for any of
    // the drags that follow.
    std::vector<NightmareSpider*> placed{spider(player->get_global_position() + Vector2(0, 200))};
    TouchButton* attack = button(TouchControls::ATTACK);
    const Vector2 at = centre(TouchControls::ATTACK);
    finger(5, at, true);
    frame();
    EXPECT_TRUE(near(touch->get_aim_sent(), Vector2(0, 1)));
    struct Row {
        Vector2 offset;
        Vector2 drag;
        Vector2 aim;
    };
    // A drag is the offset divided by 148, twice the radius of 74, and is cut to length 1: 74
    // pixels give 0.5, and (300, 400), 500 long, gives (0.6, 0.8). 40 pixels give 0.27, under the
    // 0.3 at which the drag takes over from the spider.
    const Row rows[] = {
        // Within 44.4 pixels of the centre the spider still decides.
        {{40, 0}, {40.0f / 148.0f, 0}, {0, 1}},
        {{74, 0}, {0.5f, 0}, {0.5f, 0}},
        {{0, -148}, {0, -1}, {0, -1}},
        {{-600, 0}, {-1, 0}, {-1, 0}},
        {{300, 400}, {0.6f, 0.8f}, {0.6f, 0.8f}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.offset.x << ", " << r.offset.y);
        EXPECT_TRUE(slide(5, at + r.offset));
        frame();
        EXPECT_TRUE(near(attack->drag, r.drag));
        EXPECT_TRUE(near(touch->get_aim_sent(), r.aim));
        EXPECT_TRUE(near(stick_aim(), r.aim));
    }
    finger(5, at, false);
    EXPECT_EQ(attack->drag, Vector2());
    EXPECT_EQ(stick_aim(), Vector2());
    clear_spiders(placed);
}

TEST_F(TouchButtonTest, TheAimGoesOutOnlyWhenItChanges) {
    const Vector2 p = player->get_global_position();
    NightmareSpider* creature = spider(p + Vector2(0, 200));
    finger(5, centre(TouchControls::ATTACK), true);
    // The swing goes out at the press; the aim from the next tick on.
    EXPECT_EQ(recorder->aims, 0);
    EXPECT_EQ(recorder->actions, std::vector<std::string>{"swing:1"});
    frame();
    // A change of aim adds two to the count, even here, where only y has moved from rest.
    EXPECT_EQ(recorder->aims, 2);
    frame(10);
    // Ten more frames with the spider in the same place send nothing further.
    EXPECT_EQ(recorder->aims, 2);
    // The finger hasn't moved; the aim turns from down to right because its target did.
    creature->set_global_position(p + Vector2(200, 0));
    frame();
    EXPECT_EQ(recorder->aims, 4);
    EXPECT_TRUE(near(stick_aim(), Vector2(1, 0)));
    // Letting go sends the release, then the aim back to rest.
    finger(5, centre(TouchControls::ATTACK), false);
    EXPECT_EQ(recorder->aims, 6);
    EXPECT_EQ(recorder->actions, (std::vector<std::string>{"swing:1", "swing:0"}));
    EXPECT_EQ(stick_aim(), Vector2());
    frame(5);
    EXPECT_EQ(recorder->aims, 6);
}

TEST_F(TouchButtonTest, EachButtonSendsItsOwnInputAndTheGameActsOnIt) {
    struct Row {
        Id id;
        std::vector<std::string> actions;
        std::function<bool()> acted;
        std::function<void()> undo;
    };
    // Jump sends no action and is seen in the player's own timer. Use has nothing near it to act
    // on, so its record alone is checked.
    const Row rows[] = {
        {TouchControls::JUMP, {}, [&] { return player->timed().jump_remaining > 0.0; }, [] {}},
        {TouchControls::USE, {"interact:1", "interact:0"}, [] { return true; }, [] {}},
        {TouchControls::PAUSE,
         {"pause:1", "pause:0"},
         [&] { return menu->showing && menu->get_page() == GameMenu::PAUSE && tree.is_paused(); },
         [&] { menu->close(); }},
        {TouchControls::PACK,
         {"inventory:1", "inventory:0"},
         [&] { return pack->is_open; },
         [&] { pack->close(); }},
        {TouchControls::ATLAS, {"map:1", "map:0"}, [&] { return atlas->is_open; }, [&] { atlas->close(); }},
        {TouchControls::BUILD,
         {"build_menu:1", "build_menu:0"},
         [&] { return builder->is_open; },
         [&] { builder->close(); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(TouchControls::BUTTONS[r.id].label);
        recorder->actions.clear();
        EXPECT_TRUE(finger(6, centre(r.id), true));
        EXPECT_TRUE(button(r.id)->held);
        // Read while the finger is still down: these buttons send press and release together on
        // landing, unlike the attack, which stays pressed until the lift.
        EXPECT_EQ(recorder->actions, r.actions);
        EXPECT_TRUE(r.acted());
        EXPECT_TRUE(finger(6, centre(r.id), false));
        EXPECT_FALSE(button(r.id)->held);
        // Closes what the button opened; the controls must be showing again for the next row to
        // press anything.
        r.undo();
        frame(2);
        EXPECT_TRUE(touch->is_shown());
    }
}

TEST_F(TouchButtonTest, ALandingInAnOverlapPressesOnlyTheControlWithTheNearerCentre) {
    const float w = SCREEN.x;
    const float h = SCREEN.y;
    struct Row {
        Vector2 at;
        Id nearer;
        Id other;
    };
    // The pack and the jump button are drawn over their neighbours; one case of each pair lies under
    // the one on top yet nearer the other's centre.
    const Row rows[] = {
        {{w / 2 - 80, 38}, TouchControls::PAUSE, TouchControls::PACK},
        {{w / 2 - 72, 38}, TouchControls::PACK, TouchControls::PAUSE},
        {{w - 195, h - 125}, TouchControls::ATTACK, TouchControls::JUMP},
        {{w - 200, h - 80}, TouchControls::JUMP, TouchControls::ATTACK},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(TouchControls::BUTTONS[r.nearer].label);
        // These checks guard the table: a point that isn't inside both buttons, or not nearer to
        // the first, would prove nothing. If a button is moved or resized, they fail before the
        // real test does.
        ASSERT_TRUE(button(r.nearer)->holds(r.at));
        ASSERT_TRUE(button(r.other)->holds(r.at));
        ASSERT_LT(r.at.distance_to(centre(r.nearer)), r.at.distance_to(centre(r.other)));
        EXPECT_TRUE(finger(7, r.at, true));
        EXPECT_TRUE(button(r.nearer)->held);
        EXPECT_FALSE(button(r.other)->held);
        finger(7, r.at, false);
        // A landing on pause or pack opens its page, which must be closed before the next row.
        if (menu->showing) menu->close();
        if (pack->is_open) pack->close();
        frame(2);
        ASSERT_TRUE(touch->is_shown());
    }
}
