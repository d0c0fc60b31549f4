#pragma once

#include <array>
#include <memory>

#include "engine/core/object.h"
#include "engine/ui/panel_container.h"
#include "game/items/cost.h"

class Inventory;
class Label;
class TextureRect;
class Tween;

// The counts of the three building materials, each by its icon. A count rolls through the numbers to a
// new total; a gain pulses count and icon, anything else the count only. A material that a build lacks
// reddens its count and shakes its icon.
class ResourcePanel : public PanelContainer {
    QCLASS(ResourcePanel, PanelContainer)
public:
    static constexpr float ICON_SIZE = 24.0f;
    static constexpr double ROLL_SECONDS = 0.3;
    // The icon's shake on a shortfall: four moves to ±SHAKE × (1 − 0.2 × step), then back.
    static constexpr float SHAKE = 4.0f;
    static constexpr double SHAKE_STEP_SECONDS = 0.04;

    ResourcePanel();

    // Listens to the inventory's changes and shows its counts now.
    void bind(Inventory* inventory);
    // Marks each material of `missing` that a build lacked.
    void flash_short(const Cost& missing);

    // The count a material shows now (its index in the materials' order) and the total it rolls to.
    Label* get_count(size_t index) const { return _counters[index].count; }
    TextureRect* get_icon(size_t index) const { return _counters[index].icon; }
    int get_shown(size_t index) const { return _counters[index].shown; }

private:
    struct Counter {
        Label* count = nullptr;
        TextureRect* icon = nullptr;
        int shown = 0;
        std::shared_ptr<Tween> roll;
        std::shared_ptr<Tween> shake;
    };

    void _on_changed(StringName item, int total, int change);
    void _roll(Counter& counter, int total);

    std::array<Counter, 3> _counters;
};
