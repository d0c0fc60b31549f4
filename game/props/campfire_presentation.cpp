// How every peer shows the fire: its light, embers, picture, ring and sparks each frame, and the
// feedings it learns of from the growth of `fed`.

#include <fmt/printf.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/math_funcs.h"
#include "engine/io/resource_loader.h"
#include "engine/render/gradient.h"
#include "engine/scene/cpu_particles2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "game/actors/player.h"
#include "game/audio/sfx.h"
#include "game/fx/camera_shake.h"
#include "game/fx/combat_fx.h"
#include "game/lighting/flickering_light.h"
#include "game/network/session.h"
#include "game/props/campfire.h"
#include "game/props/tossed_wood.h"
#include "game/props/ward_ring.h"
#include "game/services/groups.h"

namespace {

// Where the sparks rise from, above the fire's foot, and where tossed wood leaves and lands.
constexpr float SPARK_LIFT = 26.0f;
constexpr float TOSS_FROM_LIFT = 30.0f;
constexpr float TOSS_TO_LIFT = 16.0f;
constexpr int TOSSED_Z = 15;
constexpr int SPARKS_Z = 12;
constexpr double LEVEL_TRAUMA = 0.35;
constexpr float FED_TEXT_LIFT = 112.0f;
constexpr float GROWN_TEXT_LIFT = 134.0f;
constexpr double SMALL_PULSE = 120.0;
const Color FED_TEXT_COLOR{1.0f, 0.75f, 0.4f, 1.0f};
const Color SMALL_PULSE_COLOR{1.0f, 0.75f, 0.35f, 1.0f};
const Color WARD_PULSE_COLOR{1.0f, 0.55f, 0.3f, 1.0f};
const Color GUTTER_DUST{0.4f, 0.36f, 0.42f, 1.0f};
const StringName LOGS_SETTLE("logs_settle");
const StringName FIRE_BURST("fire_burst");
const StringName EXPERIENCE_CUE("experience");

struct Burst {
    const char* name;
    int amount;
    double lifetime;
    float speed;
    float spread;
};
constexpr Burst SMALL_BURST{"SmallSparks", 26, 0.9, 110.0f, 16.0f};
constexpr Burst LEVEL_BURST{"LevelSparks", 110, 1.7, 300.0f, 26.0f};

CPUParticles2D* make_burst(const Burst& b) {
    // Made on the first call and shared by every burst, so changing it would recolour them all.
    static const auto fade = std::make_shared<Gradient>(std::vector<Gradient::Stop>{
        {0.0f, Color(1.0f, 0.92f, 0.6f, 1.0f)}, {1.0f, Color(0.9f, 0.22f, 0.05f, 0.0f)}});
    auto* burst = new CPUParticles2D();
    burst->set_name(b.name);
    burst->set_position(Vector2(0.0f, -SPARK_LIFT));
    burst->set_z_index(SPARKS_Z);
    burst->set_z_as_relative(false);
    burst->set_material(CombatFx::additive());
    burst->set_amount(b.amount);
    burst->set_lifetime(b.lifetime);
    // One shot and not emitting: a burst stays still until a flare calls restart().
    burst->set_one_shot(true);
    burst->set_explosiveness(0.85f);
    burst->set_emitting(false);
    burst->emission_shape = CPUParticles2D::EMISSION_SHAPE_RECTANGLE;
    burst->emission_rect_extents = Vector2(14.0f, 5.0f);
    burst->direction = Vector2(0.0f, -1.0f);
    burst->spread = b.spread;
    burst->gravity = Vector2(6.0f, 26.0f);
    // Sparks leave at 44 to 110 for the small burst and at 120 to 300 for the level burst.
    burst->initial_velocity_min = 0.4f * b.speed;
    burst->initial_velocity_max = b.speed;
    burst->scale_amount_min = 1.5f;
    burst->scale_amount_max = 3.0f;
    burst->color_ramp = fade;
    return burst;
}

}  // namespace

void Campfire::_ready() {
    add_to_group(Groups::INTERACTABLES);
    // The order matters: the scene's own values must be read before _apply_looks writes over them.
    _find_scene_children();
    _make_ring_and_sparks();
    _apply_looks();
}

void Campfire::_find_scene_children() {
    _light = get_node_as<FlickeringLight>("FireLight");
    _embers = get_node_as<CPUParticles2D>("Embers");
    _sprite = get_node_as<Sprite2D>("Sprite");
    if (_light) {
        // These are the fixed bases that _apply_looks multiplies every frame. Reading them again
        // later would scale values that are already scaled. Without a light or sprite the defaults
        // in the header stay.
        _scene_energy = _light->base_energy;
        _scene_reach = _light->base_texture_scale;
        _scene_flicker = _light->flicker_amount;
    }
    if (_sprite) _scene_sprite_scale = _sprite->get_scale();
}

void Campfire::_make_ring_and_sparks() {
    _ring = new WardRing();
    _ring->set_name("WardRing");
    _ring->alpha = WARD_ALPHA;
    // Under everything that stands on the ground, and lit by nothing: the ward must read in the dark.
    _ring->set_z_index(-1);
    _ring->set_z_as_relative(false);
    _ring->set_material(CombatFx::unshaded());
    add_child(_ring);
    _small_sparks = make_burst(SMALL_BURST);
    add_child(_small_sparks);
    _level_sparks = make_burst(LEVEL_BURST);
    add_child(_level_sparks);
}

// Each frame ends the waits that are due, takes in changed fields, lets the kick settle and only
// then sets the looks, so a flare started in this frame shows at once.
void Campfire::_process(double delta) {
    _since_drain += delta;
    // Flares already waiting count down first, so one made by this frame's feeding waits its full time.
    for (size_t i = 0; i < _pending_flares.size();) {
        PendingFlare& flare = _pending_flares[i];
        flare.remaining -= delta;
        if (flare.remaining > 0.0) {
            ++i;
            continue;
        }
        // Copied out first, because erasing the entry leaves the reference pointing at something
        // else.
        const bool level_gained = flare.level_gained;
        // The index is not advanced here, since the next entry has moved into this place.
        _pending_flares.erase(_pending_flares.begin() + static_cast<std::ptrdiff_t>(i));
        if (level_gained)
            _level_flare();
        else
            _feeding_flare();
    }
    _present_changes();
    // The kick moves to 0 from either side at 1.7 a second: a feeding's 1.0 takes about 0.6
    // seconds, a level's 2.4 about 1.4.
    _kick = Math::move_toward(_kick, 0.0, KICK_SETTLE * delta);
    _apply_looks();
    if (_ring) {
        // The ring's clock stands still while the fire is out. Its radius is taken again each
        // frame, so a new level widens it without further notice.
        _ring->set_visible(!out);
        if (!out) {
            _ring->clock += delta;
            _ring->radius = ward_radius();
            _ring->queue_redraw();
        }
    }
}

void Campfire::_apply_looks() {
    const double share = max_life > 0.0 ? std::clamp(life / max_life, 0.0, 1.0) : 0.0;
    // The root keeps a low fire bright: at a quarter of the fuel it gives 0.5, and the strength is
    // 0.65. A fire that is out gets 0, which also takes the light's energy to 0.
    const double strength = out ? 0.0 : Math::lerp(DIMMEST, 1.0, std::sqrt(share));
    const double above = static_cast<double>(level - 1);
    if (_sprite) {
        const auto grow = static_cast<float>(1.0 + 0.1 * above);
        // A kick stretches height more than width. At 1.0 the picture is 1.1 times as wide and
        // 1.24 times as tall; at the gust's -0.7 the factors are 0.93 and 0.832.
        _sprite->set_scale(Vector2(_scene_sprite_scale.x * grow * static_cast<float>(1.0 + 0.1 * _kick),
                                   _scene_sprite_scale.y * grow * static_cast<float>(1.0 + 0.24 * _kick)));
    }
    if (_light) {
        // The level's share runs from 1.0 at level 1 to 1.2 at level 5. The floor of 0.2 keeps a
        // deep negative kick from turning the energy negative.
        _light->base_energy =
            _scene_energy * strength * Math::lerp(1.0, 1.2, above / 4.0) * std::max(0.2, 1.0 + 0.3 * _kick);
        // Reach grows faster with level than energy does, to 1.6 times at level 5.
        _light->base_texture_scale = _scene_reach * Math::lerp(0.6, 1.0, strength) *
                                     (1.0 + GROWTH_PER_LEVEL * above) * std::max(0.5, 1.0 + 0.1 * _kick);
        _light->flicker_amount =
            _scene_flicker * (_since_drain < UNSETTLED_SECONDS ? UNSETTLED_FLICKER : 1.0);
    }
    if (_embers) {
        _embers->set_emitting(!out);
        Color c = _embers->get_modulate();
        // Only the alpha is replaced, so the embers keep the tint they were given.
        c.a = static_cast<float>(strength);
        _embers->set_modulate(c);
    }
}

// Compares the fields with what was last shown, so it works the same whether the rules changed
// them here or replication did.
void Campfire::_present_changes() {
    if (_seen_fed < 0) {
        // The first look only learns the fields, so a fire restored from a checkpoint shows no feeding.
        _seen_fed = fed;
        _seen_level = level;
        _seen_out = out;
        return;
    }
    if (out != _seen_out) {
        _seen_out = out;
        // The host raised these in its own rules; a client learns of them only from the field.
        if (!Session::runs_rules(this)) {
            if (out)
                extinguished.emit();
            else
                relit.emit();
        }
    }
    // A total that stayed the same or fell, as when older state is restored, is taken over without
    // showing a feeding.
    if (fed <= _seen_fed) {
        _seen_fed = fed;
        _seen_level = level;
        return;
    }
    // Every feeding since the last look is shown as one, however many arrived together.
    const int64_t wood = fed - _seen_fed;
    // Gaining two levels between looks still gives a single level flare.
    const bool level_gained = level > _seen_level;
    _seen_fed = fed;
    _seen_level = level;
    _present_feeding(wood, level_gained);
}

void Campfire::_present_feeding(int64_t wood, bool level_gained) {
    // Sounds and texts are made where the rules run; clients get them through the kits' mirroring.
    if (Session::runs_rules(this)) {
        const Vector2 at = get_global_position();
        Sfx::play(LOGS_SETTLE, get_parent(), at, -4.0, 0.9);
        CombatFx::float_text(get_parent(), at + Vector2(0.0f, -FED_TEXT_LIFT),
                             fmt::sprintf("+%d Wood to the fire", wood), FED_TEXT_COLOR, 13, 24.0);
    }
    int64_t pieces = 0;
    // The field does not say who fed the fire, so the nearest living player stands in as the
    // thrower. With nobody within 220, no wood flies.
    const Player* tosser = Player::nearest_alive(this);
    if (tosser && tosser->get_global_position().distance_to(get_global_position()) <= TOSS_REACH) {
        // The text names the full amount, but at most five pieces fly: 12 wood shows 5.
        pieces = std::min(wood, MAX_TOSSED);
        const auto icon = ResourceLoader::load<Texture2D>(WOOD_ICON);
        // The pieces are children of the fire, so both ends of the flight are offsets from it, not
        // world positions.
        const Vector2 from =
            tosser->get_global_position() - get_global_position() + Vector2(0.0f, -TOSS_FROM_LIFT);
        for (int64_t i = 0; i < pieces; ++i) {
            auto* piece = new TossedWood();
            piece->set_texture(icon);
            piece->from = from;
            piece->to = Vector2(0.0f, -TOSS_TO_LIFT);
            piece->delay = TOSS_GAP * static_cast<double>(i);
            piece->flight = TOSS_SECONDS;
            piece->set_z_index(TOSSED_Z);
            piece->set_z_as_relative(false);
            add_child(piece);
        }
    }
    // The last piece starts after the others' gaps and then flies its full time: five pieces take
    // 0.28 + 4 * 0.05 = 0.48 seconds. With no pieces the flare comes at once.
    const double wait = pieces > 0 ? TOSS_SECONDS + static_cast<double>(pieces - 1) * TOSS_GAP : 0.0;
    if (wait <= 0.0) {
        if (level_gained)
            _level_flare();
        else
            _feeding_flare();
        return;
    }
    // Each feeding adds its own entry, so a second one does not cancel a flare still waiting for
    // its wood.
    _pending_flares.push_back({wait, level_gained});
}

void Campfire::_feeding_flare() {
    // Taking the larger value keeps a plain feeding from cutting short a level flare, and it lifts
    // a fire that is still shrunk by a gust.
    _kick = std::max(_kick, FEED_KICK);
    if (_small_sparks) _small_sparks->restart();
    if (Session::runs_rules(this)) Sfx::play(FIRE_BURST, get_parent(), get_global_position(), -7.0, 1.1);
}

void Campfire::_level_flare() {
    _kick = std::max(_kick, LEVEL_KICK);
    // A level flare takes the place of the feeding flare, so it must start the small sparks as
    // well.
    if (_small_sparks) _small_sparks->restart();
    if (_level_sparks) _level_sparks->restart();
    // Outside the rules test, so every peer that shows the level shakes its own camera.
    CameraShake::shake(get_tree(), LEVEL_TRAUMA);
    if (Session::runs_rules(this)) {
        Node* host = get_parent();
        const Vector2 at = get_global_position();
        CombatFx::pulse(host, at, SMALL_PULSE, SMALL_PULSE_COLOR);
        // Radius and level are read when the flare fires, not when the wood was fed, so they show
        // the fire as it is after the wait.
        CombatFx::pulse(host, at, ward_radius(), WARD_PULSE_COLOR);
        CombatFx::float_text(host, at + Vector2(0.0f, -GROWN_TEXT_LIFT),
                             fmt::sprintf("The fire grows: level %d", level), CombatFx::EXPERIENCE, 18, 40.0);
        Sfx::play(FIRE_BURST, host, at, -2.0, 0.7);
        Sfx::play(EXPERIENCE_CUE, host, at, -2.0, 0.7);
    }
}

void Campfire::gutter() {
    // Set outright, not through max, so a gust cuts off a flare in progress.
    _kick = GUTTER_KICK;
    // Makes the light flicker harder for a quarter second, also on clients, where drain never gets
    // as far as resetting this timer.
    _since_drain = 0.0;
    // Every peer that shows the gust calls this itself, so the dust is not sent on as well.
    CombatFx::Unmirrored local_only;
    CombatFx::dust(get_parent(), get_global_position() + Vector2(0.0f, -30.0f),
                   Rect2(-22.0f, -14.0f, 44.0f, 16.0f), 14, GUTTER_DUST);
}
