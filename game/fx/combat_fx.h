#pragma once

#include <functional>
#include <memory>

#include "engine/core/color.h"
#include "engine/core/rect2.h"
#include "engine/core/variant.h"
#include "engine/core/vector2.h"

class CPUParticles2D;
class Material;
class Node;
class Node2D;
class Sprite2D;
class Texture2D;

// One-shot world effects (particle bursts, rings, floating texts, ground stains, blood pools and
// experience motes), and the textures and materials the rest of the game draws its glows with. Every
// effect frees itself when it is done, except the blood pool, which stays until its host goes.
//
// The host is the node the effect is added to: the world's `Entities` (or another node at the world
// origin), so its coordinates are world coordinates. Every effect is first offered to the session's
// `mirror`, which on the host of a co-op run sends it to the clients near it; they replay it through
// EffectReplay, where the mirror does nothing, so a replay is never sent back.
class CombatFx {
public:
    CombatFx() = delete;

    // The teal blood of the Nightmare's creatures.
    static constexpr Color ICHOR{0.42f, 1.0f, 0.86f};
    // The gold of experience texts and motes, and of other rewards.
    static constexpr Color EXPERIENCE{1.0f, 0.84f, 0.46f};
    // The hit flash; its parameter `amount` runs 0 (the sprite as it is) to 1 (white).
    static constexpr const char* FLASH_SHADER = "assets/shaders/hit_flash";
    static constexpr Color DUST_TINT{0.62f, 0.54f, 0.48f};

    static void wood_chips(Node* host, Vector2 ground, double lift, Vector2 direction, int amount = 12);
    static void leaves(Node* host, Vector2 ground, Rect2 crown, Color color, int amount);
    static void ichor(Node* host, Vector2 ground, double lift, Vector2 direction, int amount = 14,
                      double force = 1.0);
    // Thrown back against `direction`, off the struck surface.
    static void sparks(Node* host, Vector2 ground, double lift, Vector2 direction);
    static void dust(Node* host, Vector2 ground, Rect2 area, int amount, Color tint = DUST_TINT);
    static void smoke(Node* host, Vector2 ground);
    static void pulse(Node* host, Vector2 at, double radius, Color color);
    static void float_text(Node* host, Vector2 at, const String& text, Color color, int size = 15,
                           double rise = 30.0);
    static void stain(Node* host, Vector2 at, Vector2 direction, double size = 1.0);
    static void blood(Node* host, Vector2 ground, double lift, Vector2 direction, int amount = 24,
                      double force = 1.0);
    static void blood_pool(Node* host, Vector2 at, double size = 1.0);
    // Gold motes from a kill to `target`, following it as it moves; `arrived` runs once, when the first
    // mote lands (also when the target was freed on the way).
    static void experience_motes(Node* host, Vector2 from, Node2D* target, int count,
                                 std::function<void()> arrived);
    // A child of `sprite` drawn with the flash shader over the same frame grid; its owner keeps frame,
    // offset and flips in step and drives `amount`.
    static Sprite2D* flash_overlay(Sprite2D* sprite);

    // Shared by every caller, made on first use.
    static std::shared_ptr<Texture2D> soft_dot();
    static std::shared_ptr<Texture2D> shard();
    // Ignores 2D lights, so effects stay bright at night.
    static std::shared_ptr<Material> unshaded();
    // Adds its colour to what lies beneath, and ignores 2D lights.
    static std::shared_ptr<Material> additive();

    // While one lives, effects are made here only and not sent on: every peer makes them itself for the
    // swings it runs, so a guest would otherwise see them twice.
    class Unmirrored {
    public:
        Unmirrored() { ++_unmirrored; }
        ~Unmirrored() { --_unmirrored; }
        Unmirrored(const Unmirrored&) = delete;
        Unmirrored& operator=(const Unmirrored&) = delete;
    };

private:
    static inline int _unmirrored = 0;
    // Hands the effect to the co-op layer; does nothing outside the host of a co-op run.
    static void _mirror(const char* kind, Node* host, Vector2 position, const Array& args);
    // A one-shot burst at `ground` released from `lift` above it, added to the host; frees itself when
    // its last particle is gone.
    static CPUParticles2D* _burst(Node* host, Vector2 ground, double lift, int amount, double lifetime);
    // `count` points drawn uniformly inside `area`, relative to the ground point, in the burst's own
    // coordinates.
    static void _emit_inside(CPUParticles2D* burst, Rect2 area, int count);
};
