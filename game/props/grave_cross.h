#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/scene/node2d.h"
#include "game/actors/interactable.h"

class Sprite2D;

// The cross planted where a co-op player fell. Living companions light candles at it from their own
// packs; when four burn, the fallen player rises beside it and the cross fades away. While the fallen
// member is away (seat kept), it cannot be focused or lit.
//
// Lighting runs on the host; the flames flicker on every peer, each showing the first `lit` candles.
class GraveCross : public Node2D, public Interactable {
    QCLASS(GraveCross, Node2D)
public:
    static constexpr const char* ART = "assets/cross.png";
    static constexpr float ART_SPAN = 840.0f;
    static constexpr Vector2 ART_FOOT{770.0f, 1400.0f};
    static constexpr const char* CANDLE_ART = "assets/items/legacy/item_0801.png";
    static constexpr float CANDLE_WIDTH = 10.0f;
    static constexpr float CANDLE_SPAN = 64.0f;
    static constexpr Vector2 CANDLE_FOOT{64.0f, 124.0f};
    static constexpr float FLAME_HEIGHT = 19.0f;
    static constexpr int64_t CANDLES = 4;
    static constexpr float WIDTH = 44.0f;
    static constexpr std::array<Vector2, 4> CANDLE_SPOTS{
        {{-30.0f, 5.0f}, {-12.0f, 13.0f}, {12.0f, 13.0f}, {30.0f, 5.0f}}};
    // On guests the flames keep flickering.
    static constexpr bool NET_LOCAL_PROCESS = true;
    static constexpr Color FOCUS_TINT{1.18f, 1.12f, 1.02f, 1.0f};
    static constexpr Color FLAME_TINT{1.0f, 0.75f, 0.35f, 0.7f};
    // Where the risen player stands, below the cross.
    static constexpr Vector2 RISE_AT{0.0f, 26.0f};
    static constexpr double FADE_SECONDS = 0.8;

    // Replicated under these names.
    int64_t fallen_id = 0;

    GraveCross();

    int64_t get_lit() const { return _lit; }
    // Clamped to 0..CANDLES, so a sent count never shows more candles than there are; the first `lit`
    // candles show once the cross is built.
    void set_lit(int64_t lit);

    // The fallen player's character, while it exists.
    Player* fallen() const;

    bool can_interact() const override;
    void set_focused(bool focused) override;
    String interact_text() const override;
    void interact(Player* by) override;

    // What each peer animates for itself: the four candles.
    std::vector<Node*> net_local_visuals() const;

    const std::vector<Node2D*>& get_candles() const { return _candles; }
    const std::vector<Sprite2D*>& get_flames() const { return _flames; }

    static void _bind(ClassInfo& info);

    void _ready() override;
    void _process(double delta) override;

private:
    bool _fallen_absent() const;
    // The candles in this peer's own character's pack.
    int64_t _carried_here() const;
    void _show_candles();
    void _raise(Player* risen);

    int64_t _lit = 0;
    std::vector<Node2D*> _candles;
    std::vector<Sprite2D*> _flames;
    double _time = 0.0;
};
