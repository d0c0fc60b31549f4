#pragma once

#include <array>
#include <cstdint>

#include "engine/core/object.h"
#include "engine/physics/static_body2d.h"
#include "game/actors/strike_target.h"

class ResourcePile;
class Sprite2D;

// A rock of the forest, the source of stone. Each blow adds the tool's mining power to its hits and the
// rock pales as it cracks; at its toughness it shatters into a pile of crushed stone. A tool that cannot
// mine glances off and changes nothing.
//
// The rules run on the host or in a solo game; a guest's boulder only shows the hits, tint and jolt it is
// sent.
class Boulder : public StaticBody2D, public StrikeTarget {
    QCLASS(Boulder, StaticBody2D)
public:
    struct Form {
        const char* art;
        float width;  // display width of the rock
        float span;   // of the picture, shown at `width`
        Vector2 foot;
        int64_t toughness;
        int64_t stone;
    };
    // The smaller and the larger rock.
    static const std::array<Form, 2> FORMS;

    static constexpr const char* RUBBLE_ART = "assets/items/materials/stone.png";
    static constexpr float RUBBLE_SPAN = 112.0f;
    static constexpr Vector2 RUBBLE_FOOT{64.0f, 116.0f};
    static constexpr float RUBBLE_WIDTH = 40.0f;
    static constexpr Color CRACKED{0.66f, 0.62f, 0.66f, 1.0f};
    static constexpr double STRUCK_JOLT = 0.18;
    static constexpr double DEFLECT_JOLT = 0.12;

    // Replicated and saved under these names; `form` must be set before the boulder enters the world.
    int64_t form = 0;
    int64_t hits = 0;
    bool broken = false;

    Boulder();

    // The row of FORMS this boulder was built from (the first for a form out of range).
    const Form& stats() const;

    Rect2 aim_box() const override;
    StringName receive_strike(int64_t damage, Player* source, Vector2 direction) override;
    // The stone a broken boulder leaves.
    int64_t yield_amount() const;

    // A pile of `amount` stone titled "crushed stone", unplaced, as a broken boulder leaves it.
    static ResourcePile* rubble(int64_t amount);

    Sprite2D* get_rock() const { return _rock; }
    double get_shake() const { return _shake; }

    static void _bind(ClassInfo& info);

    void _ready() override;
    void _process(double delta) override;

private:
    void _jolt(double seconds);
    void _shatter();

    Sprite2D* _rock = nullptr;
    double _shake = 0.0;
};
