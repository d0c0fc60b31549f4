// The world root's part in the valley's mood: the theme it applies at start-up and the dawn it passes on.
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/shader_material.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/ui/color_rect.h"
#include "game/world/nightmare_smoke.h"
#include "game/world/realm_lighting.h"
#include "game/world/survival.h"
#include "game/world/world.h"
#include "game/world/world_atmosphere.h"
#include "game/world/world_theme.h"
#include "tests/game/world/world_fixture.h"

namespace {

// Reads the value the overlay's shader is given: 1 shows the overlay in full and 0 takes it away
// for the day. The world must already have its atmosphere, as nothing is checked on the way.
double fade_of(const World* world) {
    return world->atmosphere.get()->get_material()->get_shader_parameter("fade").to_float();
}

}  // namespace

TEST_F(WorldTest, TheStartAppliesTheShippedThemeToTheLightingTheAtmosphereAndBothFogs) {
    World* world = start_main_scene();
    ASSERT_NE(world, nullptr);
    ASSERT_NE(world->world_theme, nullptr);
    EXPECT_EQ(world->world_theme->get_path(), WorldTheme::DEFAULT_PATH);
    auto* lighting = world->get_node_as<RealmLighting>("RealmLighting");
    ASSERT_NE(lighting, nullptr);
    // The lighting's own forest colour gives way to the theme's.
    EXPECT_EQ(lighting->get_color(), Color::hex_rgb(0x54447a));
    ASSERT_NE(world->atmosphere.get(), nullptr);
    // Compares pointers, so the atmosphere must hold the very theme object the world holds and not
    // an equal copy.
    EXPECT_EQ(world->atmosphere.get()->theme, world->world_theme);

    // A second theme with other colours is applied to the running world, so the checks below
    // cannot pass on values left over from the start.
    auto theme = std::make_shared<WorldTheme>();
    theme->forest_color = Color(0.2f, 0.1f, 0.4f);
    theme->overlay_strength = 0.5;
    theme->fog_color = Color(0.3f, 0.2f, 0.1f);
    theme->fog_edge_color = Color(0.6f, 0.5f, 0.4f);
    world->apply_theme(theme);
    EXPECT_EQ(world->world_theme, theme);
    EXPECT_EQ(lighting->get_color(), theme->forest_color);
    EXPECT_DOUBLE_EQ(
        world->atmosphere.get()->get_material()->get_shader_parameter("tint_strength").to_float(), 0.5);
    std::shared_ptr<ShaderMaterial> fogs[2];
    for (int i = 0; i < 2; ++i) {
        const char* name = i == 0 ? "NightmareSmoke" : "NightmareFogVeil";
        SCOPED_TRACE(name);
        auto* fog = world->get_node_as<NightmareSmoke>(name);
        ASSERT_NE(fog, nullptr);
        fogs[i] = fog->get_shader_material();
        ASSERT_NE(fogs[i], nullptr);
        EXPECT_EQ(fogs[i]->get_shader_parameter("smoke_color").to_color(), theme->fog_color);
        EXPECT_EQ(fogs[i]->get_shader_parameter("edge_color").to_color(), theme->fog_edge_color);
    }
    // Each fog needs a material of its own. With a shared one, a parameter set for one fog would
    // change the other too.
    EXPECT_NE(fogs[0], fogs[1]);
}

TEST_F(WorldTest, TheRealmTintReachesTheWorldCanvasAlone) {
    World* world = start_main_scene();
    ASSERT_NE(world, nullptr);
    tree.advance(SceneTree::PHYSICS_STEP);
    // The tree is advanced before collecting, so the renderer gathers a world that has been
    // through a step.
    CanvasRenderer renderer(&tree);
    renderer.collect();
    const Color tint = world->get_node_as<RealmLighting>("RealmLighting")->get_color();
    // Both flags in this test guard against empty loops: if no entry for layer 0 or no overlay
    // item were collected, the checks inside would never run and the test would pass.
    bool world_tinted = false;
    for (const CanvasLighting& lighting : renderer.get_lighting()) {
        if (lighting.layer == 0) {
            // Only layer 0, the world's canvas, takes the realm's colour. Other layers must stay
            // plain white, which leaves their colours as they are, so the menus and the overlay
            // are not tinted.
            EXPECT_EQ(lighting.ambient, tint);
            world_tinted = true;
        } else {
            EXPECT_EQ(lighting.ambient, Color(1, 1, 1, 1)) << "layer " << lighting.layer;
        }
    }
    EXPECT_TRUE(world_tinted);
    // The overlay is drawn on the atmosphere's own layer, above the world.
    bool overlay_drawn = false;
    for (const CanvasRenderer::DrawnItem& drawn : renderer.get_draw_order())
        if (drawn.item == world->atmosphere.get()->get_overlay()) {
            EXPECT_EQ(drawn.layer, WorldAtmosphere::LAYER);
            overlay_drawn = true;
        }
    EXPECT_TRUE(overlay_drawn);
}

TEST_F(WorldTest, TheDawnTurnsTheLightingAndTheAtmosphereToDay) {
    for (bool quiet : {true, false}) {
        SCOPED_TRACE(quiet ? "quiet" : "loud");
        World* world = start_playing();
        ASSERT_NE(world, nullptr);
        auto* lighting = world->get_node_as<RealmLighting>("RealmLighting");
        // The signal is emitted directly instead of playing through to the dawn, so just the
        // world's passing on of the event is tested. Each round starts its own world, as the first
        // one has already turned to day.
        world->get_node_as<Survival>("Survival")->aubrel_broke.emit(quiet);
        // The lighting counts as day at once in both cases. What a loud dawn puts off is the
        // visible change.
        EXPECT_TRUE(lighting->is_day());
        if (!quiet) {
            EXPECT_DOUBLE_EQ(fade_of(world), 1.0);
            // A loud dawn holds the overlay in full at first and has faded it out by 2.3 s, so 2.4
            // s is just past the end. A quiet one must show the final colour and fade with no
            // frame run at all.
            run_seconds(2.4);
        }
        EXPECT_EQ(lighting->get_color(), lighting->day_color);
        EXPECT_DOUBLE_EQ(fade_of(world), 0.0);
    }
}
