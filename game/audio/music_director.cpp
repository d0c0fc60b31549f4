/*
 * Picks one track from the player's distances, the realm and the state of the run, then moves the
 * volume of every voice made so far toward its target. _choose decides, _select makes or restarts
 * the voice, and _fade does the cross-fade, so changing track is little more than changing
 * _chosen. _game_over is a latch: once it is set, _choose returns at once and the last track
 * stays.
 */
#include "game/audio/music_director.h"

#include <algorithm>

#include "engine/audio/audio_server.h"
#include "engine/audio/audio_stream.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/io/resource_loader.h"
#include "engine/scene/scene_tree.h"
#include "game/actors/player.h"
#include "game/actors/the_entity.h"
#include "game/network/session.h"
#include "game/props/campfire.h"
#include "game/services/services.h"

QCLASS_IMPL(MusicDirector)

void MusicDirector::_bind(ClassInfo& info) {
    info.property("daylight", &MusicDirector::daylight);
}

MusicDirector::MusicDirector() {
    set_name("MusicDirector");
    // Fades go on and the music keeps playing under the pause page; only the choice waits for the game.
    set_process_mode(PROCESS_MODE_ALWAYS);
}

namespace {

bool in_coop_run(const SceneTree* tree) {
    const Session* session = Services::session(tree);
    return session && session->playing;
}

}  // namespace

AudioStreamPlayer* MusicDirector::get_voice(Track track) const {
    // _chosen holds TRACK_COUNT until the first selection, so asking for that voice gives null
    // instead of reading past the array.
    return track < TRACK_COUNT ? _voices[track].player.get() : nullptr;
}

void MusicDirector::_ready() {
    if (DimensionManager* realms = Services::dimension_manager(get_tree()))
        realms->realm_changed.connect([this](DimensionManager::Realm) { _choose(); }, this);
    _select(FOREST);
}

void MusicDirector::bind(Player* who, Campfire* campfire, TheEntity* entity) {
    _player = who;
    _fire = campfire;
    _entity = entity;
    if (who) who->died.connect(this, &MusicDirector::_on_player_died);
    _choose();
}

void MusicDirector::_on_player_died() {
    // A fallen co-op player may still be revived or watch the others play on.
    if (!in_coop_run(get_tree())) play_game_over();
}

void MusicDirector::play_game_over() {
    if (_game_over || daylight) return;
    _game_over = true;
    // The latch stops _choose from updating the chase again, so it is cleared here.
    _chase = false;
    _select(GAME_OVER);
}

void MusicDirector::_process(double delta) {
    if (!get_tree()->is_paused()) _choose();
    _fade(delta);
}

void MusicDirector::_choose() {
    if (_game_over) return;
    Player* who = _player.get();
    Campfire* campfire = _fire.get();
    if (who && campfire) {
        // The died signal alone is not enough: this also catches a player who was already dead
        // when bound, or who fell in a co-op run that has since ended.
        if (who->dead && !in_coop_run(get_tree()) && !daylight) {
            play_game_over();
            return;
        }
        const Vector2 at = who->get_global_position();
        if (TheEntity* entity = _entity.get()) {
            // An Entity 700 away does not start a chase, but it keeps one that is already running,
            // up to 780.
            const double reach = _chase ? CHASE_EXIT : CHASE_ENTER;
            _chase =
                entity->enabled && entity->hunting && entity->get_global_position().distance_to(at) <= reach;
        }
        _camp = campfire->get_global_position().distance_to(at) <= (_camp ? CAMP_EXIT : CAMP_ENTER);
    }
    const DimensionManager* realms = Services::dimension_manager(get_tree());
    const bool nightmare = realms && realms->current_realm() == DimensionManager::NIGHTMARE;
    // The order is the priority: a chase inside the Nightmare plays ENTITY, and a camp there still
    // plays NIGHTMARE.
    _select(_chase ? ENTITY : nightmare ? NIGHTMARE : _camp ? CAMP : FOREST);
}

void MusicDirector::_select(Track track) {
    if (track == _chosen) return;
    _chosen = track;
    Voice& voice = _voices[track];
    if (!voice.player.get()) {
        auto* player = new AudioStreamPlayer();
        player->set_name(String("Voice") + std::to_string(static_cast<int>(track)));
        player->set_stream(ResourceLoader::load<AudioStream>(TRACKS[track]));
        // Music follows the master volume only, never the effects volume.
        player->set_bus(AudioServer::MASTER);
        voice.level = 0.0;
        player->set_volume_linear(0.0f);
        player->finished.connect([this, track] { _on_voice_finished(track); }, this);
        add_child(player);
        voice.player = player;
    }
    // A voice still fading out is taken up where it is, so a short detour never restarts its track.
    if (!voice.player->is_playing()) voice.player->play();
}

void MusicDirector::_on_voice_finished(Track track) {
    // The chosen track is looped by hand here. A voice that runs out while fading away is left
    // ended.
    if (track == _chosen)
        if (AudioStreamPlayer* player = _voices[track].player.get()) player->play();
}

void MusicDirector::_fade(double delta) {
    // A frame of 0.018 s moves a level by a hundredth of LEVEL. The min and max below stop a long
    // frame from overshooting the target.
    const double step = LEVEL * delta / FADE_SECONDS;
    for (int track = 0; track < TRACK_COUNT; ++track) {
        Voice& voice = _voices[track];
        AudioStreamPlayer* player = voice.player.get();
        if (!player) continue;
        const double target = track == _chosen ? LEVEL : 0.0;
        voice.level = voice.level < target ? std::min(target, voice.level + step)
                                           : std::max(target, voice.level - step);
        player->set_volume_linear(static_cast<float>(voice.level));
        // Only a voice on its way out is stopped; the chosen one passes through the same
        // near-silent levels as it rises.
        if (target == 0.0 && voice.level <= SILENT && player->is_playing()) player->stop();
    }
}
