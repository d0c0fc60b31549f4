#pragma once

#include <vector>

#include "engine/core/object.h"
#include "engine/scene/node2d.h"
#include "game/actors/interactable.h"

class Sprite2D;

// A backpack lying in the forest: whoever takes it carries six more slots, up to two backpacks. It keeps
// no saved or replicated fields; only its glint runs on every peer.
class BackpackPickup : public Node2D, public Interactable {
    QCLASS(BackpackPickup, Node2D)
public:
    static constexpr const char* ART = "assets/items/equipment/backpack.png";
    static constexpr float WIDTH = 30.0f;
    static constexpr float ART_SPAN = 112.0f;
    static constexpr Vector2 ART_FOOT{64.0f, 120.0f};
    // On guests the glint keeps running.
    static constexpr bool NET_LOCAL_PROCESS = true;
    static constexpr Color FOCUS_TINT{1.16f, 1.12f, 1.04f, 1.0f};
    static constexpr Color GLINT_TINT{1.0f, 0.9f, 0.7f, 0.0f};
    static constexpr double FIRST_GLINT = 1.0;
    static constexpr double LIFT_SECONDS = 0.3;
    static constexpr float LIFT = 24.0f;

    BackpackPickup();

    bool can_interact() const override;
    void set_focused(bool focused) override;
    String interact_text() const override;
    void interact(Player* taker) override;

    // What each peer animates for itself: the glint.
    std::vector<Node*> net_local_visuals() const;

    bool is_taken() const { return _taken; }
    Sprite2D* get_glint() const { return _glint; }

    void _ready() override;
    void _process(double delta) override;

private:
    void _sparkle();

    Sprite2D* _glint = nullptr;
    double _glint_wait = FIRST_GLINT;
    // Set at the take: it still shows during its lift, and a second player focused on it in that tick
    // must not take another.
    bool _taken = false;
};
