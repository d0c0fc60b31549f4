// The rain's loop, in a run with a window (a headless one makes none): it fades in to its volume when the
// rain begins, fades out and stops when it ends, is made once, and a fade still running gives way to the
// next.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/audio/audio_stream.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/scene/scene_tree.h"
#include "game/props/campfire.h"
#include "game/world/weather.h"
#include "tests/game/audio/sound_checks.h"

namespace {

constexpr double FRAME = 1.0 / 60.0;

void run(SceneTree& tree, double seconds) {
    for (double t = 0.0; t < seconds - 1e-9; t += FRAME) tree.advance(FRAME);
}

Weather* weather_by_a_fire(SceneTree& tree, Node2D* entities) {
    auto* fire = new Campfire();
    entities->add_child(fire);
    auto* weather = new Weather();
    weather->bind(fire, nullptr);
    tree.get_root()->add_child(weather);
    return weather;
}

bool near(float volume, float db) {
    return std::abs(volume - db) < 0.05f;
}

std::string the_rain_fades_in_and_out(SceneTree& tree, Node2D* entities) {
    Weather* weather = weather_by_a_fire(tree, entities);
    weather->start_rain(4.0);
    tree.advance(FRAME);
    AudioStreamPlayer* rain = weather->get_rain_player();
    if (!rain) return "no rain loop while it rains";
    if (rain->get_bus() != StringName(Settings::EFFECTS_BUS)) return "not on the effects bus";
    if (!rain->get_stream() || !rain->get_stream()->loop) return "the rain does not loop";
    if (!rain->is_playing()) return "the loop does not play";
    run(tree, 1.25);
    if (!(rain->get_volume_db() > -50.0f && rain->get_volume_db() < -24.0f))
        return "not halfway in at 1.25 s";
    run(tree, 1.3);
    if (!near(rain->get_volume_db(), Weather::RAIN_VOLUME)) return "not at -14 dB after 2.5 s";
    // The rain ends at 4 s; its loop fades out over 2.5 s and then stops.
    run(tree, 1.5 + 1.25);
    if (weather->raining) return "still raining";
    if (!rain->is_playing()) return "stopped before its fade-out ended";
    if (!(rain->get_volume_db() < -24.0f && rain->get_volume_db() > -50.0f)) return "not halfway out";
    run(tree, 1.35);
    if (rain->is_playing()) return "still playing after its fade-out";
    if (!near(rain->get_volume_db(), Weather::DRY_VOLUME)) return "not faded to -60 dB";
    weather->start_rain(10.0);
    tree.advance(FRAME);
    if (weather->get_rain_player() != rain) return "a second loop was made";
    if (!rain->is_playing()) return "the loop does not play again";
    return "";
}

std::string a_new_fade_stops_the_running_one(SceneTree& tree, Node2D* entities) {
    Weather* weather = weather_by_a_fire(tree, entities);
    weather->start_rain(1.0);
    run(tree, 1.5);
    AudioStreamPlayer* rain = weather->get_rain_player();
    if (!rain || weather->raining) return "the short rain did not end";
    // Rain again while the loop still fades out: the fade-out must not stop the new rain's loop.
    weather->start_rain(20.0);
    run(tree, 3.0);
    if (!rain->is_playing()) return "the old fade-out stopped the new rain";
    if (!near(rain->get_volume_db(), Weather::RAIN_VOLUME)) return "the new rain did not fade in";
    return "";
}

}  // namespace

TEST(WeatherWindow, TheRainLoopFadesInAndOutOnTheEffectsBus) {
    expect_sound_checks_hold("quorvel weather",
                             {{"the rain fades in and out", the_rain_fades_in_and_out},
                              {"a new fade stops the running one", a_new_fade_stops_the_running_one}});
}
