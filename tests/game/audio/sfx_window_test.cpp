// The sound players of the kit, in a run with a window (a headless one makes none): how long each
// lives, how it behaves through a pause, and what happens when its host goes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_stream.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/audio/audio_stream_player_2d.h"
#include "engine/scene/node2d.h"
#include "engine/scene/scene_tree.h"
#include "game/audio/sfx.h"
#include "game/services/settings.h"
#include "tests/game/audio/sound_checks.h"

namespace {

constexpr double FRAME = 1.0 / 60.0;

// The allowance keeps rounding in t from adding a frame, so the checks can count on the number of
// frames they ask for.
void run(SceneTree& tree, double seconds) {
    for (double t = 0.0; t < seconds - 1e-9; t += FRAME) tree.advance(FRAME);
}

// Answers null for no match and also for two or more, so a sound played twice by mistake fails the
// check. A child waiting to be deleted is not counted, as it stays in the list until the frame
// ends.
template <class T>
T* only_child(Node* host) {
    T* found = nullptr;
    int count = 0;
    for (Node* child : host->get_children())
        if (auto* t = dynamic_cast<T*>(child); t && !child->is_queued_for_deletion()) {
            found = t;
            ++count;
        }
    return count == 1 ? found : nullptr;
}

// The host is moved off the origin so that world and local positions differ: a player placed
// locally at the asked point would stand at (330, 200). With the default jitter of 0.05 the pitch
// 0.8 may lie between 0.76 and 0.84.
std::string positional_player_is_set_up(SceneTree&, Node2D* host) {
    host->set_position(Vector2(30, 0));
    Sfx::play(StringName("chop"), host, Vector2(300, 200), -6.0, 0.8);
    auto* p = only_child<AudioStreamPlayer2D>(host);
    if (!p) return "no positional player under the host";
    if (!p->is_playing()) return "not playing";
    if (p->get_global_position() != Vector2(300, 200)) return "not at the sound's world position";
    if (p->get_volume_db() != -6.0f) return "wrong volume";
    if (p->get_pitch_scale() < 0.76f - 1e-5f || p->get_pitch_scale() > 0.84f + 1e-5f)
        return "pitch out of band";
    if (p->get_max_distance() != 1400.0f || p->get_attenuation() != 1.6f) return "wrong distance fall-off";
    if (p->get_bus() != StringName(Settings::EFFECTS_BUS)) return "not on the effects bus";
    return "";
}

// Pitch 1.0 without jitter makes the sound last exactly as long as its stream. The three extra
// frames leave time to notice the end and to carry out the deletion.
std::string positional_sound_ends_and_frees_itself(SceneTree& tree, Node2D* host) {
    Sfx::play(StringName("click"), host, Vector2(), 0.0, 1.0, 0.0);
    auto* p = only_child<AudioStreamPlayer2D>(host);
    if (!p) return "no positional player";
    const double length = p->get_stream_length();
    if (!(length > 0.0)) return "the cue has no length";
    run(tree, length + 3 * FRAME);
    if (host->get_child_count() != 0) return "still there after its sound ended";
    return "";
}

std::string sound_of_a_freed_host_stops_at_once(SceneTree& tree, Node2D* host) {
    auto* actor = new Node2D();
    host->add_child(actor);
    Sfx::play(StringName("tree_fall"), actor, Vector2(10, 10));
    auto* p = only_child<AudioStreamPlayer2D>(actor);
    if (!p) return "no positional player under the actor";
    run(tree, 0.05);
    // Taken out of the world: its sound stops there and then.
    host->remove_child(actor);
    if (p->is_playing()) return "still playing after its host left the tree";
    // Taking the actor out of the tree does not free it, so the plain pointer still holds up to
    // here. After the deletion it would not, so the reference, which turns null with its object,
    // is what gets asked.
    ObjectRef<AudioStreamPlayer2D> held(p);
    actor->queue_free();
    tree.advance(FRAME);
    if (held.get()) return "outlived its freed host";
    return "";
}

// The pause comes 0.05 seconds in, with nearly the whole sound left to play. If the player waited
// for its sound to end it would still be there after the pause, so its absence shows that a timer
// which runs on while paused has freed it.
std::string paused_positional_sound_is_freed_without_resuming(SceneTree& tree, Node2D* host) {
    Sfx::play(StringName("tree_fall"), host, Vector2(), 0.0, 1.0, 0.0);
    auto* p = only_child<AudioStreamPlayer2D>(host);
    if (!p) return "no positional player";
    const double length = p->get_stream_length();
    run(tree, 0.05);
    tree.set_pause(true);
    const double halted_at = p->get_playback_position();
    run(tree, 0.2);
    if (p->get_playback_position() != halted_at) return "kept playing through the pause";
    if (p->get_effective_gain() != 0.0f) return "still heard while paused";
    // Together with the 0.2 seconds above, the pause lasts the sound's full length and almost half
    // a second more.
    run(tree, length + 0.25);
    tree.set_pause(false);
    tree.advance(FRAME);
    if (host->get_child_count() != 0) return "the safety timer did not free it during the pause";
    return "";
}

// The pause is set before the sound is asked for, as when a menu is already open. The pointer is
// good only up to the second run, which takes the sound past its end and frees the player.
std::string interface_sound_plays_through_a_pause(SceneTree& tree, Node2D* host) {
    tree.set_pause(true);
    Sfx::play_ui(StringName("page"), host, -2.0, 1.0, 0.0);
    auto* p = only_child<AudioStreamPlayer>(host);
    if (!p) return "no interface player";
    if (p->get_bus() != StringName(Settings::EFFECTS_BUS)) return "not on the effects bus";
    const double length = p->get_stream_length();
    run(tree, length * 0.5);
    if (!p->is_playing() || !(p->get_playback_position() > 0.0)) return "halted by the pause";
    if (!(p->get_effective_gain() > 0.0f)) return "not heard while paused";
    run(tree, length * 0.5 + 3 * FRAME);
    tree.set_pause(false);
    if (host->get_child_count() != 0) return "not freed at the end of its sound";
    return "";
}

// The place in this list becomes the child's exit code, 10 for the first and 12 for the third, and
// the parent turns it back into the name. Each check gets a new tree, so one that leaves its tree
// paused does not affect the next.
const std::vector<NamedSoundCheck> CHECKS = {
    {"a positional player is set up as asked", positional_player_is_set_up},
    {"a positional sound ends and frees itself", positional_sound_ends_and_frees_itself},
    {"the sound of a host that goes stops at once", sound_of_a_freed_host_stops_at_once},
    {"a paused positional sound is freed without resuming",
     paused_positional_sound_is_freed_without_resuming},
    {"an interface sound plays through a pause", interface_sound_plays_through_a_pause},
};

}  // namespace

TEST(SfxWindow, SoundPlayersLiveAsLongAsTheirSoundAndTheirHost) {
    expect_sound_checks_hold("quorvel sounds", CHECKS);
}
