// The weapon's own sounds, in a run with a window (a headless one makes no sound players): the whoosh on
// the tick the swing reaches its cock, the equip cue of a flourish, and neither handed to the co-op layer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_stream_player_2d.h"
#include "game/actors/player_weapon.h"
#include "game/items/items.h"
#include "tests/game/audio/sound_checks.h"
#include "tests/game/fx/fx_fixture.h"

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

// A player's weapon on a co-op host, which would send on every positional sound but a held weapon's.
struct HostWeapon {
    RecordingSession* session = new RecordingSession();
    PlayerWeapon* weapon = new PlayerWeapon();

    HostWeapon(SceneTree& tree, Node2D* entities) {
        session->set_name("Session");
        tree.get_root()->add_child(session);
        weapon->set_name("Weapon");
        weapon->set_position(Vector2(120, 80));
        entities->add_child(weapon);
    }
    void tick() { weapon->advance(SceneTree::PHYSICS_STEP, Vector2(1, 0)); }
};

std::string the_whoosh_sounds_on_the_tick_of_the_cock(SceneTree& tree, Node2D* entities) {
    HostWeapon h(tree, entities);
    h.weapon->equip(Items::WOOD_SWORD);
    if (!sounds_under(h.weapon).empty()) return "an equip without flourish made a sound";
    h.weapon->swing(Vector2(1, 0));
    // A sword reaches its cock at the end of its seventh tick.
    for (int tick = 1; tick <= 6; ++tick) {
        h.tick();
        if (!sounds_under(h.weapon).empty())
            return "a whoosh before the cock, on tick " + std::to_string(tick);
    }
    h.tick();
    std::vector<AudioStreamPlayer2D*> now = sounds_under(h.weapon);
    if (now.size() != 1) return "no single whoosh on the tick of the cock";
    if (now[0]->get_volume_db() != -3.0f) return "the whoosh is not at -3 dB";
    if (!pitch_near(now[0], 1.0)) return "the whoosh is pitched";
    if (now[0]->get_global_position() != h.weapon->get_global_position()) return "not at the weapon";
    for (int tick = 8; tick <= 25; ++tick) h.tick();
    if (sounds_under(h.weapon).size() > 1) return "the swing whooshed twice";
    if (!h.session->mirrored.empty()) return "the whoosh was handed to the session";
    return "";
}

std::string a_flourish_sounds_the_equip_cue_pitched_by_style(SceneTree& tree, Node2D* entities) {
    HostWeapon h(tree, entities);
    h.weapon->equip(Items::WOOD_SWORD, true);
    std::vector<AudioStreamPlayer2D*> now = sounds_under(h.weapon);
    if (now.size() != 1) return "no single equip sound for the sword";
    if (now[0]->get_volume_db() != -6.0f) return "the equip sound is not at -6 dB";
    if (!pitch_near(now[0], 1.1)) return "a sword's equip is not pitched up";
    h.weapon->equip(Items::WOOD_AXE, true);
    now = sounds_under(h.weapon);
    if (now.size() != 2) return "no equip sound for the axe";
    if (!pitch_near(now[1], 0.85)) return "an axe's equip is not pitched down";
    if (!h.session->mirrored.empty()) return "an equip sound was handed to the session";
    return "";
}

const std::vector<NamedSoundCheck> CHECKS = {
    {"the whoosh sounds on the tick of the cock", the_whoosh_sounds_on_the_tick_of_the_cock},
    {"a flourish sounds the equip cue pitched by style", a_flourish_sounds_the_equip_cue_pitched_by_style},
};

}  // namespace

TEST(PlayerWeaponWindow, ItsSwingAndEquipSoundsArePlayedHereAndNeverSentOn) {
    expect_sound_checks_hold("quorvel weapon sounds", CHECKS);
}
