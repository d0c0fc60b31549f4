/*
 * Builds a chest's picture and body, and plays its single opening from the first interaction to
 * its removal. The opened flag is the gate: once it is set, focus and further interactions are
 * ignored. Opening squashes the art, hands out loot and starts a timer, after which the chest
 * fades and frees itself. Words and spilled piles are placed in the parent node, so they do not
 * vanish with the chest.
 */
#include "game/props/chest.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/random.h"
#include "engine/io/resource_loader.h"
#include "engine/physics/collision_shape2d.h"
#include "engine/physics/rectangle_shape2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "engine/scene/tween.h"
#include "game/actors/player.h"
#include "game/audio/sfx.h"
#include "game/fx/combat_fx.h"
#include "game/items/items.h"
#include "game/network/session.h"
#include "game/props/prop_art.h"
#include "game/props/resource_pile.h"
#include "game/services/groups.h"
#include "game/ui/ui_style.h"

QCLASS_IMPL(Chest)

namespace {

const StringName LID_CUE("trap_reset");
const StringName SETTLE_CUE("logs_settle");
constexpr uint32_t WORLD_LAYER = 1;
constexpr uint32_t PLAYERS_LAYER = 2;
constexpr int LIGHT_MASK = 2;
const Color GLOW_TINT{1.0f, 0.8f, 0.45f, 0.9f};
const Color CANDLE_TINT{1.0f, 0.82f, 0.5f, 1.0f};
const Color TAKEN_TINT{0.98f, 0.88f, 0.62f, 1.0f};
const Color CRUMBLE_DUST{0.42f, 0.32f, 0.26f, 1.0f};
constexpr double BACKPACK_STEP = 16.0;
constexpr double LINE_STEP = 15.0;

}  // namespace

// Least and most are the amounts at rarity 0; _give_loot() multiplies the roll by rarity + 1.
const std::array<Chest::Loot, 3> Chest::LOOT = {{
    {Items::WOOD, 1, 3},
    {Items::BONE, 1, 2},
    {Items::STONE, 1, 3},
}};

void Chest::_bind(ClassInfo& info) {
    // Rarity goes through its setter, so a value that arrives after _ready() still changes the
    // picture; opened is a bare field, and writing it starts no animation.
    info.property("rarity", &Chest::get_rarity, &Chest::set_rarity);
    info.property("opened", &Chest::opened);
}

Chest::Chest() {
    set_name("Chest");
    // It has no steps: while it stands idle replication samples it only in its turn.
    set_process(false);
    set_physics_process(false);
}

int64_t Chest::rarity_at(Vector2 position) {
    // The products and their sum in single precision and the rest in double, exactly so on every peer:
    // generation and the checkpoint match chests by this value.
    const float dot = position.x * 12.9898f + position.y * 78.233f;
    // Subtracting the floor leaves a fraction from 0 up even for a negative spread: -3.2 - (-4) =
    // 0.8. That roll passes 0.45 and 0.7 and stops at 0.84, which is rarity 2.
    const double spread = std::sin(static_cast<double>(dot)) * 43758.5453;
    const double roll = spread - std::floor(spread);
    for (size_t i = 0; i < THRESHOLDS.size(); ++i)
        if (THRESHOLDS[i] > roll) return static_cast<int64_t>(i);
    // Reached when no threshold exceeds the roll, as when a tiny negative spread rounds to exactly
    // 1.0.
    return 0;
}

void Chest::set_rarity(int64_t rarity) {
    // The clamp also guards interact_text(), which uses the rarity as an index without checking
    // it.
    _rarity = std::clamp<int64_t>(rarity, 0, MAX_RARITY);
    if (_art) _art->set_texture(ResourceLoader::load<Texture2D>(fmt::sprintf(ART, _rarity)));
}

bool Chest::_coop() const {
    const Session* session = Session::of(get_tree());
    return session && session->playing;
}

void Chest::_ready() {
    add_to_group(Groups::INTERACTABLES);
    set_collision_layer(WORLD_LAYER);
    set_collision_mask(PLAYERS_LAYER);
    Sprite2D* shadow = PropArt::shadow(1.15f * WIDTH, 0.7f);
    shadow->set_name("Shadow");
    add_child(shadow);
    _art = PropArt::sprite(ResourceLoader::load<Texture2D>(fmt::sprintf(ART, _rarity)), WIDTH, ART_SPAN,
                           ART_FOOT);
    _art->set_name("Art");
    _art->set_light_mask(LIGHT_MASK);
    // Kept before anything animates the art, because the opening squash and the final collapse are
    // both multiples of this scale.
    _rest_scale = _art->get_scale();
    add_child(_art);
    auto* body = new CollisionShape2D();
    body->set_name("CollisionShape");
    body->set_shape(std::make_shared<RectangleShape2D>(Vector2(0.8f * WIDTH, 12.0f)));
    body->set_position(Vector2(0.0f, -4.0f));
    add_child(body);
}

bool Chest::can_interact() const {
    return !opened && is_visible_in_tree();
}

void Chest::set_focused(bool focused) {
    // An opened chest refuses the tint, since setting modulate here would fight the fade in
    // _crumble().
    if (opened) return;
    set_modulate(focused ? FOCUS_TINT : Color(1, 1, 1, 1));
}

String Chest::interact_text() const {
    return fmt::sprintf("Open %s chest", Items::TIER_NAMES[static_cast<size_t>(_rarity)]);
}

void Chest::interact(Player* opener) {
    // Two players opening it in one tick: the second finds it open.
    if (!opener || !Session::runs_rules(this) || !can_interact()) return;
    // Set before any loot is given, so that can_interact() turns a second call away.
    opened = true;
    remove_from_group(Groups::INTERACTABLES);
    // The focus tint has to be cleared here, as set_focused() does nothing from now on.
    set_modulate(Color(1, 1, 1, 1));
    Node* world = get_parent();
    const Vector2 here = get_global_position();
    Sfx::play(LID_CUE, world, here, -4.0, 0.7);
    Sfx::play(SETTLE_CUE, world, here, -8.0, 0.9);
    _glow();
    if (_art) {
        _art->set_scale(_rest_scale * Vector2(1.12f, 0.86f));
        // The steps run one after the other, 0.3 s of scale and then 0.6 s of darkening. They end
        // at 0.9 s, before LINGER runs out at 1.4 s and _crumble() animates the same scale.
        auto pop = _art->create_tween();
        pop->tween_property(_art, "scale", Variant(_rest_scale), 0.3)
            ->set_trans(Tween::TRANS_BACK)
            ->set_ease(Tween::EASE_OUT);
        pop->tween_property(_art, "modulate", Variant(OPENED), 0.6);
    }
    _give_loot(opener);
    // With no layer left, the chest stops blocking players while it lingers.
    set_collision_layer_deferred(0);
    auto linger = create_tween();
    linger->tween_interval(LINGER);
    linger->tween_callback([this] { _crumble(); });
}

void Chest::_glow() {
    auto* glow = new Sprite2D();
    glow->set_name("Glow");
    glow->set_texture(CombatFx::soft_dot());
    glow->set_material(CombatFx::additive());
    glow->set_modulate(GLOW_TINT);
    glow->set_position(Vector2(0.0f, -20.0f));
    glow->set_scale(Vector2(0.2f, 0.2f));
    add_child(glow);
    auto tween = glow->create_tween();
    tween->set_parallel(true);
    tween->tween_property(glow, "scale", Variant(Vector2(0.9f, 0.9f)), 0.25)
        ->set_trans(Tween::TRANS_QUAD)
        ->set_ease(Tween::EASE_OUT);
    // Only alpha differs from the starting tint, so the glow fades without shifting colour.
    Color gone = GLOW_TINT;
    gone.a = 0.0f;
    tween->tween_property(glow, "modulate", Variant(gone), 0.7);
    // chain() makes the callback wait for both parallel tweens, so the glow is freed after the
    // longer one, at 0.7 s.
    tween->chain()->tween_callback([glow] { glow->queue_free(); });
}

void Chest::_give_loot(Player* opener) {
    Node* world = get_parent();
    const Vector2 here = get_global_position();
    // The opener must have an inventory; it is dereferenced without a check. As used below,
    // pack.add() returns the amount that found no room.
    Inventory& pack = *opener->inventory;
    Pcg32& rng = Random::shared();
    const double r = static_cast<double>(_rarity);
    double words_at = WORDS_FROM;
    int spilled = 0;
    // Each line of words starts higher than the one before, so they do not overlap: after a
    // backpack at 46 px the next starts at 62, and after a mushroom the one after that at 77.
    auto say = [&](const String& text, Color color, int size, double rise, double step) {
        CombatFx::float_text(world, here - Vector2(0.0f, static_cast<float>(words_at)), text, color, size,
                             rise);
        words_at += step;
    };
    auto spill = [&](const StringName& item, int amount) {
        if (!world) return;
        ResourcePile* pile = ResourcePile::of(item, amount);
        world->add_child(pile);
        // Placed after add_child(), so that the global position is worked out under the pile's
        // parent. Piles lie in a row at x offsets -34, -12, 10 and so on.
        pile->set_global_position(here + SPILL_FROM +
                                  Vector2(SPILL_STEP * static_cast<float>(spilled), 0.0f));
        ++spilled;
    };

    // Tried first, so that a new backpack's slots can hold the loot below. A player already at the
    // limit skips the roll; at rarity 6 the chance is 0.35 + 0.48 = 0.83.
    if (pack.backpacks < Inventory::MAX_BACKPACKS &&
        rng.randf() < std::min(1.0, BACKPACK_CHANCE + 0.08 * r) && pack.add_backpack())
        say(fmt::sprintf("Backpack!  +%d slots", Inventory::BACKPACK_SLOTS), CombatFx::EXPERIENCE, 15, 34.0,
            BACKPACK_STEP);
    // A mushroom that finds no room is not given and not spilled.
    if (rng.randf() < std::min(1.0, MUSHROOM_CHANCE + 0.1 * r) && pack.add(Items::MUSHROOM, 1) == 0)
        say("+1 Mushroom", UiStyle::GOOD, 14, 32.0, LINE_STEP);
    // Candles light the crosses of fallen companions, so only a co-op run has them.
    if (_coop() && rng.randf() < CANDLE_CHANCE) {
        const int count = static_cast<int>(rng.randi_range(1, 2));
        const int left = pack.add(Items::CANDLE, count);
        const int added = count - left;
        if (added > 0)
            say(fmt::sprintf("+%d Candle%s", added, added == 1 ? "" : "s"), CANDLE_TINT, 14, 32.0, LINE_STEP);
        if (left > 0) spill(Items::CANDLE, left);
    }
    // Shuffled as a copy, because LOOT is constant and shared by all chests. Taking rows from the
    // front then never picks the same material twice.
    std::vector<Loot> rows(LOOT.begin(), LOOT.end());
    rng.shuffle(rows);
    // Rarity 0 gives two of the three materials, and any higher rarity gives all three.
    const size_t taken = static_cast<size_t>(std::min<int64_t>(3, 2 + _rarity));
    for (size_t i = 0; i < taken && i < rows.size(); ++i) {
        const Loot& row = rows[i];
        // The roll is multiplied, not the range widened: wood at rarity 2 comes as 3, 6 or 9.
        const int amount = static_cast<int>(rng.randi_range(row.least, row.most) * (_rarity + 1));
        const int left = pack.add(row.item, amount);
        // A partly full pack splits the amount: 9 wood with room for 5 shows "+5" and spills a
        // pile of 4.
        const int added = amount - left;
        if (added > 0)
            say(fmt::sprintf("+%d %s", added, Items::display_name(row.item)), TAKEN_TINT, 13, 30.0,
                LINE_STEP);
        if (left > 0) spill(row.item, left);
    }
}

void Chest::_crumble() {
    CombatFx::dust(get_parent(), get_global_position(), Rect2(-23.0f, -10.0f, 46.0f, 14.0f), 10,
                   CRUMBLE_DUST);
    auto tween = create_tween();
    tween->set_parallel(true);
    tween->tween_property(this, "modulate", Variant(Color(1, 1, 1, 0)), 0.6);
    if (_art) tween->tween_property(_art, "scale", Variant(_rest_scale * Vector2(1.1f, 0.6f)), 0.6);
    // Freed only once both 0.6 s tweens are done.
    tween->chain()->tween_callback([this] { queue_free(); });
}
