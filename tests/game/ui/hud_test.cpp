/*
 * Checks the HUD's layout, counters, banner, vignette, warnings and overlays against a live world.
 * The tests act on it from outside, by changing the realm, emitting signals of the player, wave,
 * builder or Entity, or pushing input events, and read the result back through its getters. What
 * must happen at once is checked before a frame runs; fades are sampled with clocked(), usually
 * once on the way and once after the end. Many rows start from the state the row before left, so
 * their order is part of the test.
 */
#include "game/ui/hud.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "engine/input/input_event_joypad_button.h"
#include "engine/input/input_event_joypad_motion.h"
#include "engine/input/input_event_key.h"
#include "engine/input/input_event_mouse_button.h"
#include "engine/input/input_event_mouse_motion.h"
#include "engine/scene/viewport.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/texture_rect.h"
#include "game/actors/player_weapon.h"
#include "game/building/builder.h"
#include "game/items/items.h"
#include "game/network/session.h"
#include "game/ui/ability_bar.h"
#include "game/ui/build_bar.h"
#include "game/ui/fire_gauge.h"
#include "game/ui/game_menu.h"
#include "game/ui/hotbar.h"
#include "game/ui/map_view.h"
#include "game/ui/night_panel.h"
#include "game/ui/resource_panel.h"
#include "game/ui/straggler_pointers.h"
#include "game/ui/ui_style.h"
#include "tests/game/ui/hud_fixture.h"

namespace {

// Both bounds are exclusive: with the default slack 0.31 is near 0.3 and 0.33 is not. A NaN is
// near nothing, so it fails the check.
bool near(float a, float b, float slack = 0.02f) {
    return a > b - slack && a < b + slack;
}

}  // namespace

TEST_F(HudTest, HiddenUnderTheTitleThenShownWithTheCardAndTheLayoutFadingIn) {
    World* world = start_main_scene();
    ASSERT_NE(world, nullptr);
    Hud* h = hud();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->get_layer(), Hud::LAYER);
    EXPECT_FALSE(h->is_visible());
    EXPECT_EQ(h->get_chapter_card(), nullptr);
    auto* menu = world->get_node_as<GameMenu>("GameMenu");
    ASSERT_NE(menu, nullptr);
    // Closing the title is what brings the HUD up: it is visible and its card exists before
    // another frame has run.
    menu->close();
    EXPECT_TRUE(h->is_visible());
    ASSERT_NE(h->get_chapter_card(), nullptr);
    EXPECT_EQ(h->get_chapter_card()->get_parent(), h) << "the card stays out of the layout's fade";
    EXPECT_NEAR(h->get_layout()->get_modulate().a, 0.0, 1e-6);
    clocked(0.3);
    EXPECT_TRUE(near(h->get_layout()->get_modulate().a, 0.5f, 0.05f));
    clocked(0.35);
    EXPECT_FLOAT_EQ(h->get_layout()->get_modulate().a, 1.0f);
}

TEST_F(HudTest, PlacesItsWidgetsWhereThePlayerLooksForThem) {
    ASSERT_NE(start_playing(), nullptr);
    Hud* h = hud();
    const Vector2 screen = tree.get_root_viewport()->get_visible_rect().size;
    // The scene's nodes by their names, the ones the world root reaches.
    for (const char* path : {"Layout", "Layout/Top/Realm/RealmName", "Layout/Top/Realm/RealmNote",
                             "Layout/Top/Realm/RealmMark", "Layout/Bottom/Location", "Layout/Bottom/LocationNote",
                             "Layout/Bottom/Controls", "Layout/Encounter", "Vignette", "Layout/BuildDock"})
        EXPECT_NE(h->get_node_or_null(path), nullptr) << path;
    EXPECT_EQ(h->get_controls()->get_text(), Hud::KEYBOARD_HINT);
    ASSERT_NE(h->hotbar, nullptr);
    const Rect2 bar = h->hotbar->get_global_rect();
    EXPECT_FLOAT_EQ(bar.end().y, screen.y - 20.0f);
    EXPECT_FLOAT_EQ(bar.size.y, Hotbar::SLOT_SIZE);
    EXPECT_NEAR(bar.position.x + bar.size.x / 2.0f, screen.x / 2.0f, 1.0f);
    ASSERT_NE(h->resources, nullptr);
    EXPECT_FLOAT_EQ(h->resources->get_global_rect().position.y, 78.0f);
    ASSERT_NE(h->minimap, nullptr);
    const Rect2 map = h->minimap->get_global_rect();
    EXPECT_EQ(map.size, Vector2(194, 194));
    EXPECT_FLOAT_EQ(map.position.y, 70.0f);
    EXPECT_TRUE(h->minimap->is_clickable());
    EXPECT_NEAR(map.end().x, screen.x, 20.0f);
    ASSERT_NE(h->fire_gauge.get(), nullptr);
    // The gauge is a child of the campfire rather than of the HUD, so it stands in the world's
    // tree and the HUD only refers to it.
    EXPECT_EQ(h->fire_gauge.get()->get_parent(), fire());
    ASSERT_NE(h->pointers, nullptr);
    EXPECT_EQ(h->pointers->wave.get(), wave());
    const Rect2 toast = h->get_toast()->get_global_rect();
    // Above the centre, but never over the Entity's warning on a short screen.
    EXPECT_FLOAT_EQ(toast.position.y, std::max(screen.y / 2.0f - 195.0f, Hud::WARNING_BOTTOM + 8.0f));
    EXPECT_FLOAT_EQ(toast.size.x, 800.0f);
    tree.get_root_viewport()->set_size(Vector2(1920, 1080));
    // A step runs between the resize and the reading, so the layout can follow the new size. At a
    // height of 1080 the toast stands at 540 - 195 = 345.
    tree.advance(SceneTree::PHYSICS_STEP);
    EXPECT_FLOAT_EQ(h->get_toast()->get_global_rect().position.y, 540.0f - 195.0f);
    tree.get_root_viewport()->set_size(screen);
    // The player carries its name plate in solo play.
    EXPECT_NE(player()->get_node_or_null("Plate"), nullptr);
}

TEST_F(HudTest, ExperienceLineCountsUpOnlyForAHigherTotal) {
    ASSERT_NE(start_past_the_card(), nullptr);
    Hud* h = hud();
    Player* p = player();
    String name = Items::display_name(p->weapon->get_equipped());
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(h->get_location()->get_text(), name + "  /  0 XP");
    EXPECT_EQ(h->get_location_note()->get_text(), Items::tool(p->weapon->get_equipped()).hint);
    struct Row {
        int64_t total;
        bool pulses;
        int64_t at_once;  // the shown total right after the change
    };
    // Traced from 0: 40 pulses and counts up, the same 40 changes nothing, 25 is lower and shows
    // at once, and 60 pulses and counts up from 25. The rows depend on this order.
    const Row rows[] = {{40, true, 0}, {40, false, 40}, {25, false, 25}, {60, true, 25}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.total);
        const int before = h->get_experience_pulses();
        // Only the signal carries the new total; the player's own experience is left alone, so the
        // line has to take its number from the argument.
        p->experience_changed.emit(r.total);
        EXPECT_EQ(h->get_experience_pulses() - before, r.pulses ? 1 : 0);
        EXPECT_EQ(h->get_shown_experience(), r.at_once);
        clocked(Hud::COUNT_SECONDS + 0.05);
        EXPECT_EQ(h->get_shown_experience(), r.total);
        EXPECT_NE(h->get_location()->get_text().find(fmt::format("  /  {} XP", r.total)), String::npos);
    }
}

TEST_F(HudTest, EncounterBannerCountsKillsAndKeepsTheVictoryUntilTheNextRealmChange) {
    ASSERT_NE(start_past_the_card(), nullptr);
    Hud* h = hud();
    Label* banner = h->get_encounter();
    EXPECT_FALSE(banner->is_visible());
    EXPECT_EQ(h->get_realm_name()->get_text(), "THE WAKING FOREST");
    realms()->set_realm(DimensionManager::NIGHTMARE);
    EXPECT_EQ(h->get_realm_name()->get_text(), "THE NIGHTMARE");
    EXPECT_TRUE(banner->is_visible());
    NightmareWave* w = wave();
    struct Row {
        int64_t count;
        const char* text;
        bool pulses;
    };
    // The first count after whatever the wave itself said is only shown; a kill pulses; reinforcements
    // (a count that grows) do not.
    w->remaining_changed.emit(5);
    const int start = h->get_banner_pulses();
    // Counted from 5: 4 is a kill, 6 a reinforcement, and 1 a drop again that also takes the
    // singular, which makes two pulses in all.
    const Row rows[] = {{4, "4 creatures remain", true}, {6, "6 creatures remain", false},
                        {1, "1 creature remains", true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.count);
        const int before = h->get_banner_pulses();
        w->remaining_changed.emit(r.count);
        EXPECT_EQ(banner->get_text(), r.text);
        EXPECT_EQ(h->get_banner_pulses() - before, r.pulses ? 1 : 0);
        EXPECT_EQ(h->get_realm_note()->get_text(), "Defeat the creatures to wake.");
    }
    EXPECT_EQ(h->get_banner_pulses() - start, 2);
    clocked(Hud::VIGNETTE_SECONDS + 0.05);
    EXPECT_NEAR(h->get_nightmare_amount(), 1.0, 1e-6);

    // The realm goes back before the wave reports its end. In the other order the realm change
    // would clear the victory that `completed` had just set.
    realms()->set_realm(DimensionManager::FOREST);
    w->completed.emit();
    EXPECT_TRUE(h->is_victory());
    EXPECT_EQ(banner->get_text(), "NIGHTMARE ENDED  /  THE NIGHTS QUICKEN");
    EXPECT_EQ(h->get_realm_note()->get_text(), "The fire is safe.");
    // A count heard in the forest leaves the victory standing, even after its fade.
    clocked(6.0);
    w->remaining_changed.emit(0);
    // After its fade the banner still counts as visible with an alpha of 0, so both values are
    // needed to tell what the player sees.
    EXPECT_TRUE(banner->is_visible());
    EXPECT_EQ(banner->get_text(), "NIGHTMARE ENDED  /  THE NIGHTS QUICKEN");
    EXPECT_NEAR(banner->get_modulate().a, 0.0, 1e-6);
    EXPECT_NEAR(h->get_nightmare_amount(), 0.0, 1e-6);
    // The next realm change clears it, with the banner's look restored.
    realms()->set_realm(DimensionManager::NIGHTMARE);
    EXPECT_FALSE(h->is_victory());
    EXPECT_EQ(banner->get_text(), "The creatures are coming");
    // The victory's fade left the alpha at 0; without this reset the next Nightmare's banner would
    // be there but unseen.
    EXPECT_EQ(banner->get_modulate(), Color(1, 1, 1, 1));
    EXPECT_EQ(banner->get_scale(), Vector2(1, 1));
    realms()->set_realm(DimensionManager::FOREST);
    EXPECT_FALSE(banner->is_visible());
}

TEST_F(HudTest, VignetteFollowsTheRealmAndTheDayIsFinal) {
    ASSERT_NE(start_past_the_card(), nullptr);
    Hud* h = hud();
    EXPECT_NEAR(h->get_nightmare_amount(), 0.0, 1e-6);
    realms()->set_realm(DimensionManager::NIGHTMARE);
    // The two waits add up to 0.85 s: the first lands inside the transition and the second past
    // its end. The wide band leaves the exact curve open.
    clocked(0.4);
    EXPECT_TRUE(h->get_nightmare_amount() > 0.3 && h->get_nightmare_amount() < 0.7);
    clocked(0.45);
    EXPECT_NEAR(h->get_nightmare_amount(), 1.0, 1e-6);
    realms()->set_realm(DimensionManager::FOREST);
    clocked(0.85);

    // Quiet, as a won run comes back from the checkpoint: at once.
    h->daylight(true);
    EXPECT_TRUE(near(h->get_vignette()->get_modulate().a, Hud::DAY_VIGNETTE));
    EXPECT_EQ(h->get_realm_name()->get_text(), "AUBREL");
    EXPECT_TRUE(h->is_day());

    // Loud: it stands until the dawn show covers the screen, then clears over a second.
    ASSERT_NE(start_past_the_card(), nullptr);
    // hud() looks in the current scene, so the pointer is fetched again after the second start
    // instead of keeping the one from before.
    h = hud();
    world()->get_node("HUD")->call("daylight", Array{Variant(false)});
    EXPECT_EQ(h->get_realm_name()->get_text(), "AUBREL");
    EXPECT_EQ(h->get_realm_name()->get_theme_color("font_color"), Hud::DAY_ACCENT);
    struct Row {
        double after;
        float alpha;
    };
    // `after` adds to the time already passed, so the rows fall at 1.4, 2.0 and 2.6 s. A
    // one-second fade from 1.0 to 0.3 that begins near 1.5 s is halfway at 2.0 s, which gives
    // 0.65.
    const Row rows[] = {{1.4, 1.0f}, {0.6, 0.65f}, {0.6, 0.3f}};
    for (const Row& r : rows) {
        clocked(r.after);
        SCOPED_TRACE(r.alpha);
        EXPECT_TRUE(near(h->get_vignette()->get_modulate().a, r.alpha, 0.06f));
    }
    // Final: a realm change keeps the day row and the dimmed vignette.
    realms()->set_realm(DimensionManager::NIGHTMARE);
    realms()->set_realm(DimensionManager::FOREST);
    // Longer than the 0.85 s that a realm transition was given above, so a vignette that had
    // followed the realm would be off its 0.3 by now.
    clocked(1.0);
    EXPECT_EQ(h->get_realm_name()->get_text(), "AUBREL");
    EXPECT_EQ(h->get_realm_note()->get_text(), "The long night is over.");
    EXPECT_TRUE(near(h->get_vignette()->get_modulate().a, 0.3f));
}

TEST_F(HudTest, DeviceHintFollowsTheLastDeviceThatMeantIt) {
    ASSERT_NE(start_past_the_card(), nullptr);
    Hud* h = hud();
    auto mouse_motion = std::make_shared<InputEventMouseMotion>();
    mouse_motion->position = Vector2(300, 200);
    struct Row {
        const char* name;
        InputEventRef event;
        const char* hint;
    };
    // Each row starts from the hint the row before left, so mouse motion expects the gamepad hint
    // to remain. The -0.5 shows that the stick's distance counts and not its direction, while 0.3
    // itself is not enough.
    const Row rows[] = {
        {"a small stick move", InputEventJoypadMotion::make(JOY_AXIS_LEFT_X, 0.3f), Hud::KEYBOARD_HINT},
        {"a stick beyond 0.3", InputEventJoypadMotion::make(JOY_AXIS_LEFT_X, -0.5f), Hud::GAMEPAD_HINT},
        {"mouse motion", mouse_motion, Hud::GAMEPAD_HINT},
        {"a key", InputEventKey::make(KEY_W, true), Hud::KEYBOARD_HINT},
        {"a pad button", InputEventJoypadButton::make(JOY_BUTTON_A, true), Hud::GAMEPAD_HINT},
        {"a mouse button", InputEventMouseButton::make(MOUSE_BUTTON_RIGHT, true, Vector2(300, 200)),
         Hud::KEYBOARD_HINT},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        tree.push_input(r.event);
        tree.advance(SceneTree::PHYSICS_STEP);
        EXPECT_EQ(h->get_controls()->get_text(), r.hint);
    }
}

TEST_F(HudTest, SaveNoticeRestartsItsHoldOnASecondCall) {
    ASSERT_NE(start_past_the_card(), nullptr);
    Hud* h = hud();
    // The run's first autosave showed it on the first frame, and it has faded out since.
    ASSERT_NE(h->get_save_notice(), nullptr);
    EXPECT_FLOAT_EQ(h->get_save_notice()->get_modulate().a, 0.0f);
    world()->get_node("HUD")->call("show_save_notice");
    ASSERT_NE(h->get_save_notice(), nullptr);
    EXPECT_EQ(h->get_save_notice()->get_text(), "Progress Saved");
    const Vector2 screen = tree.get_root_viewport()->get_visible_rect().size;
    const Rect2 box = h->get_save_notice()->get_global_rect();
    EXPECT_EQ(box.size, Vector2(176, 16));
    EXPECT_FLOAT_EQ(box.end().x, screen.x - 4.0f);
    clocked(1.5);
    h->show_save_notice();
    // Now 3.4 s after the first call but only 1.9 s after the second. Counted from the second, the
    // alpha is about half at 2.25 s and 0 by 2.55 s, which fits a hold of about 2 s and a fade of
    // half a second.
    clocked(1.9);
    EXPECT_FLOAT_EQ(h->get_save_notice()->get_modulate().a, 1.0f) << "the second call held it anew";
    clocked(0.35);
    EXPECT_TRUE(near(h->get_save_notice()->get_modulate().a, 0.5f, 0.1f));
    clocked(0.3);
    EXPECT_FLOAT_EQ(h->get_save_notice()->get_modulate().a, 0.0f);
}

TEST_F(HudTest, EntityWarningReadsByTheFireAndPulses) {
    ASSERT_NE(start_past_the_card(), nullptr);
    Hud* h = hud();
    TheEntity* e = entity();
    ASSERT_NE(h->get_warning(), nullptr);
    EXPECT_FALSE(h->get_warning()->is_visible());
    const Rect2 box = h->get_warning()->get_global_rect();
    EXPECT_EQ(box.size, Vector2(800, 26));
    EXPECT_FLOAT_EQ(box.position.y, 150.0f);
    struct Row {
        bool out;
        const char* text;
    };
    const Row rows[] = {{false, Hud::WARNING_RETURN}, {true, Hud::WARNING_RELIGHT}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.out);
        fire()->out = r.out;
        e->hunting_changed.emit(true);
        EXPECT_TRUE(h->get_warning()->is_visible());
        EXPECT_EQ(h->get_warning()->get_text(), r.text);
        clocked(0.2);
        EXPECT_LT(h->get_warning()->get_modulate().a, 1.0f);
        // The lower bound is the trough of a swing of 0.35 around 0.65, which is 0.30. With the
        // check above it shows that the alpha has left 1.0, without tying the test to an exact
        // phase.
        EXPECT_GE(h->get_warning()->get_modulate().a, 0.65f - 0.35f);
        e->hunting_changed.emit(false);
        EXPECT_FALSE(h->get_warning()->is_visible());
    }
}

TEST_F(HudTest, BuildModeFadesTheBottomTheHotbarAndTheSkillsAndFlashesTheShortMaterials) {
    ASSERT_NE(start_past_the_card(), nullptr);
    Hud* h = hud();
    auto* builder = world()->get_node_as<Builder>("Builder");
    ASSERT_NE(builder, nullptr);
    ASSERT_NE(h->build_bar, nullptr);
    EXPECT_EQ(h->build_bar->get_parent(), h->get_build_dock());
    // Opening comes first, so closing begins from fully faded widgets. Both directions keep the
    // same pace: about half at 0.08 s and done by 0.18 s.
    for (bool open : {true, false}) {
        SCOPED_TRACE(open);
        // The signal is emitted without asking the builder to open, so this covers the HUD's
        // response to the signal alone.
        builder->opened_changed.emit(open);
        clocked(0.08);
        EXPECT_TRUE(near(h->get_bottom()->get_modulate().a, 0.5f, 0.1f));
        clocked(0.1);
        EXPECT_FLOAT_EQ(h->get_bottom()->get_modulate().a, open ? 0.0f : 1.0f);
        EXPECT_FLOAT_EQ(h->hotbar->get_modulate().a, open ? 0.0f : 1.0f);
        // The build bar's panel takes the place of the skills above the hotbar, which would show through it.
        EXPECT_FLOAT_EQ(h->ability_bar->get_modulate().a, open ? 0.0f : 1.0f);
    }
    // The cost names bone and stone but not wood, so counts 1 and 2 take the danger colour and
    // count 0 stays white. No frame runs before the checks, so the flash has to start at its full
    // colour.
    builder->denied.emit(String("Not enough materials."), Cost{{Items::BONE, 2}, {Items::STONE, 1}});
    // Materials in their panel's order: wood, bone, stone.
    EXPECT_EQ(h->resources->get_count(0)->get_self_modulate(), Color(1, 1, 1, 1));
    EXPECT_EQ(h->resources->get_count(1)->get_self_modulate(), UiStyle::DANGER);
    EXPECT_EQ(h->resources->get_count(2)->get_self_modulate(), UiStyle::DANGER);
}

TEST_F(HudTest, HurtAndGoreOverlays) {
    ASSERT_NE(start_past_the_card(), nullptr);
    Hud* h = hud();
    Player* p = player();
    // Stood in for a co-op run, where a fall does not end the run, so the pause of the end page never
    // stops the overlays.
    Services::session(&tree)->playing = true;
    EXPECT_EQ(h->get_hurt_overlay(), nullptr);
    // The overlay comes into being with the first hit. A second hit 0.3 s into its fade brings it
    // back to full, and 0.6 s after that it has cleared, though the node remains.
    p->hurt.emit(Vector2(1, 0));
    ASSERT_NE(h->get_hurt_overlay(), nullptr);
    EXPECT_EQ(h->get_hurt_overlay()->get_index(), 1) << "right above the scene's first node";
    EXPECT_FLOAT_EQ(h->get_hurt_overlay()->get_modulate().a, 1.0f);
    clocked(0.3);
    p->hurt.emit(Vector2(0, 1));
    EXPECT_FLOAT_EQ(h->get_hurt_overlay()->get_modulate().a, 1.0f);
    clocked(0.6);
    EXPECT_FLOAT_EQ(h->get_hurt_overlay()->get_modulate().a, 0.0f);

    // A death by another cause brings no gore; a death by the Entity does, over everything, until the
    // revival fades it away.
    p->killed_by = StringName("bite");
    p->died.emit();
    EXPECT_EQ(h->get_gore_overlay(), nullptr);
    p->killed_by = StringName("entity");
    p->died.emit();
    ColorRect* gore = h->get_gore_overlay();
    ASSERT_NE(gore, nullptr);
    // Later siblings are drawn over earlier ones, so being the last child puts the gore above the
    // HUD's other children.
    EXPECT_EQ(gore->get_index(), h->get_child_count() - 1);
    clocked(0.06);
    EXPECT_TRUE(near(gore->get_modulate().a, 0.55f, 0.1f));
    // Long after its quick rise the gore still rests near 0.6: it does not fade by itself but
    // waits for the revival.
    clocked(2.0);
    EXPECT_TRUE(near(gore->get_modulate().a, 0.6f));
    p->revived.emit();
    // Once this fade is over the node is gone from the HUD and not just transparent, so `gore`
    // must not be read past this point.
    clocked(0.7);
    EXPECT_EQ(h->get_gore_overlay(), nullptr);
    EXPECT_EQ(h->get_node_or_null("GoreOverlay"), nullptr);
}
