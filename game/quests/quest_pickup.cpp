/*
 * Builds the look of a quest item when it first enters the tree and takes it from lying on the
 * ground to being gone. _taken moves one way only: interact() and vanish() both set it and then
 * call _lift_away(), which ends in freeing the node. The taken signal comes from interact() alone,
 * so listeners hear nothing of a vanish. Art and width have to be set before the node enters the
 * tree, because the look is built once.
 */
#include "game/quests/quest_pickup.h"

#include "engine/io/resource_loader.h"
#include "engine/scene/sprite2d.h"
#include "engine/scene/tween.h"
#include "game/fx/combat_fx.h"
#include "game/props/prop_art.h"
#include "game/services/groups.h"

QCLASS_IMPL(QuestPickup)

namespace {

constexpr float PAGE_WIDTH = 30.0f;
constexpr float PAGE_SHADOW = 26.0f;
constexpr float PAGE_SPAN = 112.0f;
constexpr Vector2 PAGE_FOOT{64.0f, 118.0f};

}  // namespace

void QuestPickup::_bind(ClassInfo& info) {
    info.property("_taken", &QuestPickup::_taken);
}

QuestPickup::QuestPickup() {
    set_name("QuestPickup");
}

void QuestPickup::_enter_tree() {
    if (!_taken) add_to_group(Groups::INTERACTABLES);
    // The glint is the last part built, so its presence means the look is complete and entering
    // the tree again adds no second shadow or picture.
    if (_glint) return;
    if (art) {
        Sprite2D* shadow = PropArt::shadow(width, 0.6f);
        shadow->set_name("Shadow");
        add_child(shadow);
        const Vector2 size = art->get_size();
        _picture = PropArt::sprite(art, width, 0.6f * size.x, Vector2(0.5f * size.x, 0.78f * size.y));
    } else {
        Sprite2D* shadow = PropArt::shadow(PAGE_SHADOW, 0.55f);
        shadow->set_name("Shadow");
        add_child(shadow);
        _picture =
            PropArt::sprite(ResourceLoader::load<Texture2D>(JOURNAL), PAGE_WIDTH, PAGE_SPAN, PAGE_FOOT);
        _picture->set_rotation(PAGE_TURN);
    }
    _picture->set_name("Art");
    _picture->set_light_mask(PropArt::LIGHT_MASK);
    add_child(_picture);
    _glint = PropArt::glint(GLINT_TINT);
    add_child(_glint);
}

void QuestPickup::_process(double delta) {
    if (!_glint || !PropArt::glint_due(_glint_wait, delta, 2.0, 4.0)) return;
    PropArt::sparkle(_glint, Rect2(-10.0f, -46.0f, 20.0f, 12.0f), 0.1f, 0.28f, std::nullopt, 0.85f);
}

std::vector<Node*> QuestPickup::net_local_visuals() const {
    if (!_glint) return {};
    return {_glint};
}

bool QuestPickup::can_interact() const {
    return !_taken && is_inside_tree() && is_visible_in_tree() && !is_queued_for_deletion();
}

void QuestPickup::set_focused(bool focused) {
    set_modulate(focused ? FOCUS_TINT : Color(1, 1, 1, 1));
}

String QuestPickup::interact_text() const {
    return prompt;
}

void QuestPickup::interact(Player* by) {
    if (!can_interact()) return;
    _taken = true;
    // _taken is already true here, so a listener that calls interact() or vanish() on this pickup
    // changes nothing.
    taken.emit(by);
    _lift_away();
}

void QuestPickup::vanish() {
    if (_taken) return;
    _taken = true;
    _lift_away();
}

void QuestPickup::_lift_away() {
    remove_from_group(Groups::INTERACTABLES);
    if (!is_inside_tree()) {
        // Nothing to watch rise: it goes at once.
        queue_free();
        return;
    }
    auto lift = create_tween();
    lift->set_parallel(true);
    lift->tween_property(this, "position", Variant(get_position() - Vector2(0.0f, LIFT)), LIFT_SECONDS);
    lift->tween_property(this, "modulate", Variant(Color(1, 1, 1, 0)), LIFT_SECONDS);
    // The rise and the fade run side by side; chain() makes the callback wait for both, so the
    // node is not freed in mid-air.
    lift->chain()->tween_callback([this] { queue_free(); });
}
