#pragma once

#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "engine/ui/label.h"
#include "game/actors/player.h"
#include "game/actors/the_entity.h"
#include "game/props/campfire.h"
#include "game/services/dimension_manager.h"
#include "game/ui/hud.h"
#include "game/world/nightmare_wave.h"
#include "game/world/survival.h"
#include "tests/game/world/world_fixture.h"
#include "tests/support/screen_sizes.h"

// The real world with its HUD, on the manual process clock, so the chapter card's real-time hold-back
// moves with the frames.
class HudWorldTest : public WorldTest {
protected:
    void SetUp() override {
        Clock::use_manual(1'000'000'000);
        WorldTest::SetUp();
    }

    // A run playing, its chapter card over, so toasts show as they are asked for.
    World* start_past_the_card(const char* calling = "ranger") {
        World* world = start_playing(calling);
        if (!world) return nullptr;
        clocked(Hud::CHAPTER_SECONDS);
        return world;
    }

    void clocked(double seconds) { run_clocked_seconds(tree, seconds); }

    Hud* hud() const { return world() ? world()->get_node_as<Hud>("HUD") : nullptr; }
    World* world() const { return dynamic_cast<World*>(tree.get_current_scene()); }
    Player* player() const { return world()->get_node_as<Player>("Entities/Player"); }
    Campfire* fire() const { return world()->get_node_as<Campfire>("Entities/Campfire"); }
    Survival* clock() const { return world()->get_node_as<Survival>("Survival"); }
    NightmareWave* wave() const { return world()->get_node_as<NightmareWave>("NightmareWave"); }
    TheEntity* entity() const { return world()->get_node_as<TheEntity>("TheEntity"); }
    DimensionManager* realms() const { return Services::dimension_manager(&tree); }

    // The toast's text now, or "" when it is fully transparent.
    String shown_toast() const {
        const Label* toast = hud()->get_toast();
        return toast && toast->get_modulate().a > 0.0f ? toast->get_text() : String();
    }
};

// The suites of the HUD's parts share the one world fixture.
class HudTest : public HudWorldTest {};
class ToastTest : public HudWorldTest {};
class ChapterCardTest : public HudWorldTest {};
