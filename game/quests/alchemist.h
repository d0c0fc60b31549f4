#pragma once

#include <array>
#include <vector>

#include "engine/core/string_name.h"
#include "game/quests/follower.h"

class AnimatedSprite2D;
class Node;
class Player;

// The Alchemist sealed in her cabin by the webs. Freed, she vanishes in smoke and reappears beside the
// fire, where she fidgets, works once the station is built, speaks through a box above her head and is
// the quest chain's point of contact. She never walks.
class Alchemist : public Follower {
    QCLASS(Alchemist, Follower)
public:
    static constexpr const char* FRAMES = "assets/generated/alchemist/frames";
    static constexpr double HEIGHT = 72.0;
    static inline const std::array<StringName, 4> FIDGETS{
        StringName("curious_head_tilt"), StringName("hat_adjustment"), StringName("idle_variant"),
        StringName("potion_sniff")};
    // The swirl twice, so it is drawn twice as often.
    static inline const std::array<StringName, 4> AT_WORK{
        StringName("potion_swirl"), StringName("potion_sniff"), StringName("potion_swirl"),
        StringName("excited_discovery")};
    static constexpr int IDLE_LOOPS_MIN = 2;
    static constexpr int IDLE_LOOPS_MAX = 4;
    static constexpr double NOTICE_RANGE = 220.0;
    static constexpr double TRAVEL_SECONDS = 1.6;
    static constexpr const char* SPEAKER = "THE ALCHEMIST";

    Alchemist();

    Signal<> consulted;
    bool at_work = false;

    bool can_interact() const override;
    void set_focused(bool focused) override;
    String interact_text() const override;
    void interact(Player* listener) override;

    void follow(Node2D* who) override;
    // Her lines, one after another, in the box above her head.
    void say(const std::vector<String>& lines);
    // Turns her toward a point, keeping the frame of what she is doing.
    void face(Vector2 point);
    void play_action(const StringName& action);

    const StringName& get_view() const { return _view; }
    const StringName& get_action() const { return _action; }
    int get_idle_loops() const { return _idle_loops; }
    AnimatedSprite2D* get_sprite() const { return _sprite; }
    Node* get_speech() const { return _speech.get(); }

    // The view index of a direction: its angle in eighths of a turn, rounded, wrapped into 0..7.
    static int view_of(Vector2 direction);

    void _enter_tree() override;
    void _physics_process(double delta) override;

    static void _bind(ClassInfo& info);

private:
    void _arrive_home();
    void _on_animation_end();
    void _show(const StringName& anim, int frame);

    AnimatedSprite2D* _sprite = nullptr;
    ObjectRef<Node> _speech;
    StringName _view{"south"};
    StringName _action{"idle"};
    int _idle_loops = IDLE_LOOPS_MIN;
};
