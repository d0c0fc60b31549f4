/*
 * Runs a SteelWhirlFx for one second and checks its turning angle and the number of arcs it draws.
 */
#include "game/fx/steel_whirl_fx.h"

#include <gtest/gtest.h>

#include "engine/core/math_funcs.h"
#include "tests/game/fx/fx_fixture.h"

namespace {

class SteelWhirlFxTest : public FxTest {};

}  // namespace

TEST_F(SteelWhirlFxTest, TurnsTwoAndAHalfTimesASecondAndDrawsThreeTrailsAndItsCircle) {
    auto* fx = new SteelWhirlFx();
    entities->add_child(fx);
    EXPECT_EQ(fx->get_z_index(), 4);
    run(1.0);
    // The angle adds up in radians without wrapping at a full circle, so 2.6 turns read as about
    // 16.3.
    EXPECT_NEAR(fx->turn, 2.6 * Math::TAU, 1e-6);
    // Three blades of five segments each, and the faint full circle.
    fx->update_draw();
    int arcs = 0;
    for (const auto& command : fx->get_draw_commands()) arcs += command.type == DrawCommand::ARC ? 1 : 0;
    EXPECT_EQ(arcs, SteelWhirlFx::BLADES * 5 + 1);
}
