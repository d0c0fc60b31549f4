/*
 * Checks how the light's colour and the smoke's intensity follow the realm. Both take the present
 * realm's value at once when they enter the tree, and after a later set_realm move to the new
 * value over a set time, starting from whatever they had reached. The tests change the realm
 * through the dimension manager, advance the tree in whole frames and compare the result with the
 * eased curve worked out here. The dawn overrides the realm colours for good, and the smoke also
 * hides itself when it has cleared.
 */
#include "game/world/realm_lighting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/render/shader_material.h"
#include "engine/scene/scene_tree.h"
#include "game/services/dimension_manager.h"
#include "game/services/services.h"
#include "game/world/nightmare_smoke.h"
#include "game/world/world_theme.h"

namespace {

constexpr double FRAME = 1.0 / 60.0;

// The share of the way along a sine curve eased in and out, at share `t` of the time.
double sine_in_out(double t) {
    // A quarter of the time gives (1 - cos 45°) / 2, about 0.146, and half of the time gives 0.5.
    return (1.0 - std::cos(M_PI * t)) / 2.0;
}

// Alpha is not compared. The tolerance of 0.002 is about half of one step of an 8-bit channel,
// 1/255.
void expect_colour(Color got, Color want) {
    EXPECT_NEAR(got.r, want.r, 2e-3) << "red";
    EXPECT_NEAR(got.g, want.g, 2e-3) << "green";
    EXPECT_NEAR(got.b, want.b, 2e-3) << "blue";
}

// A game tree with its services, advanced frame by frame.
class RealmFixture : public testing::Test {
protected:
    void SetUp() override {
        Services::install(tree);
        realms = Services::dimension_manager(&tree);
    }

    void run_seconds(double seconds) {
        // The small margin keeps rounding in the summed t from adding a frame: 0.2 seconds is
        // meant to be 12 frames, not 13.
        for (double t = 0; t < seconds - 1e-9; t += FRAME) tree.advance(FRAME);
    }

    SceneTree tree;
    DimensionManager* realms = nullptr;
};

class RealmLightingTest : public RealmFixture {
protected:
    RealmLighting* add_lighting() {
        auto* lighting = new RealmLighting();
        tree.get_root()->add_child(lighting);
        return lighting;
    }
};

TEST_F(RealmLightingTest, StartsInThePresentRealmsColourAndTakesTheThemesAtOnce) {
    RealmLighting* forest = add_lighting();
    // No frame has run yet, neither here nor after apply_theme, so both colours must be set
    // directly and not faded in.
    expect_colour(forest->get_color(), Color::hex_rgb(0x5a5a7a));
    WorldTheme theme;
    forest->apply_theme(theme);
    expect_colour(forest->get_color(), Color::hex_rgb(0x54447a));
    EXPECT_EQ(forest->nightmare_color, theme.nightmare_color);
    EXPECT_EQ(forest->day_color, theme.day_color);

    realms->set_realm(DimensionManager::NIGHTMARE);
    run_seconds(1.0);
    // Added after the realm has changed, so it has no transition to follow and must start in the
    // nightmare colour. It was given no theme and shows its own default.
    RealmLighting* late = add_lighting();
    expect_colour(late->get_color(), Color::hex_rgb(0x3f2a5c));
}

TEST_F(RealmLightingTest, ARealmChangeHalfwayStartsFromTheColourReached) {
    RealmLighting* lighting = add_lighting();
    const Color forest = lighting->forest_color;
    const Color nightmare = lighting->nightmare_color;
    realms->set_realm(DimensionManager::NIGHTMARE);
    run_seconds(0.2);
    expect_colour(lighting->get_color(), forest.lerp(nightmare, static_cast<float>(sine_in_out(0.25))));
    run_seconds(0.2);
    const Color reached = forest.lerp(nightmare, 0.5f);
    expect_colour(lighting->get_color(), reached);

    realms->set_realm(DimensionManager::FOREST);
    run_seconds(0.4);
    expect_colour(lighting->get_color(), reached.lerp(forest, 0.5f));
    run_seconds(0.4);
    expect_colour(lighting->get_color(), forest);
}

TEST_F(RealmLightingTest, AfterTheDawnEveryRealmChangeEndsAtTheDayColour) {
    RealmLighting* lighting = add_lighting();
    // With true the day colour is there at once, without a frame; false, as in the next test,
    // delays it and fades.
    lighting->daylight(true);
    EXPECT_TRUE(lighting->is_day());
    expect_colour(lighting->get_color(), lighting->day_color);
    for (auto realm : {DimensionManager::NIGHTMARE, DimensionManager::FOREST}) {
        realms->set_realm(realm);
        // Looks in the middle of the 0.8 second transition as well as after it, so a passing tint
        // of the realm's colour would be caught too.
        run_seconds(0.4);
        expect_colour(lighting->get_color(), lighting->day_color);
        run_seconds(0.5);
        expect_colour(lighting->get_color(), lighting->day_color);
    }
}

TEST_F(RealmLightingTest, ALoudDawnWaitsForTheShowToCoverTheScreenThenFadesLinearly) {
    RealmLighting* lighting = add_lighting();
    const Color night = lighting->get_color();
    // The world root calls it by name.
    lighting->call("daylight", Array{false});
    // The state turns to day immediately although the colour does not: it is still the night's at
    // 1.4 seconds, halfway at 1.9 and the day's by 2.3.
    EXPECT_TRUE(lighting->is_day());
    run_seconds(1.4);
    expect_colour(lighting->get_color(), night);
    run_seconds(0.5);
    expect_colour(lighting->get_color(), night.lerp(lighting->day_color, 0.5f));
    run_seconds(0.4);
    expect_colour(lighting->get_color(), lighting->day_color);
}

TEST_F(RealmLightingTest, TheSettingsKeepToTheirRanges) {
    RealmLighting lighting;
    NightmareSmoke smoke;
    struct Case {
        Object* target;
        const char* setting;
        // Values outside the range are moved to its nearest end, as 9.0 to 3.0 for the transition;
        // those inside, like 1.2, are kept.
        double given, kept;
    };
    const Case cases[] = {
        {&lighting, "transition_seconds", 0.0, 0.05}, {&lighting, "transition_seconds", 9.0, 3.0},
        {&lighting, "transition_seconds", 1.2, 1.2},  {&smoke, "rise_seconds", 0.01, 0.05},
        {&smoke, "rise_seconds", 7.0, 5.0},           {&smoke, "clear_seconds", 0.0, 0.05},
        {&smoke, "clear_seconds", 2.5, 2.5}};
    // The defaults are read first, because the cases below write to these same two objects. The
    // timings in the other tests rest on these values.
    EXPECT_DOUBLE_EQ(lighting.get_transition_seconds(), 0.8);
    EXPECT_DOUBLE_EQ(smoke.get_rise_seconds(), 1.6);
    EXPECT_DOUBLE_EQ(smoke.get_clear_seconds(), 0.9);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + " " + std::to_string(c.given));
        ASSERT_TRUE(c.target->set(c.setting, c.given));
        EXPECT_DOUBLE_EQ(c.target->get(c.setting).to_float(), c.kept);
    }
}

class NightmareSmokeTest : public RealmFixture {
protected:
    NightmareSmoke* add_smoke(const char* name, std::shared_ptr<ShaderMaterial> material) {
        auto* smoke = new NightmareSmoke();
        smoke->set_name(name);
        smoke->set_polygon({Vector2(0, 0), Vector2(100, 0), Vector2(100, 100)});
        // The material is set before the node enters the tree, so that it has one to copy when it
        // gets there.
        smoke->set_material(material);
        tree.get_root()->add_child(smoke);
        return smoke;
    }

    // Reads what reached the shader, which the tests compare with the node's own get_intensity.
    double written(NightmareSmoke* smoke) {
        return smoke->get_shader_material()->get_shader_parameter("intensity").to_float();
    }

    std::shared_ptr<ShaderMaterial> shared = ShaderMaterial::load("assets/shaders/nightmare_fog");
};

TEST_F(NightmareSmokeTest, EachPolygonTakesItsOwnCopyOfItsMaterial) {
    NightmareSmoke* smoke = add_smoke("NightmareSmoke", shared);
    NightmareSmoke* veil = add_smoke("NightmareFogVeil", shared);
    ASSERT_NE(smoke->get_shader_material(), nullptr);
    EXPECT_NE(smoke->get_shader_material(), shared);
    EXPECT_NE(smoke->get_shader_material(), veil->get_shader_material());
    // Changes one copy, then looks for the red in the other polygon's copy and in the source
    // material; it must appear in neither.
    smoke->get_shader_material()->set_shader_parameter("smoke_color", Color(1, 0, 0));
    EXPECT_NE(veil->get_shader_material()->get_shader_parameter("smoke_color").to_color(), Color(1, 0, 0));
    EXPECT_NE(shared->get_shader_parameter("smoke_color").to_color(), Color(1, 0, 0));
}

TEST_F(NightmareSmokeTest, StartsAtOnceAtThePresentRealmsIntensity) {
    NightmareSmoke* forest = add_smoke("InTheForest", shared);
    EXPECT_DOUBLE_EQ(forest->get_intensity(), 0.0);
    EXPECT_DOUBLE_EQ(written(forest), 0.0);
    EXPECT_FALSE(forest->is_visible());
    realms->set_realm(DimensionManager::NIGHTMARE);
    NightmareSmoke* nightmare = add_smoke("InTheNightmare", shared);
    EXPECT_DOUBLE_EQ(nightmare->get_intensity(), 1.0);
    EXPECT_DOUBLE_EQ(written(nightmare), 1.0);
    EXPECT_TRUE(nightmare->is_visible());
}

// Rising takes 1.6 seconds and clearing 0.9 by default. So 0.4 seconds is a quarter of the rise,
// 0.146, and 0.8 is half. Clearing from 0.5 for 0.45 seconds leaves 0.25, and the full 0.9 leaves
// nothing and hides the node.
TEST_F(NightmareSmokeTest, RisesAndClearsAlongASineCurveFromTheIntensityReached) {
    NightmareSmoke* smoke = add_smoke("NightmareSmoke", shared);
    realms->set_realm(DimensionManager::NIGHTMARE);
    // By the curve the intensity is only about 0.001 after these two frames, yet the node must
    // already be showing. They are taken off the next wait to keep the total at 0.4 seconds.
    run_seconds(2 * FRAME);
    EXPECT_TRUE(smoke->is_visible()) << "shown again once it rises above the least intensity";
    run_seconds(0.4 - 2 * FRAME);
    EXPECT_NEAR(smoke->get_intensity(), sine_in_out(0.25), 1e-3);
    run_seconds(0.4);
    EXPECT_NEAR(smoke->get_intensity(), 0.5, 1e-3);
    EXPECT_NEAR(written(smoke), 0.5, 1e-3);

    realms->set_realm(DimensionManager::FOREST);
    run_seconds(0.45);
    EXPECT_NEAR(smoke->get_intensity(), 0.25, 1e-3);
    EXPECT_TRUE(smoke->is_visible());
    run_seconds(0.45);
    EXPECT_NEAR(smoke->get_intensity(), 0.0, 1e-9);
    EXPECT_FALSE(smoke->is_visible());

    realms->set_realm(DimensionManager::NIGHTMARE);
    run_seconds(1.6);
    EXPECT_DOUBLE_EQ(smoke->get_intensity(), 1.0);
    EXPECT_TRUE(smoke->is_visible());
}

}  // namespace
