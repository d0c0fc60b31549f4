// The weapon's own sounds, in a run with a window (a headless one makes no sound players): the whoosh on
// the tick the swing reaches its cock, the equip cue of a flourish, and neither handed to the co-op layer.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/audio/audio_server.h"
#include "engine/audio/audio_stream_player_2d.h"
#include "engine/render/display_server.h"
#include "game/actors/player_weapon.h"
#include "game/items/items.h"
#include "game/services/settings.h"
#include "tests/game/fx/fx_fixture.h"
#include "tests/support/resource_root.h"
#include "tests/support/virtual_display.h"

namespace {

std::vector<AudioStreamPlayer2D*> sounds_under(Node* weapon) {
    std::vector<AudioStreamPlayer2D*> found;
    for (Node* child : weapon->get_children())
        if (auto* p = dynamic_cast<AudioStreamPlayer2D*>(child); p && !child->is_queued_for_deletion())
            found.push_back(p);
    return found;
}

bool pitch_near(const AudioStreamPlayer2D* p, double pitch) {
    // The cue kit jitters every pitch by up to 5 %.
    return p->get_pitch_scale() >= pitch * 0.95 - 1e-5 && p->get_pitch_scale() <= pitch * 1.05 + 1e-5;
}

// Each check answers an empty text when it holds, else what went wrong.
using Check = std::string (*)(PlayerWeapon* weapon);

std::string the_whoosh_sounds_on_the_tick_of_the_cock(PlayerWeapon* weapon) {
    weapon->equip(Items::WOOD_SWORD);
    if (!sounds_under(weapon).empty()) return "an equip without flourish made a sound";
    weapon->swing(Vector2(1, 0));
    // A sword reaches its cock at the end of its seventh tick.
    for (int tick = 1; tick <= 6; ++tick) {
        weapon->advance(SceneTree::PHYSICS_STEP, Vector2(1, 0));
        if (!sounds_under(weapon).empty()) return "a whoosh before the cock, on tick " + std::to_string(tick);
    }
    weapon->advance(SceneTree::PHYSICS_STEP, Vector2(1, 0));
    std::vector<AudioStreamPlayer2D*> now = sounds_under(weapon);
    if (now.size() != 1) return "no single whoosh on the tick of the cock";
    if (now[0]->get_volume_db() != -3.0f) return "the whoosh is not at -3 dB";
    if (!pitch_near(now[0], 1.0)) return "the whoosh is pitched";
    if (now[0]->get_global_position() != weapon->get_global_position()) return "not at the weapon";
    for (int tick = 8; tick <= 25; ++tick) weapon->advance(SceneTree::PHYSICS_STEP, Vector2(1, 0));
    if (sounds_under(weapon).size() > 1) return "the swing whooshed twice";
    return "";
}

std::string a_flourish_sounds_the_equip_cue_pitched_by_style(PlayerWeapon* weapon) {
    weapon->equip(Items::WOOD_SWORD, true);
    std::vector<AudioStreamPlayer2D*> now = sounds_under(weapon);
    if (now.size() != 1) return "no single equip sound for the sword";
    if (now[0]->get_volume_db() != -6.0f) return "the equip sound is not at -6 dB";
    if (!pitch_near(now[0], 1.1)) return "a sword's equip is not pitched up";
    weapon->equip(Items::WOOD_AXE, true);
    now = sounds_under(weapon);
    if (now.size() != 2) return "no equip sound for the axe";
    if (!pitch_near(now[1], 0.85)) return "an axe's equip is not pitched down";
    return "";
}

struct Named {
    const char* name;
    Check check;
};
const Named CHECKS[] = {
    {"the whoosh sounds on the tick of the cock", the_whoosh_sounds_on_the_tick_of_the_cock},
    {"a flourish sounds the equip cue pitched by style", a_flourish_sounds_the_equip_cue_pitched_by_style},
};
constexpr int FIRST_FAILURE = 10;
constexpr int MIRRORED = 9;

int swing_in_window() {
    DisplayServer display;
    if (display.open("quorvel weapon sounds", 160, 90, DisplayServer::WINDOW_MODE_WINDOWED, false) != OK)
        return WINDOW_UNAVAILABLE;
    // The settings make this bus in the game.
    AudioServer* audio = AudioServer::get_singleton();
    if (audio->get_bus_index(StringName(Settings::EFFECTS_BUS)) < 0) {
        audio->add_bus();
        audio->set_bus_name(audio->get_bus_count() - 1, StringName(Settings::EFFECTS_BUS));
    }
    int index = 0;
    for (const Named& c : CHECKS) {
        SceneTree tree;
        // A co-op host, which would send on every positional sound but a held weapon's.
        auto* session = new RecordingSession();
        session->set_name("Session");
        tree.get_root()->add_child(session);
        auto* entities = new Node2D();
        entities->set_name("Entities");
        tree.get_root()->add_child(entities);
        auto* weapon = new PlayerWeapon();
        weapon->set_name("Weapon");
        weapon->set_position(Vector2(120, 80));
        entities->add_child(weapon);
        const std::string failure = c.check(weapon);
        if (!failure.empty()) {
            std::fprintf(stderr, "%s: %s\n", c.name, failure.c_str());
            return FIRST_FAILURE + index;
        }
        if (!session->mirrored.empty()) {
            std::fprintf(stderr, "%s: a weapon's sound was handed to the session\n", c.name);
            return MIRRORED;
        }
        ++index;
    }
    return 0;
}

}  // namespace

TEST(PlayerWeaponWindow, ItsSwingAndEquipSoundsArePlayedHereAndNeverSentOn) {
    std::string why;
    ScopedResourceRoot generated(QUORVEL_RESOURCE_ROOT);
    const int code = run_windowed_child(swing_in_window, why);
    if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
    if (code >= FIRST_FAILURE && code < FIRST_FAILURE + static_cast<int>(std::size(CHECKS)))
        FAIL() << "failed: " << CHECKS[code - FIRST_FAILURE].name;
    EXPECT_NE(code, MIRRORED) << "a held weapon's sound was handed to the co-op layer";
    EXPECT_EQ(code, 0);
}
