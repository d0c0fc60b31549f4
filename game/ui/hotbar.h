#pragma once

#include <array>

#include "engine/ui/box_container.h"

class Player;
class SlotView;

// The first six slots of the pack at the bottom of the screen, keyed 1 to 6; clicking one uses it. The
// slot of the tool in hand is lit, and so is the selected slot when it holds something to eat or drink.
// The pointer passes through between the slots to the world below.
class Hotbar : public HBoxContainer {
    QCLASS(Hotbar, HBoxContainer)
public:
    static constexpr float SLOT_SIZE = 44.0f;
    static constexpr float GAP = 6.0f;
    static constexpr Color PULSE_TINT{1.2f, 1.1f, 0.95f};
    static constexpr float PULSE_SCALE = 1.1f;

    Hotbar();

    // Follows the player's pack and selected slot from now on.
    void bind(Player* player);
    void refresh();

    Player* get_player() const { return _player.get(); }
    SlotView* get_view(int index) const { return _views[static_cast<size_t>(index)]; }

private:
    void _on_selected(int64_t slot);

    ObjectRef<Player> _player;
    std::array<SlotView*, 6> _views{};
};
