/*
 * Checks the full-screen overlay that gives the world its tint, smoke, rain and dawn, and the
 * theme that feeds it. The fixture puts an atmosphere beside a camera and a fire, and tests change
 * the theme, realm, fire or weather, advance frames and read back the shader's parameters. Smoke
 * does not react to the realm until a theme is applied, so most tests call apply_theme first. The
 * second group of tests loads themes from files: a bad field falls back to its default with a
 * warning, while a file that is no theme at all is refused.
 */
#include "game/world/world_atmosphere.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "engine/io/files.h"
#include "engine/io/resource_loader.h"
#include "engine/render/image_texture.h"
#include "engine/render/shader_material.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"
#include "engine/ui/color_rect.h"
#include "game/props/campfire.h"
#include "game/services/dimension_manager.h"
#include "game/services/services.h"
#include "game/world/follow_camera.h"
#include "game/world/world_theme.h"
#include "tests/support/warning_capture.h"

namespace {

constexpr double FRAME = 1.0 / 60.0;

// The atmosphere as the world sets it up: the follow camera and the camp's fire beside it.
class WorldAtmosphereTest : public testing::Test {
protected:
    // The services go in first, so the realm manager is there when the atmosphere joins the tree.
    // Camera and fire stand at different places, which keeps the view's centre and the clear
    // circle's centre from being mistaken for each other.
    void SetUp() override {
        Services::install(tree);
        realms = Services::dimension_manager(&tree);
        camera = new FollowCamera();
        camera->set_name("Camera");
        camera->set_position(Vector2(300, -120));
        tree.get_root()->add_child(camera);
        fire = static_cast<Campfire*>(Campfire::make_scene());
        fire->set_position(Vector2(40, -30));
        tree.get_root()->add_child(fire);
        atmosphere = new WorldAtmosphere();
        atmosphere->setup(camera, fire);
        tree.get_root()->add_child(atmosphere);
    }

    void run_seconds(double seconds) {
        // The 1e-9 keeps rounding in the sum from adding a frame. The fades are linear, so one
        // frame too many would break the tight tolerances below: 1.25 s has to be 75 frames.
        for (double t = 0; t < seconds - 1e-9; t += FRAME) tree.advance(FRAME);
    }

    Variant parameter(const char* name) const {
        // Reads from the material, so a test sees what the shader is handed and not just what the
        // atmosphere keeps for itself.
        return atmosphere->get_material()->get_shader_parameter(name);
    }
    double real(const char* name) const { return parameter(name).to_float(); }

    SceneTree tree;
    DimensionManager* realms = nullptr;
    FollowCamera* camera = nullptr;
    Campfire* fire = nullptr;
    WorldAtmosphere* atmosphere = nullptr;
    // A new theme with default values that no one has applied yet. Tests alter its fields before
    // passing it to apply_theme.
    std::shared_ptr<WorldTheme> theme = std::make_shared<WorldTheme>();
};

TEST_F(WorldAtmosphereTest, LaysOneFullScreenOverlayAboveTheWorldThatIgnoresTheMouse) {
    EXPECT_EQ(atmosphere->get_layer(), WorldAtmosphere::LAYER);
    EXPECT_EQ(WorldAtmosphere::LAYER, 5);
    ASSERT_EQ(atmosphere->get_child_count(), 1);
    auto* overlay = dynamic_cast<ColorRect*>(atmosphere->get_child(0));
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->get_name(), "Overlay");
    EXPECT_EQ(overlay->get_mouse_filter(), Control::MOUSE_FILTER_IGNORE);
    // The overlay's size is compared only after a frame, once the layout has had a chance to
    // stretch it over the viewport.
    tree.advance(FRAME);
    EXPECT_EQ(overlay->get_size(), tree.get_root_viewport()->get_size());
    ASSERT_NE(atmosphere->get_material(), nullptr);
    EXPECT_EQ(overlay->get_material(), atmosphere->get_material());
    EXPECT_EQ(atmosphere->get_material()->get_shader()->get_path(), WorldAtmosphere::SHADER);

    // The smoke's pattern: made once, seamless, and sampled through its mipmaps.
    std::shared_ptr<Texture2D> noise = atmosphere->get_material()->get_shader_texture("noise");
    ASSERT_NE(noise, nullptr);
    EXPECT_EQ(noise, WorldAtmosphere::noise_texture());
    EXPECT_EQ(noise->get_width(), 512);
    EXPECT_EQ(noise->get_height(), 512);
    EXPECT_EQ(noise->get_filter(), Texture2D::FILTER_LINEAR_MIPMAP);
    const Image& pixels = *WorldAtmosphere::noise_texture()->get_image();
    // The last column leads into the first as smoothly as any two neighbours do.
    double seam = 0.0, inside = 0.0;
    // Sums the brightness step across the wrap, column 511 to 0, over the rows, and the same for
    // two neighbours in the middle. The seam may be up to three times as rough, plus 1.0 in case
    // the middle happens to be very smooth.
    for (int y = 0; y < 512; ++y) {
        seam += std::abs(pixels.get_pixel(511, y).r - pixels.get_pixel(0, y).r);
        inside += std::abs(pixels.get_pixel(255, y).r - pixels.get_pixel(256, y).r);
    }
    EXPECT_LT(seam, 3.0 * inside + 1.0);
}

TEST_F(WorldAtmosphereTest, KeepsTheShadersDefaultsUntilAThemeIsApplied) {
    EXPECT_DOUBLE_EQ(real("fade"), 1.0);
    EXPECT_DOUBLE_EQ(atmosphere->smoke_opacity(), 0.0);
    realms->set_realm(DimensionManager::NIGHTMARE);
    run_seconds(1.5);
    // The wait is longer than a realm's smoke change takes, so a change that had wrongly started
    // would show. The view's centre also stays at zero although the camera stands elsewhere.
    EXPECT_DOUBLE_EQ(atmosphere->smoke_opacity(), 0.0) << "a realm change before any theme is ignored";
    EXPECT_EQ(atmosphere->get_drift(), Vector2());
    EXPECT_EQ(parameter("view_center").to_vector2(), Vector2());
}

TEST_F(WorldAtmosphereTest, ApplyingAThemeSetsEveryParameterItNames) {
    theme->overlay_tint = Color(0.1f, 0.2f, 0.3f);
    theme->overlay_strength = 0.45;
    theme->smoke_color = Color(0.4f, 0.5f, 0.6f);
    theme->smoke_scale = 0.003;
    theme->fire_clearing = 0.6;
    theme->rain_color = Color(0.7f, 0.8f, 0.9f);
    theme->smoke_opacity = 0.25;
    theme->nightmare_smoke = 2.0;
    // The realm is already the Nightmare when the theme arrives, so the opacity must be 0.25 * 2.0
    // = 0.5 straight away. No frame runs in this test, which rules out a gradual change.
    realms->set_realm(DimensionManager::NIGHTMARE);
    atmosphere->apply_theme(theme);
    EXPECT_EQ(atmosphere->theme, theme);
    EXPECT_EQ(parameter("tint").to_color(), theme->overlay_tint);
    EXPECT_DOUBLE_EQ(real("tint_strength"), 0.45);
    EXPECT_EQ(parameter("smoke_color").to_color(), theme->smoke_color);
    EXPECT_DOUBLE_EQ(real("smoke_scale"), 0.003);
    EXPECT_DOUBLE_EQ(real("clear_amount"), 0.6);
    EXPECT_EQ(parameter("rain_color").to_color(), theme->rain_color);
    EXPECT_DOUBLE_EQ(atmosphere->smoke_opacity(), 0.5) << "the Nightmare's thicker smoke, at once";
}

TEST_F(WorldAtmosphereTest, TheSmokeFollowsTheRealmLinearlyFromTheThicknessReached) {
    atmosphere->apply_theme(theme);
    // The default theme has an opacity of 0.3 and a Nightmare factor of 1.4, so the Nightmare's
    // target is 0.42. After 0.6 s the smoke is halfway, at 0.36. Turning back then starts from
    // 0.36 and again takes 1.2 s, so 0.6 s later it stands at 0.33 and not yet at 0.3.
    EXPECT_DOUBLE_EQ(atmosphere->smoke_opacity(), 0.3);
    realms->set_realm(DimensionManager::NIGHTMARE);
    run_seconds(0.6);
    EXPECT_NEAR(atmosphere->smoke_opacity(), 0.36, 1e-4);
    realms->set_realm(DimensionManager::FOREST);
    run_seconds(0.6);
    EXPECT_NEAR(atmosphere->smoke_opacity(), 0.33, 1e-4);
    run_seconds(0.6);
    EXPECT_NEAR(atmosphere->smoke_opacity(), 0.3, 1e-9);
}

TEST_F(WorldAtmosphereTest, EveryFrameWritesTheViewAndTheClearCircleOfTheBurningFire) {
    atmosphere->apply_theme(theme);
    tree.advance(FRAME);
    EXPECT_EQ(parameter("view_center").to_vector2(), camera->get_screen_center_position());
    camera->set_zoom(Vector2(2, 2));
    tree.advance(FRAME);
    const Vector2 screen = tree.get_root_viewport()->get_size();
    // At a zoom of 2 the camera shows half as much world each way, so the view's size in world
    // units is the screen's size divided by 2.
    EXPECT_EQ(parameter("view_size").to_vector2(), screen / 2.0f);
    EXPECT_EQ(parameter("clear_point").to_vector2(), fire->get_global_position());
    // Read once while the fire is at full life, so the later figure of 0.675 is a share of the
    // full circle. Half the life costs less than half the radius.
    const double ward = fire->ward_radius();
    ASSERT_GT(ward, 0.0);
    EXPECT_NEAR(real("clear_radius"), ward, 1e-3) << "a fire at full life";
    fire->drain(fire->max_life / 2);
    tree.advance(FRAME);
    EXPECT_NEAR(real("clear_radius"), 0.675 * ward, 1e-3) << "at half life";
    // Half the life is already gone, so this takes more than is left and the fire goes out.
    fire->drain(fire->max_life);
    ASSERT_TRUE(fire->out);
    tree.advance(FRAME);
    EXPECT_DOUBLE_EQ(real("clear_radius"), 0.0) << "the fire is out";
    fire->feed(3);
    tree.advance(FRAME);
    ASSERT_FALSE(fire->out);
    EXPECT_GT(real("clear_radius"), 0.0);
    fire->queue_free();
    // Two frames, because queue_free only marks the fire. The first frame may still see it, while
    // the second runs after it has been freed and must cope without one.
    tree.advance(FRAME);
    tree.advance(FRAME);
    EXPECT_DOUBLE_EQ(real("clear_radius"), 0.0) << "the fire is gone";
}

TEST_F(WorldAtmosphereTest, RainFadesInAndOutFromTheAmountLastWritten) {
    atmosphere->set_rain(true);
    run_seconds(1.25);
    // A full fade takes 2.5 s, so 1.25 s gives one half.
    EXPECT_NEAR(atmosphere->get_rain(), 0.5, 1e-4);
    run_seconds(1.25);
    EXPECT_NEAR(atmosphere->get_rain(), 1.0, 1e-9);
    atmosphere->set_rain(false);
    run_seconds(1.25);
    EXPECT_NEAR(atmosphere->get_rain(), 0.5, 1e-4);
    EXPECT_NEAR(real("rain"), atmosphere->get_rain(), 1e-9);
    // Rain again halfway through the fade-out rises from the half.
    atmosphere->set_rain(true);
    run_seconds(1.25);
    // The new fade also lasts 2.5 s although it has only half the way to go: from 0.5 it is at
    // 0.75 after 1.25 s. At a fixed speed it would already have reached 1.
    EXPECT_NEAR(atmosphere->get_rain(), 0.75, 1e-4);
    run_seconds(1.25);
    EXPECT_NEAR(atmosphere->get_rain(), 1.0, 1e-9);
}

TEST_F(WorldAtmosphereTest, AGustHurriesTheSmokeAndDiesAwayInItsSeconds) {
    atmosphere->apply_theme(theme);
    run_seconds(1.0);
    const Vector2 calm = atmosphere->get_drift();
    // Without a gust the drift is simply wind times seconds, which gives the calm baseline for the
    // step measured below.
    EXPECT_NEAR(calm.x, theme->smoke_wind.x * 1.0, 1e-5);
    EXPECT_NEAR(calm.y, theme->smoke_wind.y * 1.0, 1e-5);
    atmosphere->play_gust();
    EXPECT_DOUBLE_EQ(atmosphere->get_gust(), 1.0);
    tree.advance(FRAME);
    const double gust = 1.0 - FRAME / WorldAtmosphere::GUST_SECONDS;
    EXPECT_NEAR(atmosphere->get_gust(), gust, 1e-9);
    // The gust weakens before it is applied, so the first frame already uses the lowered value.
    // With 1.6 s of gust that is 1 - (1/60)/1.6, about 0.99, and the smoke moves about 1 + 16 *
    // 0.99 = 16.8 times as fast as in the calm.
    EXPECT_NEAR(atmosphere->get_drift().x - calm.x, theme->smoke_wind.x * FRAME * (1.0 + 16.0 * gust), 1e-6);
    EXPECT_NEAR(real("gust"), gust, 1e-6);
    // One frame has already run, so it is taken off to land on 0.8 s exactly, half the gust's
    // length.
    run_seconds(0.8 - FRAME);
    EXPECT_NEAR(atmosphere->get_gust(), 0.5, 1e-6);
    run_seconds(0.8);
    EXPECT_NEAR(atmosphere->get_gust(), 0.0, 1e-9);
    // A frame beyond the end shows that the value stops at 0. A negative gust would slow the smoke
    // or drive it backwards.
    tree.advance(FRAME);
    EXPECT_DOUBLE_EQ(atmosphere->get_gust(), 0.0) << "and never below";
}

TEST_F(WorldAtmosphereTest, ADawnFadesTheOverlayAtOnceWhenQuietElseAfterTheShowCoversTheScreen) {
    atmosphere->apply_theme(theme);
    atmosphere->daylight(false);
    // The overlay is untouched at 1.4 s, halfway gone at 1.9 s and fully gone by 2.3 s.
    run_seconds(1.4);
    EXPECT_DOUBLE_EQ(real("fade"), 1.0);
    run_seconds(0.5);
    EXPECT_NEAR(real("fade"), 0.5, 1e-3);
    run_seconds(0.4);
    EXPECT_DOUBLE_EQ(real("fade"), 0.0);

    // This one lives on the stack and has neither camera nor fire set up. It must be taken out of
    // the tree before the test ends, or the tree would be left with a child that no longer exists.
    WorldAtmosphere quiet;
    tree.get_root()->add_child(&quiet);
    quiet.daylight(true);
    EXPECT_DOUBLE_EQ(quiet.get_material()->get_shader_parameter("fade").to_float(), 0.0);
    tree.get_root()->remove_child(&quiet);
}

// ---- the theme ----

TEST(WorldThemeFile, TheShippedThemeHoldsTheDefaultsOfANewTheme) {
    // Has to exist before the load, as it collects the warnings given while it lives.
    WarningCapture warnings;
    std::shared_ptr<WorldTheme> shipped = ResourceLoader::load<WorldTheme>(WorldTheme::DEFAULT_PATH);
    ASSERT_FALSE(shipped->is_placeholder());
    EXPECT_TRUE(warnings.lines().empty()) << warnings.lines().front();
    const WorldTheme fresh;
    // Walks the theme's own property list, so a property added later is compared as well without a
    // change here.
    for (const PropertyInfo* p : fresh.get_property_list()) {
        SCOPED_TRACE(p->name.str());
        EXPECT_EQ(shipped->get(p->name), fresh.get(p->name));
    }
    // File and class could drift together and still agree, so a few values are pinned outright.
    EXPECT_EQ(fresh.forest_color, Color::hex_rgb(0x54447a));
    EXPECT_EQ(fresh.rain_color, Color::hex_rgb(0xa9a4d6));
    EXPECT_EQ(fresh.fog_color, Color(0.13f, 0.12f, 0.15f));
    EXPECT_EQ(fresh.smoke_wind, Vector2(0.014f, -0.005f));
    EXPECT_DOUBLE_EQ(fresh.smoke_scale, 0.0016);
    EXPECT_DOUBLE_EQ(fresh.nightmare_smoke, 1.4);
}

TEST(WorldThemeFile, AFieldOfTheWrongKindOrOutOfItsRangeKeepsItsDefaultWithAWarning) {
    struct Case {
        const char* json;  // one field
        const char* field;
        Variant taken;  // nil: the default stays
    };
    // A nil `taken` means the value is refused. The pairs mark the limits: a strength of 0.65 is
    // taken and 1.01 refused, a smoke scale of 0.01 taken and 0.0001 refused. A colour may be six
    // hex digits or three numbers, none above 1, and a whole number such as 3 serves for a real
    // one.
    const Case cases[] = {
        {R"("forest_color": "#102030")", "forest_color", Color::hex_rgb(0x102030)},
        {R"("forest_color": [0.5, 0.25, 1])", "forest_color", Color(0.5f, 0.25f, 1.0f)},
        {R"("forest_color": "#12345")", "forest_color", Variant()},
        {R"("forest_color": "#12345g")", "forest_color", Variant()},
        {R"("forest_color": [0.5, 1.5, 0])", "forest_color", Variant()},
        {R"("forest_color": 3)", "forest_color", Variant()},
        {R"("overlay_strength": 0.65)", "overlay_strength", 0.65},
        {R"("overlay_strength": 1.01)", "overlay_strength", Variant()},
        {R"("overlay_strength": "strong")", "overlay_strength", Variant()},
        {R"("smoke_scale": 0.0001)", "smoke_scale", Variant()},
        {R"("smoke_scale": 0.01)", "smoke_scale", 0.01},
        {R"("nightmare_smoke": 0.5)", "nightmare_smoke", Variant()},
        {R"("nightmare_smoke": 3)", "nightmare_smoke", 3.0},
        {R"("fire_clearing": -0.1)", "fire_clearing", Variant()},
        {R"("smoke_wind": [0.02, 0.01])", "smoke_wind", Vector2(0.02f, 0.01f)},
        {R"("smoke_wind": [0.02])", "smoke_wind", Variant()},
        {R"("smoke_wind": "east")", "smoke_wind", Variant()},
        {R"("shadow_color": "#000000")", "shadow_color", Variant()},
    };
    const String file = String(getenv("QUORVEL_DATA_DIR")) + "/theme.json";
    const WorldTheme fresh;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        ASSERT_EQ(Files::write_text(file, String("{") + c.json + "}"), OK);
        WarningCapture warnings;
        // Starts as a failure, so an OK below must have been written by the loader.
        Error error = FAILED;
        std::shared_ptr<WorldTheme> theme = WorldTheme::load_from_file(file, error);
        ASSERT_EQ(error, OK);
        ASSERT_NE(theme, nullptr);
        // A refused field costs exactly one warning and the load still succeeds. An accepted one
        // must stay silent.
        EXPECT_EQ(warnings.lines().size(), c.taken.is_nil() ? 1u : 0u);
        if (!c.taken.is_nil()) {
            EXPECT_EQ(theme->get(c.field), c.taken);
        }
        // Every other field, and a refused one, keeps its default.
        for (const PropertyInfo* p : fresh.get_property_list()) {
            if (c.taken.is_nil() || p->name.str() != c.field) {
                EXPECT_EQ(theme->get(p->name), fresh.get(p->name)) << p->name.str();
            }
        }
    }
}

TEST(WorldThemeFile, AFileThatIsNoThemeIsRefusedAndTheDefaultsServe) {
    const String file = String(getenv("QUORVEL_DATA_DIR")) + "/theme.json";
    // A list instead of an object, an object cut off in the middle and an empty text: each must
    // give no theme and an error. `error` starts as OK so that a loader which forgets to set it is
    // caught.
    for (const char* text : {"[1, 2]", "{\"forest_color\": ", ""}) {
        SCOPED_TRACE(text);
        ASSERT_EQ(Files::write_text(file, text), OK);
        Error error = OK;
        EXPECT_EQ(WorldTheme::load_from_file(file, error), nullptr);
        EXPECT_NE(error, OK);
    }
    // Capturing starts only here, so warnings from the three refused texts do not enter the count.
    // Unlike load_from_file, the resource loader answers a missing theme with a placeholder
    // holding the defaults, and callers get a usable object.
    WarningCapture warnings;
    std::shared_ptr<WorldTheme> missing = ResourceLoader::load<WorldTheme>("assets/themes/no_such_theme");
    EXPECT_TRUE(missing->is_placeholder());
    EXPECT_EQ(missing->forest_color, WorldTheme().forest_color);
    EXPECT_EQ(warnings.lines().size(), 1u);
}

}  // namespace
