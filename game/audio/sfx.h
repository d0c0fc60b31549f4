#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/core/pcg32.h"
#include "engine/core/string_name.h"
#include "engine/core/variant.h"
#include "engine/core/vector2.h"

class AudioStream;
class Node;

// One-shot sound effects by cue name. A cue is a few recorded variants, one picked at random each time
// with a small random change of pitch, so a repeated sound never sounds the same twice. Every sound plays
// on the "Effects" bus. Positional sounds made on the host of a co-op run are mirrored to the clients
// near them; interface sounds made while the host runs a remote player's command go to that player.
class Sfx {
public:
    Sfx() = delete;

    static constexpr const char* PACK = "assets/audio/survival-sounds/";
    // Cue name to its variants: files under PACK, or full logical paths (those starting "assets/").
    static const std::map<String, std::vector<String>> CUES;
    // How far a positional sound carries, and how steeply it fades on the way.
    static constexpr float MAX_DISTANCE = 1400.0f;
    static constexpr float ATTENUATION = 1.6f;
    // A one-shot player is freed this long after its sound should have ended, whatever happened to it.
    static constexpr double SAFETY_SECONDS = 0.25;

    static bool has_cue(const StringName& cue);
    // `pitch` times a uniform factor in [1 - jitter, 1 + jitter], drawn from `rng`.
    static double jittered_pitch(double pitch, double jitter, Pcg32& rng);

    // A sound at the world position `at`, under `host`, whose lifetime bounds it.
    static void play(const StringName& cue, Node* host, Vector2 at, double volume_db = 0.0,
                     double pitch = 1.0, double pitch_jitter = 0.05);
    // An interface sound, heard at full volume wherever the camera is and also while the game is paused.
    static void play_ui(const StringName& cue, Node* host, double volume_db = 0.0, double pitch = 1.0,
                        double pitch_jitter = 0.03);

private:
    // Every caller names a cue of the table; any other name is warned about once and plays nothing.
    static bool _known(const StringName& cue);
    // Whether a sound can be heard here at all: the host is in the tree and a window is open.
    static bool _audible(Node* host);
    // One variant of a known cue, picked at random; the cue's files are loaded on the first sound.
    static std::shared_ptr<AudioStream> _variant(const StringName& cue);
    // Frees `player` when its sound ends, or at the latest when it should have ended.
    static void _arrange_freeing(Node* player, double length, double pitch_scale);
};
