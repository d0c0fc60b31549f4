#pragma once

#include <vector>

#include "engine/core/object.h"
#include "engine/scene/node2d.h"
#include "game/actors/interactable.h"
#include "game/items/items.h"

class Sprite2D;

// Something lying on the ground that a player takes with the interact key: the logs of a felled tree,
// crushed stone, bones, a mushroom, candles, a brewed potion, loot that did not fit a pack, or a stack a
// player dropped. A full pack leaves it lying; a pack with a little room takes what fits and leaves the
// rest, smaller; the last of it flies into its taker's hands and is gone.
//
// Piles exist on the host (or in a solo game) and are copied to guests; only the glint and the focus
// highlight run on every peer.
class ResourcePile : public Node2D, public Interactable {
    QCLASS(ResourcePile, Node2D)
public:
    // On guests the glint keeps running.
    static constexpr bool NET_LOCAL_PROCESS = true;

    static constexpr float SHADOW_WIDTH = 26.0f;
    static constexpr float SHADOW_ALPHA = 0.6f;
    static constexpr float ICON_WIDTH = 28.0f;
    static constexpr float MUSHROOM_WIDTH = 32.0f;
    static constexpr double FLIGHT_SECONDS = 0.32;
    static constexpr double FLIGHT_LIFT = 26.0;
    static constexpr double FADE_FROM = 0.24;
    static constexpr double FADE_SECONDS = 0.1;
    static constexpr double FLIGHT_END_SCALE = 0.25;
    // The point of the taker that the pile flies to, above its feet.
    static constexpr Vector2 HANDS{0.0f, -24.0f};
    static constexpr Color FOCUS_TINT{1.16f, 1.12f, 1.04f, 1.0f};
    static constexpr Color GLINT_TINT{0.85f, 0.95f, 1.0f, 0.0f};
    static constexpr Color TAKEN_COLOR{0.98f, 0.88f, 0.62f, 1.0f};
    // The child body a scene may give a pile (the logs'); a spent pile takes it off its layer.
    static constexpr const char* BODY = "Body";

    // Replicated and saved under these names.
    StringName resource = Items::WOOD;
    int64_t amount = 2;
    String title = "logs";
    bool glints = false;
    bool gathered = false;

    ResourcePile();

    // A pile of `amount` of `item`, titled with the item's name in lower case and drawn with its icon on
    // a ground shadow. Not yet in the world: the caller places it, sets `glints` and adds it.
    static ResourcePile* of(const StringName& item, int64_t amount);

    bool can_interact() const override;
    void set_focused(bool focused) override;
    String interact_text() const override;
    void interact(Player* gatherer) override;

    // What each peer animates for itself: the glint, when there is one.
    std::vector<Node*> net_local_visuals() const;

    // The share of a pile that stays on the ground when only `left` of the `yielded` items fitted,
    // counted in the pile's own units (before the gatherer's bonus), and never less than one.
    static int64_t rest_after(int64_t amount, int64_t yielded, int64_t left);

    Sprite2D* get_glint() const { return _glint; }
    double get_glint_wait() const { return _glint_wait; }

    static void _bind(ClassInfo& info);

    void _ready() override;
    void _process(double delta) override;

private:
    void _make_glint();
    void _sparkle();
    void _fly_to(Player* gatherer);

    Sprite2D* _glint = nullptr;
    double _glint_wait = 0.0;
};
