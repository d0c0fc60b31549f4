#pragma once

#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/render/texture2d.h"
#include "engine/scene/node2d.h"
#include "game/actors/interactable.h"

class Sprite2D;

// A one-time pickup of the quest: the cursed totem, a journal page, the research or a recipe page. It
// glints now and then, is taken by interaction, tells the quest log who took it and lifts away. Without
// art of its own it is a journal page.
class QuestPickup : public Node2D, public Interactable {
    QCLASS(QuestPickup, Node2D)
public:
    static constexpr const char* JOURNAL = "assets/items/quests/page.png";
    // On guests the glint keeps running.
    static constexpr bool NET_LOCAL_PROCESS = true;
    static constexpr Color FOCUS_TINT{1.2f, 1.15f, 1.05f, 1.0f};
    static constexpr Color GLINT_TINT{1.0f, 0.95f, 0.8f, 0.0f};
    static constexpr double FIRST_GLINT = 1.0;
    static constexpr double LIFT_SECONDS = 0.25;
    static constexpr float LIFT = 20.0f;
    static constexpr double PAGE_TURN = -0.08;

    QuestPickup();

    Signal<Player*> taken;

    String prompt{"Take it"};
    std::shared_ptr<Texture2D> art;
    float width = 30.0f;
    // Replicated under this name: once true, nobody can take it.
    bool _taken = false;

    bool can_interact() const override;
    void set_focused(bool focused) override;
    String interact_text() const override;
    void interact(Player* by) override;
    // Takes it away without a taker (a page read elsewhere).
    void vanish();

    // What each peer animates for itself: the glint.
    std::vector<Node*> net_local_visuals() const;

    Sprite2D* get_picture() const { return _picture; }
    Sprite2D* get_glint() const { return _glint; }
    double get_glint_wait() const { return _glint_wait; }

    void _enter_tree() override;
    void _process(double delta) override;

    static void _bind(ClassInfo& info);

private:
    void _lift_away();

    Sprite2D* _picture = nullptr;
    Sprite2D* _glint = nullptr;
    double _glint_wait = FIRST_GLINT;
};
