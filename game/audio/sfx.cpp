/*
 * Plays a named cue through a temporary player node placed under a host node. play and play_ui
 * follow the same path: refuse unknown names, deal with the network session, check that sound can
 * be made here, pick a variant, add the player to the tree, arrange its removal and start it. They
 * differ at the session: a positional sound is mirrored and still played here, while an interface
 * sound routed to a remote player is not played here at all.
 */
#include "game/audio/sfx.h"

#include <fmt/format.h>

#include "engine/audio/audio_stream.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/audio/audio_stream_player_2d.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/io/resource_loader.h"
#include "engine/render/display_server.h"
#include "engine/scene/scene_tree.h"
#include "game/network/session.h"
#include "game/services/services.h"
#include "game/services/settings.h"

// The key is what callers pass as the cue. A cue listed with no files would pass has_cue and still
// play nothing, because _variant finds no stream for it.
const std::map<String, std::vector<String>> Sfx::CUES = {
    {"whoosh_heavy", {"Miscellaneous/Cloth Foley 6.wav", "Miscellaneous/Cloth Handle 1-5.wav"}},
    {"whoosh_light", {"Combat and Hunting/Arrow Shot 1-1.wav", "Combat and Hunting/Arrow Shot 1-4.wav"}},
    {"chop", {"Crafting/Wood Chop 1-1.wav", "Crafting/Wood Chop 1-3.wav", "Crafting/Wood Chop 1-9.wav"}},
    {"flesh",
     {"Combat and Hunting/Stab 1-1.wav", "Combat and Hunting/Stab 1-6.wav",
      "Combat and Hunting/Stab 5-1.wav"}},
    {"spider_death", {"Combat and Hunting/Blood & Gore 2-1.wav", "Combat and Hunting/Blood & Gore 2-4.wav"}},
    {"spider_hiss", {"Environment/Sizzle 1-1.wav", "Environment/Sizzle 1-4.wav"}},
    {"spider_bite", {"Combat and Hunting/Bone 1-2.wav", "Combat and Hunting/Bone 1-5.wav"}},
    {"deflect", {"Crafting/Blacksmithing 4-2.wav", "Crafting/Blacksmithing 1-1.wav"}},
    {"tree_creak", {"Environment/Tree Rustling 1-1.wav", "Environment/Tree Rustling 1-4.wav"}},
    {"tree_fall", {"Environment/Tree Falling 1-1.wav", "Environment/Tree Falling 1-2.wav"}},
    {"logs_settle",
     {"Environment/Wood Handle 1-1.wav", "Environment/Wood Handle 1-4.wav", "Environment/Wood Move 1-1.wav"}},
    {"equip", {"Objects and Items/Bag 1-3.wav", "Objects and Items/Bag 1-6.wav"}},
    {"experience", {"Interface/Build Interface 7-1.wav"}},
    {"hammer", {"Crafting/Nail Wood 1-1.wav", "Crafting/Nail Wood 1-3.wav", "Crafting/Nail Wood 1-5.wav"}},
    {"trap_snap", {"Combat and Hunting/Trap 2-1.wav", "Combat and Hunting/Trap 2-3.wav"}},
    {"trap_reset", {"Combat and Hunting/Trap 1-1.wav", "Combat and Hunting/Trap 1-4.wav"}},
    {"splinter", {"Environment/Wood 13-1.wav", "Environment/Wood 13-4.wav"}},
    {"scrap_pickup", {"Miscellaneous/Metallic Gear 6-01.wav", "Miscellaneous/Metallic Gear 6-03.wav"}},
    {"click", {"Interface/UI Simple 4-1.wav", "Interface/UI Simple 4-3.wav"}},
    {"deny", {"Interface/UI Simple 7-4.wav"}},
    {"mine", {"Crafting/Mining 1-1.wav", "Crafting/Mining 1-6.wav"}},
    {"rock_break", {"Environment/Rock Large Debris 1-1.wav", "Environment/Rock Large Debris 1-4.wav"}},
    {"stone_pickup", {"Environment/Rock Small Debris 1-1.wav", "Environment/Rock Small Debris 3-01.wav"}},
    {"foliage", {"Environment/Foliage Foley 1-1.wav", "Environment/Foliage Foley 1-5.wav"}},
    {"heal", {"Objects and Items/Tape 1-1.wav"}},
    {"fire_burst", {"Environment/Fire Burst 1-1.wav", "Environment/Fire Burst 1-4.wav"}},
    {"page", {"Objects and Items/Book Page 1-1.wav", "Objects and Items/Book Page 1-4.wav"}},
    {"entity_death", {"assets/audio/combat/entity-death.mp3"}},
    {"bell", {"Miscellaneous/Glass 2-1.wav", "Miscellaneous/Glass 1-1.wav"}},
    {"glitch",
     {"Miscellaneous/Electricity 2-1.wav", "Miscellaneous/Electricity 2-4.wav",
      "Miscellaneous/Electricity 2-6.wav"}},
    {"glitch_tick", {"Miscellaneous/Electric Spark 1-1.wav", "Miscellaneous/Electric Spark 1-3.wav"}},
    {"unlock", {"Objects and Items/Coin Bag 1-4.wav", "Objects and Items/Coins 2-2.wav"}},
};

namespace {

Session* session_of(Node* host) {
    // A host that is null or outside the tree falls back to the global tree, so the session can be
    // found even when the sound cannot be played here.
    SceneTree* tree = host && host->get_tree() ? host->get_tree() : SceneTree::get_singleton();
    return Services::session(tree);
}

String logical_path(const String& variant) {
    // rfind with position 0 is a test for the prefix. "Crafting/Mining 1-1.wav" gets PACK put in
    // front, while "assets/audio/combat/entity-death.mp3" is used as it stands.
    return variant.rfind("assets/", 0) == 0 ? variant : String(Sfx::PACK) + variant;
}

// A player of either kind with the cue's variant, its volume and a jittered pitch, on the effects bus.
template <class Player>
Player* one_shot(const std::shared_ptr<AudioStream>& stream, double volume_db, double pitch, double jitter) {
    // The new player has no parent yet, so the caller must add it to the tree and arrange its
    // freeing.
    auto* player = new Player();
    player->set_stream(stream);
    player->set_volume_db(static_cast<float>(volume_db));
    player->set_pitch_scale(static_cast<float>(Sfx::jittered_pitch(pitch, jitter, Random::shared())));
    player->set_bus(StringName(Settings::EFFECTS_BUS));
    return player;
}

}  // namespace

bool Sfx::has_cue(const StringName& cue) {
    return CUES.count(cue.str()) > 0;
}

double Sfx::jittered_pitch(double pitch, double jitter, Pcg32& rng) {
    // A pitch of 0.9 with a jitter of 0.05 gives something between 0.855 and 0.945.
    return pitch * rng.randf_range(1.0 - jitter, 1.0 + jitter);
}

bool Sfx::_known(const StringName& cue) {
    if (has_cue(cue)) return true;
    // The key holds the cue's name, so each unknown name gets its own single warning.
    Log::warning_once(String("sfx:") + cue.str(), fmt::format("Unknown sound cue \"{}\"", cue.str()));
    return false;
}

bool Sfx::_audible(Node* host) {
    if (!host || !host->is_inside_tree()) return false;
    // A headless run (the tests, the release self-check) makes no sound players at all.
    DisplayServer* display = DisplayServer::get_singleton();
    return display && display->is_open();
}

std::shared_ptr<AudioStream> Sfx::_variant(const StringName& cue) {
    // A function-local static, so the whole table is loaded by the first call that gets here and
    // kept for the rest of the process. That first sound bears the cost of loading every cue;
    // later ones only share the streams.
    static const std::map<String, std::vector<std::shared_ptr<AudioStream>>> loaded = [] {
        std::map<String, std::vector<std::shared_ptr<AudioStream>>> table;
        for (const auto& [name, files] : CUES)
            for (const String& file : files)
                table[name].push_back(ResourceLoader::load<AudioStream>(logical_path(file)));
        return table;
    }();
    auto found = loaded.find(cue.str());
    // The empty test also protects the draw below, whose upper bound would otherwise be -1. Three
    // variants draw an index from 0 to 2.
    if (found == loaded.end() || found->second.empty()) return nullptr;
    const auto& variants = found->second;
    return variants[static_cast<size_t>(
        Random::shared().randi_range(0, static_cast<int64_t>(variants.size()) - 1))];
}

// The player must already be in the tree, or there is no tree to make the safety timer. A 2 s
// sound at pitch 0.8 lasts 2.5 s, so its timer fires after 2.75 s.
void Sfx::_arrange_freeing(Node* player, double length, double pitch_scale) {
    // Leaving the tree stops a player by itself; these two make sure it does not linger afterwards. The
    // pitch is the one the player took, which refuses one that is not above 0.
    SceneTree* tree = player->get_tree();
    // The finished signal and the timer can both call `done`, in either order. It holds a
    // reference that is checked on each call, not a bare pointer, so the later call does not touch
    // a player that is already gone.
    ObjectRef<Node> held(player);
    auto done = [held] {
        if (Node* p = held.get()) p->queue_free();
    };
    // The signal is reached through the concrete player types, so both are tried; a player made by
    // one_shot matches one of them.
    if (auto* positional = dynamic_cast<AudioStreamPlayer2D*>(player))
        positional->finished.connect(done, player);
    if (auto* flat = dynamic_cast<AudioStreamPlayer*>(player)) flat->finished.connect(done, player);
    // The safety timer runs on through a pause and at any time scale, so a positional sound halted by a
    // long pause is freed without resuming.
    if (tree)
        tree->create_timer(length / pitch_scale + SAFETY_SECONDS, true, false, true)
            ->timeout.connect(done, player);
}

void Sfx::play(const StringName& cue, Node* host, Vector2 at, double volume_db, double pitch,
               double pitch_jitter) {
    if (!_known(cue)) return;
    // A held weapon's swings are made by every peer for the swings it runs, so they are never sent.
    const bool held_weapon = host && host->is_class("PlayerWeapon");
    // What is handed over is the cue with its base pitch and jitter, before a variant or a pitch
    // is drawn here, so the mirrored sound need not match this one exactly.
    if (!held_weapon)
        if (Session* session = session_of(host))
            session->mirror(StringName("sfx"), host, at, Array{cue, at, volume_db, pitch, pitch_jitter});
    // Tested only after mirroring: a host without a window is silent itself but still passes its
    // sounds on.
    if (!_audible(host)) return;
    std::shared_ptr<AudioStream> stream = _variant(cue);
    if (!stream) return;
    auto* player = one_shot<AudioStreamPlayer2D>(stream, volume_db, pitch, pitch_jitter);
    player->set_max_distance(MAX_DISTANCE);
    player->set_attenuation(ATTENUATION);
    host->add_child(player);
    // The global position depends on the parent's transform, so it is set once the player is under
    // its host.
    player->set_global_position(at);
    // Arranged before play, so the finished signal has its listener by the time the sound starts.
    // The pitch is read back from the player because the jitter was drawn inside one_shot.
    _arrange_freeing(player, stream->get_length(), player->get_pitch_scale());
    player->play();
}

void Sfx::play_ui(const StringName& cue, Node* host, double volume_db, double pitch, double pitch_jitter) {
    if (!_known(cue)) return;
    // Feedback for a remote player's command is theirs to hear, not the host's.
    Session* session = session_of(host);
    // Comes before the audibility test, so a host that cannot make sound still sends a remote
    // player their feedback.
    if (session && session->routes_feedback()) {
        session->send_ui_sound(cue, volume_db, pitch, pitch_jitter);
        return;
    }
    if (!_audible(host)) return;
    std::shared_ptr<AudioStream> stream = _variant(cue);
    if (!stream) return;
    auto* player = one_shot<AudioStreamPlayer>(stream, volume_db, pitch, pitch_jitter);
    // Menus and refusals are heard while the game is paused too.
    player->set_process_mode(Node::PROCESS_MODE_ALWAYS);
    // Being a child of the host, the sound is cut off if the host is freed. A menu that closes as
    // it clicks needs a host that outlives it.
    host->add_child(player);
    _arrange_freeing(player, stream->get_length(), player->get_pitch_scale());
    player->play();
}
