/*
 * Turns a creature's breed, variant and level into working numbers, then builds its collision
 * shapes, hurtbox and sprites from them. Entering the tree starts this through _ready, and the
 * numbers come first because the later steps take their sizes from _stats and _size. Changing the
 * breed or variant afterwards only stores the new index; nothing here forms the numbers or art
 * again. The checked setters drop a value outside their range and keep the old one. The curse
 * comes in either as the numbers are formed or later through apply_curse, and takes hold once.
 */
#include "game/actors/nightmare_spider.h"
#include "game/actors/nightmare_spider_tables.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math_funcs.h"
#include "engine/core/random.h"
#include "engine/io/resource_loader.h"
#include "engine/physics/area2d.h"
#include "engine/physics/capsule_shape2d.h"
#include "engine/physics/circle_shape2d.h"
#include "engine/physics/collision_shape2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "game/actors/creature_wave.h"
#include "game/fx/combat_fx.h"
#include "game/quests/quest_log.h"
#include "game/services/groups.h"

using namespace NightmareSpiderTables;

QCLASS_IMPL(NightmareSpider)

namespace {

// Halves go away from zero, so 12.5 becomes 13.
int whole(double x) {
    return static_cast<int>(Math::round_half_away(x));
}

// No creature's health or experience comes near this; a larger number from a message is refused.
constexpr int64_t MAX_NUMBER = 1000000;

bool finite(Vector2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

}  // namespace

// Replication finds these fields by name, leading underscores included, so a renamed string no
// longer matches what other peers send. Fields bound through a setter get its range check on the
// way in.
void NightmareSpider::_bind(ClassInfo& info) {
    info.property("breed", &NightmareSpider::get_breed, &NightmareSpider::set_breed);
    info.property("variant", &NightmareSpider::get_variant, &NightmareSpider::set_variant);
    info.property("hunter", &NightmareSpider::hunter);
    info.property("max_health", &NightmareSpider::get_max_health, &NightmareSpider::set_max_health);
    info.property("health", &NightmareSpider::get_health, &NightmareSpider::set_health);
    info.property("experience", &NightmareSpider::get_experience, &NightmareSpider::set_experience);
    info.property("speed", &NightmareSpider::get_speed, &NightmareSpider::set_speed);
    info.property("dead", &NightmareSpider::dead);
    info.property("strike_time", &NightmareSpider::get_strike_time, &NightmareSpider::set_strike_time);
    info.property("_heading", &NightmareSpider::get_heading, &NightmareSpider::set_heading);
    info.property("_strike_direction", &NightmareSpider::get_strike_direction,
                  &NightmareSpider::set_strike_direction);
    info.property("_stagger", &NightmareSpider::get_stagger, &NightmareSpider::set_stagger);
    info.property("_snared", &NightmareSpider::get_snared, &NightmareSpider::set_snared);
    info.property("_bite_hold", &NightmareSpider::get_bite_hold, &NightmareSpider::set_bite_hold);
    info.property("_bitten", &NightmareSpider::_bitten);
    info.property("destination", &NightmareSpider::destination);
}

NightmareSpider::NightmareSpider() {
    set_collision_layer(BODY_LAYER);
    set_collision_mask(WORLD_LAYER | STRUCTURES_LAYER);
    // Holds the default breed's numbers until _form_numbers runs, so before the creature enters
    // the tree stats() and bite() ignore a breed already set.
    _stats = BREEDS[WEAVER];
}

// An index outside the table falls back to the idle sheet, which also keeps the SHEETS lookup
// within bounds.
String NightmareSpider::sheet_path(const String& colour, int sheet) {
    if (sheet < 0 || sheet >= SHEET_COUNT) sheet = SHEET_IDLE;
    return String(SHEET_FOLDER) + colour + "/" + SHEETS[sheet].file + SHEET_EXTENSION;
}

const char* NightmareSpider::art_of(int breed, int variant) {
    if (breed < 0 || breed >= BREED_COUNT) breed = WEAVER;
    if (variant < 0 || variant >= VARIANT_COUNT) variant = NORMAL;
    return ART[breed][variant];
}

String NightmareSpider::art() const {
    return art_of(_breed, _variant);
}

// Rounds up, so an image 600 px high gives (600 + 255) / 256 = 3 rows. A missing or empty image
// counts as one row, which keeps the sprite's grid from having none.
int NightmareSpider::sheet_rows(const Texture2D* texture) {
    if (!texture || texture->get_height() <= 0) return 1;
    return (texture->get_height() + SHEET_CELL - 1) / SHEET_CELL;
}

void NightmareSpider::set_breed(int64_t breed) {
    if (breed < 0 || breed >= BREED_COUNT) return;
    _breed = static_cast<int>(breed);
}

void NightmareSpider::set_variant(int64_t variant) {
    if (variant < 0 || variant >= VARIANT_COUNT) return;
    _variant = static_cast<int>(variant);
}

void NightmareSpider::set_speed(double value) {
    if (std::isfinite(value) && value >= 0.0) speed = value;
}

// Negative values must pass here, since a time below 0 means the creature is not striking.
void NightmareSpider::set_strike_time(double value) {
    if (std::isfinite(value)) strike_time = value;
}

void NightmareSpider::set_heading(Vector2 value) {
    if (finite(value)) _heading = value;
}

void NightmareSpider::set_strike_direction(Vector2 value) {
    if (finite(value)) _strike_direction = value;
}

void NightmareSpider::set_stagger(double value) {
    if (std::isfinite(value) && value >= 0.0) _stagger = value;
}

void NightmareSpider::set_snared(double value) {
    if (std::isfinite(value) && value >= 0.0) _snared = value;
}

void NightmareSpider::set_bite_hold(double value) {
    if (std::isfinite(value) && value >= 0.0) _bite_hold = value;
}

void NightmareSpider::set_max_health(int64_t value) {
    if (value >= 0 && value <= MAX_NUMBER) max_health = static_cast<int>(value);
}

void NightmareSpider::set_health(int64_t value) {
    if (value >= 0 && value <= MAX_NUMBER) health = static_cast<int>(value);
}

void NightmareSpider::set_experience(int64_t value) {
    if (value >= 0 && value <= MAX_NUMBER) experience = static_cast<int>(value);
}

void NightmareSpider::_ready() {
    // Home is copied before the creature first moves, because destination can change later while
    // home must stay where it was placed.
    _home_destination = destination;
    add_to_group(Groups::MELEE_TARGETS);
    add_to_group(Groups::NIGHTMARE_SPIDERS);
    add_to_group(Groups::REVEAL_BEHIND_PROPS);
    _form_numbers();
    _build_body();
    _build_art();
    _build_bars();
    _build_queries();
    reset_physics_interpolation();
}

// Applies variant, then level, then curse, starting from the breed's table entry rather than from
// the current _stats, so no earlier scaling is carried over. Lengths scale by the variant's size
// alone and are not rounded.
void NightmareSpider::_form_numbers() {
    const BreedStats& base = BREEDS[_breed];
    const VariantScale& v = VARIANTS[_variant];
    _stats = base;
    _stats.width *= v.size;
    _stats.lift *= v.size;
    _stats.bar *= v.size;
    _stats.radius *= v.size;
    _stats.lunge *= v.size;
    _stats.reach *= v.size;
    // Each step rounds on its own, so a creature's numbers never depend on how the steps are grouped.
    _stats.health = whole(base.health * v.health);
    _stats.bite = whole(base.bite * v.bite);
    _stats.experience = whole(base.experience * v.experience);

    // Only a wave or a wild creature carries a level; quest guards never scale.
    const int64_t level = wave ? wave->creature_level() : strength_level;
    // Level scales numbers the variant step has already rounded: with factors of 1.5 and then 1.1,
    // a base of 25 becomes 38 and then 42, where a single rounding would give 41. Experience and
    // the lengths take no part.
    if (level > 0) {
        const CreatureWave::Strength s = CreatureWave::strength(level);
        _stats.health = whole(_stats.health * s.health);
        _stats.bite = whole(_stats.bite * s.damage);
        _stats.speed *= s.speed;
    }
    max_health = _stats.health;
    health = max_health;
    // Must follow the two health assignments, because apply_curse scales max_health and works out
    // the share of health left.
    if (_curse_holds()) apply_curse();

    experience = _stats.experience;
    // The variant's speed factor and the creator's pace enter only here, so _stats.speed holds
    // just the breed's speed scaled by level.
    speed = _stats.speed * pace * v.speed * SPEED_FACTOR;
    reach = _stats.reach;
    _size = _stats.width / SIZE_BASE;
}

// Reads the quest log as the creature enters, so one added while the curse is on starts out
// cursed.
bool NightmareSpider::_curse_holds() const {
    SceneTree* tree = get_tree();
    if (!tree) return false;
    // Without a quest log (a guest, a bare world) no curse holds.
    auto* log = dynamic_cast<QuestLog*>(tree->get_first_node_in_group(Groups::QUEST_LOG));
    return log && log->cursed;
}

// The flag stops a second call from multiplying health and bite again. Speed is left as it was.
void NightmareSpider::apply_curse() {
    if (_cursed || dead) return;
    _cursed = true;
    // The share is taken before max_health changes, so a wounded creature stays as wounded: with a
    // factor of 1.5, 50 of 100 becomes 75 of 150. A maximum of 0 counts as full and avoids
    // dividing by zero.
    const double share = max_health > 0 ? static_cast<double>(health) / max_health : 1.0;
    max_health = whole(max_health * CURSE_HEALTH);
    // The floor of 1 keeps rounding from leaving a living creature with no health.
    health = std::max(1, whole(max_health * share));
    _stats.bite = whole(_stats.bite * CURSE_BITE);
}

// Makes two separate shapes: a circle at the feet that meets the world and structures, and a
// taller capsule over the drawn body for shots.
void NightmareSpider::_build_body() {
    auto* circle = new CollisionShape2D();
    circle->set_shape(std::make_shared<CircleShape2D>(static_cast<float>(_stats.radius)));
    add_child(circle);

    // Shots look for creatures on their own layer; the hurtbox looks at nothing itself.
    const double w = _stats.width;
    _hurtbox = new Area2D();
    _hurtbox->set_name(HURTBOX_NAME);
    _hurtbox->set_collision_layer(RANGED_LAYER);
    _hurtbox->set_collision_mask(0);
    _hurtbox->set_monitoring(false);
    auto* capsule = new CollisionShape2D();
    // Sized from the on-screen width, so it grows with the variant: a width of 100 gives a radius
    // of 20, a length of 72 and a centre 31 px above the feet.
    capsule->set_shape(
        std::make_shared<CapsuleShape2D>(static_cast<float>(0.2 * w), static_cast<float>(0.72 * w)));
    capsule->set_position(Vector2(0.0f, static_cast<float>(-0.31 * w)));
    _hurtbox->add_child(capsule);
    add_child(_hurtbox);
}

// Loads every action sheet up front and shows the idle one. Children are added in the order
// shadow, sprite, eye glow.
void NightmareSpider::_build_art() {
    const String colour = art();
    for (int i = 0; i < SHEET_COUNT; ++i) _sheets[i] = ResourceLoader::load<Texture2D>(sheet_path(colour, i));

    const float w = static_cast<float>(_stats.width);
    const float lift = static_cast<float>(_stats.lift);
    const float size = static_cast<float>(_size);

    _shadow = new Sprite2D();
    _shadow->set_name("Shadow");
    _shadow->set_texture(ResourceLoader::load<Texture2D>(SHADOW_TEXTURE));
    _shadow_scale = Vector2(0.62f, 0.42f) * size;
    _shadow->set_scale(_shadow_scale);
    _shadow->set_position(Vector2(0.0f, 2.0f));
    _shadow->set_modulate(Color(1.0f, 1.0f, 1.0f, 0.85f));
    add_child(_shadow);

    // The sheet's feet land on the creature's origin, while squash and stretch pivot `lift` above it.
    const float scale = w / static_cast<float>(SHEET_BODY);
    _sprite = new Sprite2D();
    _sprite->set_name("Sprite");
    _sprite->set_texture_filter(Texture2D::FILTER_LINEAR_MIPMAP);
    _sprite_scale = Vector2(scale, scale);
    _sprite->set_scale(_sprite_scale);
    _sprite->set_position(Vector2(0.0f, lift));
    _sprite->set_offset(resting_offset());
    _sprite->set_texture(_sheets[SHEET_IDLE]);
    _sprite->set_hframes(SHEET_COLUMNS);
    _sprite->set_vframes(sheet_rows(_sheets[SHEET_IDLE].get()));
    const int frames = SHEETS[SHEET_IDLE].frames;
    // The bounds are inclusive, hence frames - 1. The random start lets creatures added together
    // open on different idle frames.
    _sprite->set_frame(static_cast<int>(Random::shared().randi_range(0, frames - 1)));
    add_child(_sprite);
    // Comes after the sprite's texture, grid and frame are set, so that the overlay is matched to
    // a finished sprite.
    _overlay = CombatFx::flash_overlay(_sprite);
    _overlay->hide();
    _sync_overlay();

    // The glow waits unseen until the creature's presentation lights it.
    _glow = new Sprite2D();
    _glow->set_name("EyeGlow");
    // The glow stops shrinking at 0.6, so a creature of size 0.4 gets the same glow as one of 0.6;
    // the shadow has no such floor.
    const float glow = std::max(size, 0.6f);
    _glow->set_scale(Vector2(0.55f, 0.38f) * glow);
    // The eyes point is in sheet pixels, so it needs the sprite's scale, not the size factor, to
    // stay on the drawn head.
    _glow->set_position(_stats.eyes * scale);
    Color glare = _stats.glare;
    glare.a = 0.0f;
    _glow->set_modulate(glare);
    _glow->set_texture(CombatFx::soft_dot());
    _glow->set_material(CombatFx::additive());
    add_child(_glow);
}
