#pragma once

#include <array>
#include <cstdint>

#include "engine/core/object.h"
#include "engine/physics/static_body2d.h"
#include "game/actors/interactable.h"

class Sprite2D;

// A chest of the forest. Its rarity, Common to Legendary, follows from where it stands, so every peer and
// every restored run agree on it; opening it gives materials scaled by that rarity and sometimes a
// backpack, a mushroom and, in co-op, candles. What does not fit the opener's pack is spilled beside it,
// and the chest crumbles away. It never comes back.
//
// Opening runs on the host or in a solo game; every peer shows the chest from `rarity` and `opened`.
class Chest : public StaticBody2D, public Interactable {
    QCLASS(Chest, StaticBody2D)
public:
    struct Loot {
        StringName item;
        int64_t least;
        int64_t most;
    };

    static constexpr float WIDTH = 46.0f;
    static constexpr double BACKPACK_CHANCE = 0.35;
    static constexpr double MUSHROOM_CHANCE = 0.3;
    static constexpr double CANDLE_CHANCE = 0.4;
    static const std::array<Loot, 3> LOOT;
    static constexpr double LINGER = 1.4;
    static constexpr Color OPENED{0.58f, 0.52f, 0.5f, 1.0f};
    static constexpr Color FOCUS_TINT{1.18f, 1.12f, 1.02f, 1.0f};
    static constexpr int64_t MAX_RARITY = 6;
    static constexpr const char* ART = "assets/items/chests/tier_%d.png";
    static constexpr float ART_SPAN = 112.0f;
    static constexpr Vector2 ART_FOOT{64.0f, 116.0f};
    // Where the words over an opened chest begin, and where its first spilled pile lies.
    static constexpr double WORDS_FROM = 46.0;
    static constexpr Vector2 SPILL_FROM{-34.0f, 22.0f};
    static constexpr float SPILL_STEP = 22.0f;

    // The share of all rolls below each threshold picks that rarity, from Common to Legendary.
    static constexpr std::array<double, 7> THRESHOLDS{0.45, 0.7, 0.84, 0.92, 0.965, 0.99, 1.0};

    // Replicated and saved under this name.
    bool opened = false;

    Chest();

    // The rarity of a chest standing at `position`: the same on every peer and after a restore.
    static int64_t rarity_at(Vector2 position);

    int64_t get_rarity() const { return _rarity; }
    // Clamped to 0..MAX_RARITY; a chest already drawn takes the art of its new rarity.
    void set_rarity(int64_t rarity);

    bool can_interact() const override;
    void set_focused(bool focused) override;
    String interact_text() const override;
    void interact(Player* opener) override;

    Sprite2D* get_art() const { return _art; }
    Vector2 get_rest_scale() const { return _rest_scale; }

    static void _bind(ClassInfo& info);

    void _ready() override;

private:
    bool _coop() const;
    void _give_loot(Player* opener);
    void _glow();
    void _crumble();

    int64_t _rarity = 0;
    Sprite2D* _art = nullptr;
    Vector2 _rest_scale{1.0f, 1.0f};
};
