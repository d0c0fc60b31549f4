#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/scene/node2d.h"
#include "game/actors/interactable.h"

class PlayerAnimation;
class SpriteFrames;

// A character of the quest chain that waits where it was found, follows whoever freed it and settles at
// its own spot beside the campfire once it comes near it: the base of the stray dog and the Alchemist.
// HOME is final; nothing ever sends a follower away from the camp again.
class Follower : public Node2D, public Interactable {
    QCLASS(Follower, Node2D)
public:
    // The numbers are what the checkpoint and the wire carry.
    enum State : int64_t { WAITING = 0, FOLLOWING = 1, HOME = 2 };

    static constexpr double SPEED = 170.0;
    static constexpr double KEEP = 56.0;
    static constexpr double HOME_RADIUS = 230.0;
    // It speeds up and brakes at this rate, so it never overshoots the distance it keeps.
    static constexpr double ACCELERATION = 850.0;
    // How near its own spot counts as standing on it.
    static constexpr double SETTLE = 4.0;
    static constexpr Color FOCUS_TINT{1.16f, 1.12f, 1.04f, 1.0f};

    Follower();

    Signal<> arrived_home;

    ObjectRef<Node2D> leader;
    ObjectRef<Node2D> fire;
    Vector2 home_offset{-80.0f, 50.0f};
    // The drawn body that subclasses bob and turn; a child, so it lives as long as the follower.
    ObjectRef<Node2D> figure;
    ObjectRef<PlayerAnimation> animation;
    Vector2 velocity;

    State get_state() const { return _state; }
    // A number outside the three states (a corrupt save, a stray packet) is dropped.
    void set_state_number(int64_t state);
    int64_t get_state_number() const { return _state; }
    void set_state(State state) { _state = state; }

    virtual void follow(Node2D* who);
    // Gives the follower the players' eight-view figure, named "Visual", as its figure.
    void dress_animated(std::shared_ptr<SpriteFrames> frames, double height = 76.0);

    void _enter_tree() override;
    void _physics_process(double delta) override;

    static void _bind(ClassInfo& info);

protected:
    // One tick of following and settling.
    void _step(double delta);

private:
    State _state = WAITING;
};
