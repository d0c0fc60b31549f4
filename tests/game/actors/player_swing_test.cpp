#include <gtest/gtest.h>

#include "game/actors/player_weapon.h"
#include "tests/game/actors/player_input_fixture.h"

namespace {

using A = PlayerInputTestAccess;
using PlayerSwingTest = PlayerInputTest;

TEST_F(PlayerSwingTest, APressSwingsAtOnceOrWaitsAQuarterSecondForTheWeapon) {
    spawn();
    tick();
    // A free weapon swings at once toward the pressed point.
    click(MOUSE_BUTTON_LEFT, Vector2(0, 0));
    EXPECT_TRUE(player->weapon->is_swinging());
    EXPECT_FALSE(A::buffered(*player));
    const int64_t first = player->net_state().network_swing_serial;

    // Pressed again mid-swing: it waits, and goes as soon as the weapon can swing again.
    click(MOUSE_BUTTON_LEFT, Vector2(0, 0));
    EXPECT_TRUE(A::buffered(*player));
    for (int i = 0; i < 30 && player->net_state().network_swing_serial == first; ++i) tick();
    EXPECT_EQ(player->net_state().network_swing_serial, first + 1);
    EXPECT_FALSE(A::buffered(*player));

    // Pressed too early for the weapon: a swing held in hit-stop longer than the buffer lives drops it.
    for (int i = 0; i < 60 && player->weapon->is_swinging(); ++i) tick();
    player->weapon->swing(Vector2(1, 0), true);
    player->weapon->hold(1.0);
    const int64_t held = player->net_state().network_swing_serial;
    click(MOUSE_BUTTON_LEFT, Vector2(0, 0));
    EXPECT_TRUE(A::buffered(*player));
    tick(14);
    EXPECT_TRUE(A::buffered(*player)) << "0.24 s is 14 whole ticks";
    tick();
    EXPECT_FALSE(A::buffered(*player));
    for (int i = 0; i < 120 && player->weapon->is_swinging(); ++i) tick();
    tick(5);
    EXPECT_EQ(player->net_state().network_swing_serial, held) << "a buffer run out is not tried again";
}

}  // namespace
