/*
 * Times rain and gusts against the camp fire and shows both. Each frame the rules, where they run,
 * count down the waits, drain the fire and write only `raining` and `gusts`. The same frame then
 * compares these two fields with the last shown values and presents a difference, so a peer that
 * merely receives the fields takes the same path. bind() has to come first, because without a fire
 * the countdowns do not move.
 */
#include "game/world/weather.h"

#include "engine/audio/audio_stream.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/core/random.h"
#include "engine/io/resource_loader.h"
#include "engine/render/display_server.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "game/audio/sfx.h"
#include "game/fx/combat_fx.h"
#include "game/network/session.h"
#include "game/props/campfire.h"
#include "game/services/settings.h"
#include "game/ui/ui_style.h"
#include "game/world/follow_camera.h"
#include "game/world/survival.h"
#include "game/world/world_atmosphere.h"

QCLASS_IMPL(Weather)

namespace {

const StringName CREAK_CUE("tree_creak");
const StringName WHOOSH_CUE("whoosh_heavy");
const StringName BURST_CUE("fire_burst");
constexpr Vector2 WORDS_ABOVE{0.0f, -118.0f};

double draw(Weather::Range range) {
    return Random::shared().randf_range(range.least, range.most);
}

}  // namespace

void Weather::_bind(ClassInfo& info) {
    info.property("raining", &Weather::raining);
    info.property("gusts", &Weather::gusts);
}

Weather::Weather() {
    set_name("Weather");
}

void Weather::bind(Campfire* fire, Survival* clock, WorldAtmosphere* atmosphere) {
    _fire = ObjectRef<Campfire>(fire);
    _clock = ObjectRef<Survival>(clock);
    _atmosphere = ObjectRef<WorldAtmosphere>(atmosphere);
    _until_rain = draw(FIRST_RAIN);
    _until_gust = draw(GUST_GAP);
}

// Called during rain, this replaces the time left instead of adding to it. The dry wait is drawn
// only when the rain ends.
void Weather::start_rain(double seconds) {
    raining = true;
    _rain_left = seconds;
}

void Weather::gust() {
    // Drawn before the early return below: with an out fire the wait would otherwise stay at zero
    // and _advance() would call this on every step.
    _until_gust = draw(GUST_GAP);
    Campfire* fire = _fire.get();
    // An out fire has nothing to lose, so nothing is counted and nothing shown.
    if (!fire || fire->out) return;
    // The share is of the life left at this moment, so a fire at 80 is drained by 40 and the next
    // gust takes 20.
    fire->drain(fire->life * GUST_SHARE);
    ++gusts;
}

void Weather::_process(double delta) {
    if (Session::runs_rules(this) && _fire) _advance(delta);
    if (raining != _shown_rain) {
        _shown_rain = raining;
        _present_rain();
        rain_changed.emit(raining);
    }
    // Several gusts in one replicated update are shown once.
    if (gusts != _shown_gusts) {
        _shown_gusts = gusts;
        _present_gust();
        gust_struck.emit();
    }
}

void Weather::_advance(double seconds) {
    // After the winning dawn or a loss the sky clears at once and the timers stand still.
    if (const Survival* clock = _clock.get(); clock && (clock->aubrel() || clock->over)) {
        // _process() compares after this step, so the fade-out begins in the same frame.
        raining = false;
        return;
    }
    if (raining) {
        // The whole step is charged even when the rain ends within it: a step of 0.5 seconds
        // drains 0.3 life with only 0.1 seconds of rain left.
        if (Campfire* fire = _fire.get()) fire->drain(RAIN_DRAIN * seconds);
        _rain_left -= seconds;
        if (_rain_left <= 0.0) {
            _rain_left = 0.0;
            raining = false;
            _until_rain = draw(RAIN_GAP);
        }
    } else {
        _until_rain -= seconds;
        if (_until_rain <= 0.0) {
            _until_rain = 0.0;
            start_rain(draw(RAIN_SECONDS));
        }
    }
    _until_gust -= seconds;
    if (_until_gust <= 0.0) gust();
}

void Weather::_present_rain() {
    if (WorldAtmosphere* atmosphere = _atmosphere.get()) atmosphere->set_rain(raining);
    const DisplayServer* display = DisplayServer::get_singleton();
    // Without an open window the atmosphere has still been told, but no sound player is made.
    if (!display || !display->is_open()) return;
    if (!_rain_player) {
        // Its own copy of the sound, so that looping it changes no other player of the file.
        std::shared_ptr<AudioStream> loop;
        const String file = ResourceLoader::resolve(RAIN_SOUND);
        Error error = OK;
        if (!file.empty()) loop = AudioStream::load_from_file(file, error);
        if (loop) {
            loop->loop = true;
        } else {
            loop = ResourceLoader::load<AudioStream>(RAIN_SOUND);
        }
        _rain_player = new AudioStreamPlayer();
        _rain_player->set_name("Rain");
        _rain_player->set_stream(loop);
        _rain_player->set_bus(StringName(Settings::EFFECTS_BUS));
        // Starts at the dry volume so that the first fade rises from -60 to -14 dB.
        _rain_player->set_volume_db(DRY_VOLUME);
        add_child(_rain_player);
    }
    // A fade still running would fight the new one.
    if (_fade) _fade->kill();
    // Rain that returns during the fade-out finds the player still playing. Killing that fade also
    // dropped its stop callback, so the sound just swells again from its present volume.
    if (raining && !_rain_player->is_playing()) _rain_player->play();
    _fade = _rain_player->create_tween();
    if (!_fade) return;
    _fade->tween_property(_rain_player, "volume_db",
                          Variant(static_cast<double>(raining ? RAIN_VOLUME : DRY_VOLUME)), RAIN_FADE);
    if (!raining) {
        AudioStreamPlayer* player = _rain_player;
        // Stopping waits for the end of the fade, or the rain would cut off abruptly.
        _fade->tween_callback([player] { player->stop(); });
    }
}

void Weather::_present_gust() {
    if (WorldAtmosphere* atmosphere = _atmosphere.get()) atmosphere->play_gust();
    Campfire* fire = _fire.get();
    if (fire) fire->gutter();
    // Shaken on each peer for its own view, hence ahead of the return that leaves guests out.
    if (FollowCamera* camera = FollowCamera::current(get_tree())) camera->add_trauma(GUST_TRAUMA);
    // The host's sounds and words reach the guests by mirroring.
    if (!fire || !Session::runs_rules(this)) return;
    Node* world = fire->get_parent();
    const Vector2 at = fire->get_global_position();
    Sfx::play(CREAK_CUE, world, at, 2.0, 0.8);
    Sfx::play(WHOOSH_CUE, world, at, 4.0, 0.5);
    Sfx::play(BURST_CUE, world, at, -4.0, 0.7);
    CombatFx::float_text(world, at + WORDS_ABOVE, "The wind takes half the fire", UiStyle::DANGER, 15, 30.0);
}
