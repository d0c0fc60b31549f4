/*
 * Checks how a player finds, lights and takes the pile in reach, and how presses become hops,
 * swings and turret turns. The local tests feed events through the fixture's helpers (key, pad,
 * click, stick, action) and read the result from the shared `player`, reaching its private state
 * through `A`. Focus follows ticks, so most tests place piles, tick once and then look. Swings are
 * seen through the buffer: a weapon already swinging makes a new press wait there, where its aim
 * point can be read. The last test skips the input events and hands a guest's raw arguments to
 * `take_click`.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "engine/core/math_funcs.h"
#include "engine/scene/camera2d.h"
#include "engine/scene/viewport.h"
#include "game/actors/player_animation.h"
#include "game/actors/player_weapon.h"
#include "game/items/items.h"
#include "tests/game/actors/player_input_fixture.h"

namespace {

using PlayerInteractionTest = PlayerInputTest;
using A = PlayerInputTestAccess;

}  // namespace

// Each row gets its own player and piles, and one tick settles the focus. The list {41, 40} puts
// the nearer pile second, so merely taking the first in the group would fail. Reach is a strict
// bound: 58 is refused while 57.9 is accepted. On a tie the first in group order stays, which
// means a later pile has to be strictly nearer to win.
TEST_F(PlayerInteractionTest, FocusSettlesOnTheNearestWithinReach) {
    struct Row {
        const char* what;
        std::vector<float> distances;  // along +x from the player, in group order
        int focused;                   // index into `distances`, -1 for none
    };
    const Row rows[] = {
        {"the nearer of 40 and 41", {41, 40}, 1},
        {"of two at one distance the earlier", {30, 30}, 0},
        {"exactly at reach is out of reach", {58}, -1},
        {"just inside reach", {57.9f}, 0},
        {"nothing near", {80, 200}, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        spawn();
        std::vector<ResourcePile*> piles;
        for (float d : r.distances) piles.push_back(pile(Items::WOOD, 2, Vector2(d, 0)));
        std::vector<Node*> announced;
        // Connected before the first tick, or the arrival of the focus would go unrecorded. The
        // lambda holds a reference to this row's vector, so the player has to be freed before the
        // vector leaves scope at the end of the pass.
        player->focus_changed.connect([&](Node* n) { announced.push_back(n); });
        tick();
        Node* expected = r.focused < 0 ? nullptr : piles[r.focused];
        EXPECT_EQ(player->focus.get(), expected);
        // Announced once when it arrives, never again while it stays.
        tick(3);
        // With nothing in reach the list stays empty: a focus that starts as null and remains null
        // is not a change and is not announced.
        EXPECT_EQ(announced, expected ? std::vector<Node*>{expected} : std::vector<Node*>{});
        // The local player's focus is the one highlighted.
        for (ResourcePile* p : piles)
            EXPECT_EQ(p->get_modulate(), p == expected ? ResourcePile::FOCUS_TINT : Color(1, 1, 1, 1));
        // Piles left over would still be candidates for the next row's player and could win its
        // focus. `player` belongs to the fixture, so it is nulled once freed rather than left
        // dangling.
        for (ResourcePile* p : piles) p->free();
        player->free();
        player = nullptr;
    }
}

// Covers two separate rules: a hidden pile is no candidate even when it is nearest, and the tint
// is tied to the local player, not to having a focus.
TEST_F(PlayerInteractionTest, FocusLeavesWhatBecameUnavailableAndOnlyTheLocalOneHighlights) {
    spawn();
    ResourcePile* near = pile(Items::WOOD, 2, Vector2(20, 0));
    ResourcePile* far = pile(Items::BONE, 2, Vector2(0, 40));
    tick();
    ASSERT_EQ(player->focus.get(), near);
    // The pile stays 20 away, nearer than the other at 40, so visibility alone moves the focus.
    // The next tick has to undo the old tint as well as set the new one.
    near->hide();
    tick();
    EXPECT_EQ(player->focus.get(), far);
    EXPECT_EQ(near->get_modulate(), Color(1, 1, 1, 1));
    EXPECT_EQ(far->get_modulate(), ResourcePile::FOCUS_TINT);
    // The host keeps a focus for a guest's avatar but lights nothing for it.
    far->set_focused(false);
    // From here `player` stands for a guest on the host. The far pile's tint was cleared by hand
    // just before, because it was lit while the player was still local.
    host_for_guest();
    near->show();
    tick();
    EXPECT_EQ(player->focus.get(), near);
    EXPECT_EQ(near->get_modulate(), Color(1, 1, 1, 1));
}

// Death has to release the focus although the pile is still in reach, visible and not gathered;
// otherwise the tint would stay on beside a fallen player.
TEST_F(PlayerInteractionTest, AFallClearsTheFocusAndItsHighlight) {
    spawn();
    ResourcePile* near = pile(Items::WOOD, 2, Vector2(20, 0));
    std::vector<Node*> announced;
    player->focus_changed.connect([&](Node* n) { announced.push_back(n); });
    tick();
    ASSERT_EQ(near->get_modulate(), ResourcePile::FOCUS_TINT);
    // A draining haste at one health fells the player within the first half second.
    player->health = 1;
    PlayerTestAccess::timed(*player).speed_potion_remaining = Player::SPEED_POTION_DURATION;
    // Sixty ticks make a second, so 40 ticks are about 0.67 s, enough for the drain to take the
    // last point of health.
    tick(40);
    ASSERT_TRUE(player->dead);
    EXPECT_EQ(player->focus.get(), nullptr);
    EXPECT_EQ(near->get_modulate(), Color(1, 1, 1, 1));
    // Losing the focus is announced with a null node, and just once, although more ticks may
    // follow the death.
    EXPECT_EQ(announced, (std::vector<Node*>{near, nullptr}));
}

// No tick runs between a press and its checks, so the interaction itself must pick the next focus.
// A player can therefore press again in the same frame and get the second pile, not the one
// already taken.
TEST_F(PlayerInteractionTest, InteractingTakesThePileAndFocusesTheNextAtOnce) {
    spawn();
    ResourcePile* first = pile(Items::WOOD, 3, Vector2(10, 0));
    ResourcePile* second = pile(Items::BONE, 2, Vector2(30, 0));
    tick();
    ASSERT_EQ(player->focus.get(), first);
    key(KEY_F);
    EXPECT_EQ(player->inventory->count(Items::WOOD), 3);
    EXPECT_TRUE(first->gathered);
    EXPECT_EQ(player->focus.get(), second);
    EXPECT_EQ(second->get_modulate(), ResourcePile::FOCUS_TINT);
    // The pad's X interacts too.
    pad(JOY_BUTTON_X);
    EXPECT_EQ(player->inventory->count(Items::BONE), 2);
    EXPECT_EQ(player->focus.get(), nullptr);
}

// Tries the key and the direct call under each block, because a check placed in the key handler
// alone would leave `interact_with_focus` open to other callers.
TEST_F(PlayerInteractionTest, APlayerWhoCannotActTakesNothing) {
    spawn();
    ResourcePile* wood = pile(Items::WOOD, 3, Vector2(10, 0));
    tick();
    for (int blocked = 0; blocked < 3; ++blocked) {
        SCOPED_TRACE(blocked);
        // The three comparisons set every flag on each pass, so exactly one block is on at a time:
        // busy at 0, locked at 1, dead at 2.
        player->set_busy(blocked == 0);
        player->set_controls_locked(blocked == 1);
        player->dead = blocked == 2;
        key(KEY_F);
        player->interact_with_focus();
        EXPECT_FALSE(wood->gathered);
    }
    player->dead = false;
    player->set_controls_locked(false);
    // The node is freed with no tick before the next call, so no per-frame refresh can drop the
    // stale focus first. The call has to notice by itself that the node is gone.
    wood->free();
    // A focus freed before the press is no focus.
    player->interact_with_focus();
    EXPECT_EQ(player->inventory->count(Items::WOOD), 0);
}

// `jump_remaining` is both the hop's timer and the evidence: a refused hop leaves it as it was, at
// zero on the ground or at its current value in the air.
TEST_F(PlayerInteractionTest, SpaceHopsUnlessItCannot) {
    spawn();
    key(KEY_SPACE);
    EXPECT_DOUBLE_EQ(player->timed().jump_remaining, Player::JUMP_DURATION);
    // Six ticks are a tenth of a second, so the hop is still running. The second press must
    // neither restart the timer nor extend it.
    tick(6);
    const double in_air = player->timed().jump_remaining;
    key(KEY_SPACE);
    EXPECT_DOUBLE_EQ(player->timed().jump_remaining, in_air);
    tick(40);
    EXPECT_DOUBLE_EQ(player->timed().jump_remaining, 0.0);
    PlayerTestAccess::timed(*player).web_remaining = 1.0;
    player->jump();
    EXPECT_DOUBLE_EQ(player->timed().jump_remaining, 0.0);
    // The web is cleared before the player is made busy, so that each refusal has a single cause.
    PlayerTestAccess::timed(*player).web_remaining = 0.0;
    player->set_busy(true);
    key(KEY_SPACE);
    EXPECT_DOUBLE_EQ(player->timed().jump_remaining, 0.0);
    player->set_busy(false);
    auto repeat = InputEventKey::make(KEY_SPACE, true);
    // An echo is the repeat sent while a key is held. Nothing else blocks the hop at this point,
    // so the zero shows that holding the key does not bounce the player again and again.
    repeat->echo = true;
    send(repeat);
    EXPECT_DOUBLE_EQ(player->timed().jump_remaining, 0.0);
}

// One swing is started and no tick follows it, so it keeps running to the end of the test. Each
// later press overwrites the buffered point, which shows how that press was aimed.
TEST_F(PlayerInteractionTest, SwingsAimByMouseStickOrFacing) {
    spawn(Vector2(200, 100));
    // Mouse: the press's own point taken into the world, through a camera that moves the view.
    auto* camera = new Camera2D();
    camera->set_position(Vector2(500, 300));
    tree.get_root()->add_child(camera);
    camera->make_current();
    tick();
    const Vector2 screen(700, 400);
    const Vector2 world = tree.get_root_viewport()->screen_to_world(screen);
    // Guards the test itself: if the camera left the view in place, an unconverted screen point
    // would pass as a world point.
    ASSERT_NE(world, screen);
    // While a swing still runs, every press waits in the buffer at the point it aimed at.
    player->weapon->swing(Vector2(1, 0), true);
    click(MOUSE_BUTTON_LEFT, screen);
    EXPECT_TRUE(A::buffered(*player));
    EXPECT_EQ(A::buffered_point(*player), world);
    EXPECT_TRUE(A::aim_with_mouse(*player));

    // The right stick turns aiming over to the stick; A swings along it, 78 px out.
    stick(0.0f, -0.9f);
    EXPECT_FALSE(A::aim_with_mouse(*player));
    EXPECT_EQ(A::stick_aim(*player), Vector2(0.0f, -0.9f));
    pad(JOY_BUTTON_A);
    EXPECT_NEAR(A::buffered_point(*player).x, 200.0f, 1e-3);
    EXPECT_NEAR(A::buffered_point(*player).y, 100.0f - Player::STRIKE_RANGE, 1e-3);

    // A stick at rest aims along the figure's facing; a touch swing aims the same way.
    stick(0.1f, 0.1f);
    player->animation()->face(Vector2(-1, 0));
    action("swing");
    EXPECT_NEAR(A::buffered_point(*player).x, 200.0f - Player::STRIKE_RANGE, 1e-3);
    EXPECT_NEAR(A::buffered_point(*player).y, 100.0f, 1e-3);
    EXPECT_FALSE(A::aim_with_mouse(*player));
    click(MOUSE_BUTTON_LEFT, screen);
    EXPECT_TRUE(A::aim_with_mouse(*player));
}

// While a skill is armed, a click casts instead of swinging, and the wheel and shoulders turn the
// turret instead of doing their usual work.
TEST_F(PlayerInteractionTest, AnArmedSkillTakesTheClickAndTheTurretTurns) {
    spawn();
    A::armed(*player) = StringName("turret");
    // Cleared first so that the later true can only come from the click. The flag makes the held
    // button wait for a release, so the press that cast does not go on to swing.
    A::swing_release_required(*player) = false;
    click(MOUSE_BUTTON_LEFT, Vector2(50, 50));
    EXPECT_FALSE(A::buffered(*player));
    EXPECT_TRUE(A::swing_release_required(*player));
    // The click cast it, which disarms it: no calling holds the turret, so the cast found nothing to do.
    EXPECT_EQ(A::armed(*player), StringName());
    A::armed(*player) = StringName("turret");

    struct Row {
        std::function<void()> input;
        // The running total after this input, not the change it makes: rows build on one another,
        // and their order matters.
        double bearing;
    };
    // One notch is 22.5 degrees, so sixteen notches make a full turn.
    const double step = Math::PI / 8.0;
    const Row rows[] = {
        {[] { click(MOUSE_BUTTON_WHEEL_DOWN, Vector2()); }, step},
        {[] { pad(JOY_BUTTON_RIGHT_SHOULDER); }, 2 * step},
        {[] { click(MOUSE_BUTTON_WHEEL_UP, Vector2()); }, step},
        {[] { pad(JOY_BUTTON_LEFT_SHOULDER); }, 0.0},
        {[] { pad(JOY_BUTTON_LEFT_SHOULDER); }, -step},
    };
    for (const Row& r : rows) {
        r.input();
        EXPECT_NEAR(player->turret_bearing, r.bearing, 1e-9);
    }
    // The shoulders turned the turret, not the hotbar.
    EXPECT_EQ(player->selected_slot, 0);
    // Half a notch short of pi, one step goes past it: pi + step/2 wraps to −pi + step/2, which
    // keeps the bearing within one turn.
    player->turret_bearing = Math::PI - step / 2;
    click(MOUSE_BUTTON_WHEEL_DOWN, Vector2());
    EXPECT_NEAR(player->turret_bearing, -Math::PI + step / 2, 1e-9);
}

// Arguments are a button, a world point and an optional bearing, and they come from another
// machine, so each is checked for type and range. A bad button, point or argument count refuses
// the whole click. A bad bearing is merely dropped and the click still counts.
TEST_F(PlayerInteractionTest, TheHostTakesAGuestsClickAtItsWorldPoint) {
    spawn(Vector2(10, 10));
    host_for_guest();
    // The host's own camera looks elsewhere: the guest's point must not pass through it.
    auto* camera = new Camera2D();
    camera->set_position(Vector2(-900, 700));
    tree.get_root()->add_child(camera);
    camera->make_current();
    tick();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        const char* what;
        Array args;
        bool taken;
        Vector2 aim;
        double bearing;
        bool swings;
    };
    // Bearings wrap into the range from −pi up to but not including pi: 4.0 becomes about −2.283,
    // and pi becomes −pi. Points are clamped on each axis by itself, so (10000, −9000) ends at
    // (4096, −2688).
    const Row rows[] = {
        {"a plain click",
         Array{Variant(int64_t(1)), Variant(Vector2(300, -40))},
         true,
         {300, -40},
         0.5,
         true},
        {"with a bearing",
         Array{Variant(int64_t(1)), Variant(Vector2(1, 2)), Variant(1.25)},
         true,
         {1, 2},
         1.25,
         true},
        {"a bearing past pi wraps",
         Array{Variant(int64_t(1)), Variant(Vector2(1, 2)), Variant(4.0)},
         true,
         {1, 2},
         4.0 - 2 * Math::PI,
         true},
        {"pi itself wraps to minus pi",
         Array{Variant(int64_t(1)), Variant(Vector2(1, 2)), Variant(Math::PI)},
         true,
         {1, 2},
         -Math::PI,
         true},
        {"a bearing sent as an integer is left out",
         Array{Variant(int64_t(1)), Variant(Vector2(1, 2)), Variant(int64_t(2))},
         true,
         {1, 2},
         0.5,
         true},
        {"a bearing that is not a number is left out",
         Array{Variant(int64_t(1)), Variant(Vector2(1, 2)), Variant(nan)},
         true,
         {1, 2},
         0.5,
         true},
        {"an endless bearing is left out",
         Array{Variant(int64_t(1)), Variant(Vector2(1, 2)), Variant(inf)},
         true,
         {1, 2},
         0.5,
         true},
        {"a point outside the world is clamped",
         Array{Variant(int64_t(1)), Variant(Vector2(10000, -9000))},
         true,
         {4096, -2688},
         0.5,
         true},
        {"the secondary button aims but does not swing",
         Array{Variant(int64_t(2)), Variant(Vector2(5, 6))},
         true,
         {5, 6},
         0.5,
         false},
        {"button 3", Array{Variant(int64_t(3)), Variant(Vector2(5, 6))}, false, {7, 7}, 0.5, false},
        {"a button sent as a real", Array{Variant(1.0), Variant(Vector2(5, 6))}, false, {7, 7}, 0.5, false},
        {"no point", Array{Variant(int64_t(1))}, false, {7, 7}, 0.5, false},
        {"a point that is not a number",
         Array{Variant(int64_t(1)), Variant(Vector2(static_cast<float>(nan), 0))},
         false,
         {7, 7},
         0.5,
         false},
        {"a point sent as text", Array{Variant(int64_t(1)), Variant("1,2")}, false, {7, 7}, 0.5, false},
        {"four arguments",
         Array{Variant(int64_t(1)), Variant(Vector2(1, 2)), Variant(1.0), Variant(1.0)},
         false,
         {7, 7},
         0.5,
         false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // These are marker values. No accepted row aims at (7, 7), so finding it afterwards proves
        // that a refused click changed nothing, and 0.5 does the same for a bearing that was left
        // out.
        player->net_input.network_aim = Vector2(7, 7);
        player->turret_bearing = 0.5;
        player->set_busy(false);  // clears any buffered swing
        player->weapon->swing(Vector2(1, 0), true);  // so a taken click waits in the buffer
        EXPECT_EQ(player->take_click(r.args), r.taken);
        EXPECT_EQ(player->net_input.network_aim, r.aim);
        EXPECT_NEAR(player->turret_bearing, r.bearing, 1e-9);
        EXPECT_EQ(A::buffered(*player), r.swings);
        if (r.swings) {
            EXPECT_EQ(A::buffered_point(*player), r.aim);
        }
    }
    // A guest whose avatar is busy or locked still moves its aim, but swings nothing.
    player->set_busy(true);
    EXPECT_TRUE(player->take_click(Array{Variant(int64_t(1)), Variant(Vector2(3, 4))}));
    EXPECT_EQ(player->net_input.network_aim, Vector2(3, 4));
    EXPECT_FALSE(A::buffered(*player));
}
