#pragma once

#include <array>
#include <cstdint>

#include "engine/core/object.h"
#include "engine/scene/node.h"
#include "game/services/dimension_manager.h"

class AudioStreamPlayer;
class Campfire;
class Player;
class TheEntity;

// Chooses the music of the local player's situation and cross-fades to it: the chase while the Entity
// hunts close by, the Nightmare while the valley is in it, the camp near the fire, the forest elsewhere,
// and for good the game-over track once the run is lost. Every threshold has a way in and a farther way
// out, so standing on a boundary never makes the music flicker. The world root's first child,
// "MusicDirector"; it runs on while the game is paused, so the music plays on under the pause page.
class MusicDirector : public Node {
    QCLASS(MusicDirector, Node)
public:
    enum Track { FOREST, CAMP, NIGHTMARE, ENTITY, GAME_OVER, TRACK_COUNT };
    // Each track's loop, by track.
    static constexpr std::array<const char*, TRACK_COUNT> TRACKS{
        "assets/audio/music/Exploring/forest_loop.ogg", "assets/audio/music/In Camp/camp_loop.ogg",
        "assets/audio/music/Nightmare/nightmare_loop.ogg", "assets/audio/music/Entity/entity_loop.ogg",
        "assets/audio/music/Game Over/game_over_loop.ogg"};
    // A full fade between silence and LEVEL takes this long.
    static constexpr double FADE_SECONDS = 1.8;
    // The playing track's linear volume, about -12 dB.
    static constexpr double LEVEL = 0.2512;
    static constexpr double CHASE_ENTER = 650.0;
    static constexpr double CHASE_EXIT = 780.0;
    static constexpr double CAMP_ENTER = 310.0;
    static constexpr double CAMP_EXIT = 370.0;
    // A fading voice this quiet is stopped.
    static constexpr double SILENT = 0.00001;

    MusicDirector();

    // Set once the dawn after the last night broke: from then on nothing starts the game-over track.
    bool daylight = false;

    // What to watch; a solo death then ends the music. Chooses at once.
    void bind(Player* who, Campfire* campfire, TheEntity* entity);
    // The game-over track for good, unless the game is already over or the last dawn broke.
    void play_game_over();

    Track get_chosen() const { return _chosen; }
    bool is_game_over() const { return _game_over; }
    // The voice of a track, or null while it was never chosen.
    AudioStreamPlayer* get_voice(Track track) const;

    void _ready() override;
    void _process(double delta) override;
    static void _bind(ClassInfo& info);

private:
    void _choose();
    void _select(Track track);
    void _fade(double delta);
    void _on_voice_finished(Track track);
    void _on_player_died();

    struct Voice {
        ObjectRef<AudioStreamPlayer> player;
        // Kept here as well: the player's decibel volume cannot hold silence.
        double level = 0.0;
    };
    std::array<Voice, TRACK_COUNT> _voices;
    Track _chosen = TRACK_COUNT;
    bool _game_over = false;
    bool _chase = false;
    bool _camp = false;
    ObjectRef<Player> _player;
    ObjectRef<Campfire> _fire;
    ObjectRef<TheEntity> _entity;
};
