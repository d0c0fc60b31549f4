#include "game/props/resource_pile.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/math_funcs.h"
#include "engine/core/random.h"
#include "engine/io/resource_loader.h"
#include "engine/physics/collision_object2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "engine/scene/tween.h"
#include "game/actors/player.h"
#include "game/audio/sfx.h"
#include "game/fx/combat_fx.h"
#include "game/props/prop_art.h"
#include "game/services/groups.h"
#include "game/ui/ui_style.h"

QCLASS_IMPL(ResourcePile)

namespace {

const StringName DENY_CUE("deny");
const StringName STONE_CUE("stone_pickup");
const StringName LOGS_CUE("logs_settle");
// Where a pile's words begin: above it.
constexpr Vector2 WORDS_ABOVE{0.0f, -40.0f};

String lower(String text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

void ResourcePile::_bind(ClassInfo& info) {
    // Replication and the checkpoint carry piles by these names.
    info.property("resource", &ResourcePile::resource);
    info.property("amount", &ResourcePile::amount);
    info.property("title", &ResourcePile::title);
    info.property("glints", &ResourcePile::glints);
    info.property("gathered", &ResourcePile::gathered);
}

ResourcePile::ResourcePile() {
    set_name("ResourcePile");
    // It has no physics step: while it stands idle replication samples it only in its turn.
    set_physics_process(false);
}

ResourcePile* ResourcePile::of(const StringName& item, int64_t amount) {
    auto* pile = new ResourcePile();
    pile->resource = item;
    pile->amount = amount;
    pile->title = lower(Items::display_name(item));
    // The shadow goes first so that it lies beneath the icon.
    Sprite2D* shadow = PropArt::shadow(SHADOW_WIDTH, SHADOW_ALPHA);
    shadow->set_name("Shadow");
    pile->add_child(shadow);
    std::shared_ptr<Texture2D> icon = ResourceLoader::load<Texture2D>(Items::icon(item));
    if (icon) {
        const float w = static_cast<float>(icon->get_width());
        const float h = static_cast<float>(icon->get_height());
        const float width = item == Items::MUSHROOM ? MUSHROOM_WIDTH : ICON_WIDTH;
        Sprite2D* art = PropArt::sprite(icon, width, w * 0.75f, Vector2(w * 0.5f, h * 0.82f));
        art->set_name("Icon");
        pile->add_child(art);
    }
    return pile;
}

void ResourcePile::_ready() {
    add_to_group(Groups::INTERACTABLES);
    // The quest chain counts the potions lying about before it sets out more.
    if (Items::is_potion(resource)) add_to_group(Groups::LOOSE_POTIONS);
    if (glints) {
        _make_glint();
    } else {
        set_process(false);
    }
}

void ResourcePile::_make_glint() {
    _glint = PropArt::glint(GLINT_TINT);
    _glint->set_position(Vector2(0.0f, -8.0f));
    add_child(_glint);
    _glint_wait = Random::shared().randf_range(0.5, 3.0);
}

void ResourcePile::_process(double delta) {
    if (!gathered && _glint && PropArt::glint_due(_glint_wait, delta, 2.0, 4.5)) _sparkle();
}

void ResourcePile::_sparkle() {
    PropArt::sparkle(_glint, Rect2(-10.0f, -12.0f, 20.0f, 8.0f), 0.12f, 0.32f, 0.1f);
}

std::vector<Node*> ResourcePile::net_local_visuals() const {
    if (!_glint) return {};
    return {_glint};
}

bool ResourcePile::can_interact() const {
    // A pile still hidden (the logs while their tree falls) cannot be taken yet.
    return !gathered && is_visible_in_tree();
}

void ResourcePile::set_focused(bool focused) {
    if (gathered) return;
    set_modulate(focused ? FOCUS_TINT : Color(1.0f, 1.0f, 1.0f, 1.0f));
}

String ResourcePile::interact_text() const {
    if (Items::is_potion(resource))
        return fmt::format("Take {}: {}. Select and press R to drink.", title,
                           Items::potion_effect(resource));
    int64_t count = amount;
    // The prompt promises what the local player would receive, bonus included.
    SceneTree* tree = get_tree();
    if (auto* player = tree ? dynamic_cast<Player*>(tree->get_first_node_in_group(Groups::PLAYER)) : nullptr)
        count = player->gathered(resource, amount);
    return fmt::format("Gather {}   +{} {}", title, count, Items::display_name(resource));
}

int64_t ResourcePile::rest_after(int64_t amount, int64_t yielded, int64_t left) {
    if (yielded <= 0) return amount;
    const int64_t rest = (left * amount + yielded - 1) / yielded;
    return std::max<int64_t>(1, rest);
}

void ResourcePile::interact(Player* gatherer) {
    // Its availability may have changed since the focus settled: taken by another in the same tick.
    if (!gatherer || !can_interact()) return;
    const int64_t yielded = gatherer->gathered(resource, amount);
    const int64_t left = gatherer->inventory->add(resource, static_cast<int>(yielded));
    if (left == yielded) {
        // The acting guest hears the refusal, not the host.
        Sfx::play_ui(DENY_CUE, this, -6.0);
        CombatFx::float_text(get_parent(), get_global_position() + WORDS_ABOVE, "Your pack is full",
                             UiStyle::DANGER, 13, 20.0);
        return;
    }
    // The sound and the words go to the world, since a spent pile is freed before they end.
    Node* world = get_parent();
    const Vector2 here = get_global_position();
    if (resource == Items::STONE)
        Sfx::play(STONE_CUE, world, here, -6.0, 1.0);
    else
        Sfx::play(LOGS_CUE, world, here, -5.0, 1.25);
    CombatFx::dust(world, here, Rect2(-18.0f, -6.0f, 36.0f, 10.0f), 8);
    CombatFx::float_text(world, here + WORDS_ABOVE,
                         fmt::format("+{} {}", yielded - left, Items::display_name(resource)), TAKEN_COLOR,
                         14, 26.0);
    if (left > 0) {
        amount = rest_after(amount, yielded, left);
        return;
    }
    gathered = true;
    remove_from_group(Groups::INTERACTABLES);
    remove_from_group(Groups::LOOSE_POTIONS);
    // What is taken no longer keeps anything from being built or grown where it lay.
    if (auto* body = dynamic_cast<CollisionObject2D*>(get_node_or_null(BODY)))
        body->set_collision_layer_deferred(0);
    // The flight is drawn tick by tick from where it is set; blending from the resting place would lag.
    set_physics_interpolated(false);
    set_modulate(Color(1.0f, 1.0f, 1.0f, 1.0f));
    _fly_to(gatherer);
}

void ResourcePile::_fly_to(Player* gatherer) {
    const Vector2 start = get_global_position();
    ObjectRef<Player> taker(gatherer);
    ObjectRef<ResourcePile> self(this);
    auto tween = create_tween();
    tween->tween_method(
        [self, taker, start](const Variant& value) {
            ResourcePile* pile = self.get();
            Player* player = taker.get();
            // A taker gone mid-flight leaves the pile where it is until the flight ends.
            if (!pile || !player) return;
            const double p = value.to_float();
            const Vector2 target = player->get_global_position() + HANDS;
            Vector2 at = start.lerp(target, static_cast<float>(p * p));
            at.y -= static_cast<float>(std::sin(Math::PI * p) * FLIGHT_LIFT);
            pile->set_global_position(at);
            const float s = static_cast<float>(1.0 - (1.0 - FLIGHT_END_SCALE) * p);
            pile->set_scale(Vector2(s, s));
        },
        Variant(0.0), Variant(1.0), FLIGHT_SECONDS);
    auto fade = create_tween();
    fade->tween_interval(FADE_FROM);
    fade->tween_property(this, "modulate", Variant(Color(1.0f, 1.0f, 1.0f, 0.0f)), FADE_SECONDS);
    tween->tween_callback([self] {
        if (ResourcePile* pile = self.get()) pile->queue_free();
    });
}
